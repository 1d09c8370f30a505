/*
 * Checks the pixel layout of Bitmap and the drawing done through Surface: fills, copies,
 * stretches, blends, coverage masks, clipping and saved state. The usual pattern is to build small
 * bitmaps, wrap the destination in a Surface, draw, and then read pixels back from the bitmap,
 * since a Surface draws straight into the bitmap it was given. Coordinates passed to a Surface are
 * relative to its origin, while those passed to a Bitmap count from its top left corner, whatever
 * the row order in memory. Rectangles are left, top, right, bottom, with the right and bottom
 * edges not included. Expected colours are worked out by hand, or taken from a simpler or
 * unclipped drawing of the same picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/surface.h"

namespace platform {
namespace {

// A picture of one colour, in the given layout.
Bitmap Solid(int w, int h, Color c, int bpp = 24, std::uint8_t alpha = 255,
    RowOrder order = RowOrder::TopDown)
{
    // SetPixel counts rows from the top in either order, so the loop needs no case for bottom-up
    // pictures. With 32 bits and an alpha below 255, the caller passes a colour already multiplied
    // by that alpha if it is meant for a per-pixel blend.
    Bitmap b(w, h, bpp, order);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, c, alpha);
    return b;
}

TEST(Bitmap, RowsArePaddedToFourBytesAndAddressedFromTheTop)
{
    Bitmap narrow(99, 2, 24);
    // 99 pixels of 3 bytes make 297, rounded up to the next multiple of four.
    EXPECT_EQ(narrow.Stride(), 300);

    Bitmap up(3, 2, 24, RowOrder::BottomUp);
    up.SetPixel(1, 0, Rgb(10, 20, 30));
    // The top row of a bottom-up picture is the last one in memory.
    const std::uint8_t* last = up.Bits() + up.Stride();
    // A row is 12 bytes here, 9 of pixels and 3 of padding, and pixel 1 starts at byte 3 of its
    // row.
    EXPECT_EQ(last[3], 30);  // blue first
    EXPECT_EQ(last[4], 20);
    EXPECT_EQ(last[5], 10);
    EXPECT_EQ(up.PixelAt(1, 0), Rgb(10, 20, 30));
    EXPECT_EQ(up.PixelAt(5, 5), Rgb(0, 0, 0));  // outside reads black

    Bitmap absurd;
    // A negative side, a size of ten billion pixels and an unsupported depth must each be refused,
    // and the bitmap must still be empty afterwards.
    EXPECT_FALSE(absurd.Allocate(-1, 5));
    EXPECT_FALSE(absurd.Allocate(100000, 100000));
    EXPECT_FALSE(absurd.Allocate(4, 4, 16));
    EXPECT_TRUE(absurd.IsEmpty());
}

// One combination of operation and pixel layouts, with the colour that the fixed source and
// destination colours of the test below must give.
struct RopCase {
    RasterOp op;
    int srcBpp;
    int dstBpp;
    Color expected;
};

class RasterOps : public ::testing::TestWithParam<RopCase> { };

TEST_P(RasterOps, CombineWithTheDestinationOnKnownPixels)
{
    const RopCase& c = GetParam();
    Bitmap src = Solid(2, 2, Rgb(0xF0, 0x0F, 0x33), c.srcBpp);
    Bitmap dst = Solid(4, 4, Rgb(0x3C, 0xFF, 0x0C), c.dstBpp);
    Surface s(dst);
    // The 2 x 2 source lands on (1, 1) and (2, 2) at its corners. (3, 3) is the first pixel beyond
    // the excluded right and bottom edges, so it has to keep the old colour, as does (0, 0).
    s.Copy({1, 1, 3, 3}, src.Ref(), {0, 0}, c.op);
    EXPECT_EQ(dst.PixelAt(1, 1), c.expected);
    EXPECT_EQ(dst.PixelAt(2, 2), c.expected);
    EXPECT_EQ(dst.PixelAt(0, 0), Rgb(0x3C, 0xFF, 0x0C));
    EXPECT_EQ(dst.PixelAt(3, 3), Rgb(0x3C, 0xFF, 0x0C));
}

// The operations work on each channel separately. For And, F0 & 3C = 30, 0F & FF = 0F and 33 & 0C
// = 00; for Or, the same pairs give FC, FF and 3F. Mixed depths make sure that the 3-byte and
// 4-byte pixel steps are not confused.
INSTANTIATE_TEST_SUITE_P(AllLayouts, RasterOps,
    ::testing::Values(RopCase{RasterOp::Copy, 24, 24, Rgb(0xF0, 0x0F, 0x33)},
        RopCase{RasterOp::Copy, 24, 32, Rgb(0xF0, 0x0F, 0x33)},
        RopCase{RasterOp::Copy, 32, 24, Rgb(0xF0, 0x0F, 0x33)},
        RopCase{RasterOp::And, 24, 24, Rgb(0x30, 0x0F, 0x00)},
        RopCase{RasterOp::And, 32, 32, Rgb(0x30, 0x0F, 0x00)},
        RopCase{RasterOp::Or, 24, 32, Rgb(0xFC, 0xFF, 0x3F)},
        RopCase{RasterOp::Or, 32, 24, Rgb(0xFC, 0xFF, 0x3F)}));

TEST(Blits, StretchPicksTheNearestSourcePixelAndCountsSourceRowsFromTheTop)
{
    // A bottom-up 2 x 2 picture: red green over blue white.
    Bitmap src(2, 2, 24, RowOrder::BottomUp);
    src.SetPixel(0, 0, Rgb(255, 0, 0));
    src.SetPixel(1, 0, Rgb(0, 255, 0));
    src.SetPixel(0, 1, Rgb(0, 0, 255));
    src.SetPixel(1, 1, Rgb(255, 255, 255));
    Bitmap dst(4, 4, 32);
    Surface s(dst);
    // At twice the size, destination columns 0 and 1 read source column 0, and columns 2 and 3
    // read column 1; rows go the same way. Pixels 1 and 2 sit on either side of that change.
    s.Stretch({0, 0, 4, 4}, src.Ref(), {0, 0, 2, 2});
    EXPECT_EQ(dst.PixelAt(1, 1), Rgb(255, 0, 0));
    EXPECT_EQ(dst.PixelAt(2, 1), Rgb(0, 255, 0));
    EXPECT_EQ(dst.PixelAt(1, 2), Rgb(0, 0, 255));
    EXPECT_EQ(dst.PixelAt(3, 3), Rgb(255, 255, 255));

    // The bottom row alone, one to one: the source rectangle stays a top-down one.
    Bitmap one(2, 1, 24);
    Surface t(one);
    // Taken as a row index in memory, row 1 of this bottom-up picture would be the red and green
    // one; blue and white show that it was counted from the top.
    t.Stretch({0, 0, 2, 1}, src.Ref(), {0, 1, 2, 2});
    EXPECT_EQ(one.PixelAt(0, 0), Rgb(0, 0, 255));
    EXPECT_EQ(one.PixelAt(1, 0), Rgb(255, 255, 255));

    // Shrinking, and rectangles of negative size drawing nothing.
    Bitmap small = Solid(1, 1, Rgb(9, 9, 9));
    Surface u(small);
    // Two source rows, green over white, shrink into one pixel, and the upper one is taken without
    // mixing.
    u.Stretch({0, 0, 1, 1}, src.Ref(), {1, 0, 2, 2});
    EXPECT_EQ(small.PixelAt(0, 0), Rgb(0, 255, 0));
    u.Stretch({1, 1, 0, 0}, src.Ref(), {0, 0, 2, 2});
    u.Stretch({0, 0, 1, 1}, src.Ref(), {2, 2, 0, 0});
    EXPECT_EQ(small.PixelAt(0, 0), Rgb(0, 255, 0));
}

TEST(Blits, NothingLandsOutsideTheClipOrComesFromOutsideTheSource)
{
    Bitmap dst = Solid(10, 10, Rgb(1, 1, 1), 32);
    // A window-like surface: origin (2, 2), clipped to (2, 2)-(6, 6) of the bitmap.
    Surface s(dst, {2, 2}, {2, 2, 6, 6});
    // The clip is given to the constructor in bitmap coordinates but reported relative to the
    // origin: (2, 2)-(6, 6) less (2, 2) is (0, 0)-(4, 4).
    EXPECT_EQ(s.ClipBox(), (Rect{0, 0, 4, 4}));
    s.Fill({-5, -5, 20, 20}, Rgb(200, 0, 0));
    EXPECT_EQ(dst.PixelAt(2, 2), Rgb(200, 0, 0));
    EXPECT_EQ(dst.PixelAt(5, 5), Rgb(200, 0, 0));
    EXPECT_EQ(dst.PixelAt(1, 1), Rgb(1, 1, 1));
    EXPECT_EQ(dst.PixelAt(6, 6), Rgb(1, 1, 1));

    // A 2 x 2 source asked for a 4 x 4 area starting one pixel before it: only the
    // pixels that exist are drawn.
    Bitmap src = Solid(2, 2, Rgb(0, 90, 0));
    // Destination (1, 1) reads source (0, 0) and (2, 2) reads (1, 1). Destination (0, 0) would
    // read (-1, -1) and (3, 3) would read (2, 2), neither of which exists, so both keep the fill
    // colour.
    s.Copy({0, 0, 4, 4}, src.Ref(), {-1, -1});
    EXPECT_EQ(s.PixelAt({0, 0}), Rgb(200, 0, 0));
    EXPECT_EQ(s.PixelAt({1, 1}), Rgb(0, 90, 0));
    EXPECT_EQ(s.PixelAt({2, 2}), Rgb(0, 90, 0));
    EXPECT_EQ(s.PixelAt({3, 3}), Rgb(200, 0, 0));

    // Unlike the constructor's clip, this rectangle is relative to the origin, and it can only
    // narrow what was there: one pixel is left, and the 4 x 4 fill is cut down to it.
    s.IntersectClip({0, 0, 1, 1});
    s.Fill({0, 0, 4, 4}, Rgb(7, 7, 7));
    EXPECT_EQ(s.PixelAt({0, 0}), Rgb(7, 7, 7));
    EXPECT_EQ(s.PixelAt({1, 0}), Rgb(200, 0, 0));
}

// A 10 x 10 surface with the middle (3, 3)-(7, 7) excluded: every drawing call must
// leave the hole alone and still reach the ring around it.
TEST(ExcludedClip, EveryDrawingCallLeavesTheHoleAlone)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture anything; this is why the
        // picture and the mask they use are static.
        void (*draw)(Surface&);
    };
    // 32 bits deep with full alpha, because the per-pixel blends below need an alpha channel and
    // must paint plain green.
    static const Bitmap picture = Solid(10, 10, Rgb(0, 200, 0), 32);
    static std::uint8_t full[100];
    std::fill(std::begin(full), std::end(full), std::uint8_t{255});
    const Case cases[] = {
        {"fill",
            [](Surface& s) {
                s.Fill({0, 0, 10, 10}, Rgb(0, 200, 0));
            }},
        {"copy",
            [](Surface& s) {
                s.Copy({0, 0, 10, 10}, picture.Ref(), {0, 0});
            }},
        {"stretch",
            [](Surface& s) {
                s.Stretch({0, 0, 10, 10}, picture.Ref(), {0, 0, 5, 5});
            }},
        {"blend",
            [](Surface& s) {
                s.Blend({0, 0, 10, 10}, picture.Ref(), {0, 0, 10, 10}, 255, AlphaMode::Constant);
            }},
        {"shrinking blend",
            [](Surface& s) {
                // The first call draws one to one. The other four shrink the whole picture into a
                // quarter each, and since the hole spans the centre, every quarter overlaps one
                // corner of it, so the averaging code has to step around the hole too.
                s.Blend({0, 0, 10, 10}, picture.Ref(), {0, 0, 10, 10}, 255, AlphaMode::PerPixel);
                s.Blend({0, 0, 5, 5}, picture.Ref(), {0, 0, 10, 10}, 255, AlphaMode::PerPixel);
                s.Blend({5, 5, 10, 10}, picture.Ref(), {0, 0, 10, 10}, 255, AlphaMode::PerPixel);
                s.Blend({0, 5, 5, 10}, picture.Ref(), {0, 0, 10, 10}, 255, AlphaMode::PerPixel);
                s.Blend({5, 0, 10, 5}, picture.Ref(), {0, 0, 10, 10}, 255, AlphaMode::PerPixel);
            }},
        {"coverage",
            [](Surface& s) {
                s.DrawCoverage({0, 0}, full, 10, 10, 10, Rgb(0, 200, 0));
            }},
        {"pixels",
            [](Surface& s) {
                for (int y = 0; y < 10; ++y)
                    for (int x = 0; x < 10; ++x)
                        s.SetPixel({x, y}, Rgb(0, 200, 0));
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bitmap is one pixel larger on each side than the surface's clip, so drawing that
        // spills over the edge lands on pixels that can be checked.
        Bitmap dst = Solid(12, 12, Rgb(1, 1, 1), 32);
        Surface s(dst, {1, 1}, {1, 1, 11, 11});
        s.ExcludeClip({3, 3, 7, 7});
        // The clip box is the bounding rectangle of what can be drawn, so a hole in the middle
        // does not change it.
        EXPECT_EQ(s.ClipBox(), (Rect{0, 0, 10, 10}));
        c.draw(s);
        int drawn = 0, holeTouched = 0, outside = 0;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                const bool green = dst.PixelAt(x, y) == Rgb(0, 200, 0);
                const bool inside = x >= 1 && x < 11 && y >= 1 && y < 11;
                // The hole was excluded as (3, 3)-(7, 7) relative to the origin (1, 1), which
                // makes it (4, 4)-(8, 8) in the bitmap.
                const bool hole = x >= 4 && x < 8 && y >= 4 && y < 8;
                drawn += green && inside && !hole;
                // Compared with the starting colour rather than with green, so that a partly mixed
                // pixel counts as touched as well.
                holeTouched += dst.PixelAt(x, y) != Rgb(1, 1, 1) && hole;
                outside += dst.PixelAt(x, y) != Rgb(1, 1, 1) && !inside;
            }
        }
        // The 10 x 10 clip less the 4 x 4 hole: 84 pixels must be exactly green.
        EXPECT_EQ(drawn, 100 - 16);
        EXPECT_EQ(holeTouched, 0);
        EXPECT_EQ(outside, 0);
        // These points are relative to the origin again: (4, 4) lies in the hole, (2, 4) in the
        // ring to its left.
        EXPECT_FALSE(s.IsInClip({4, 4}));
        EXPECT_TRUE(s.IsInClip({2, 4}));
    }
}

TEST(ExcludedClip, HolesAddUpAndIntersectingNarrowsWhatIsLeft)
{
    Bitmap dst = Solid(10, 1, Rgb(1, 1, 1), 32);
    Surface s(dst);
    s.ExcludeClip({2, 0, 4, 1});
    s.ExcludeClip({6, 0, 7, 1});
    s.IntersectClip({1, 0, 8, 1});
    s.Fill({0, 0, 10, 1}, Rgb(9, 9, 9));
    std::string row;
    for (int x = 0; x < 10; ++x)
        row += dst.PixelAt(x, 0) == Rgb(9, 9, 9) ? '#' : '.';
    // The intersection leaves columns 1 to 7, and the holes take 2, 3 and 6 out of them, so 1, 4,
    // 5 and 7 are painted. Narrowing the clip must not bring the earlier holes back.
    EXPECT_EQ(row, ".#..##.#..");
    EXPECT_EQ(s.ClipBox(), (Rect{1, 0, 8, 1}));
    // With nothing left to draw on, the box becomes empty and the red fill after it must leave
    // column 1 as it was.
    s.ExcludeClip({0, 0, 10, 1});
    EXPECT_TRUE(s.ClipBox().IsEmpty());
    s.Fill({0, 0, 10, 1}, Rgb(200, 0, 0));
    EXPECT_EQ(dst.PixelAt(1, 0), Rgb(9, 9, 9));
}

TEST(SurfaceStateGuard, PutsBackOriginClipAndTextState)
{
    Bitmap dst = Solid(10, 10, Rgb(1, 1, 1), 32);
    Surface s(dst);
    // Set before the guard, as is the ink colour, so the guard has to bring back these values and
    // not the defaults of a new surface.
    s.ExcludeClip({0, 0, 2, 2});
    s.SetInkColor(Rgb(10, 20, 30));
    {
        SurfaceStateGuard saved(s);
        // The origin moves first, so the next clip rectangle is relative to (5, 5) and covers (5,
        // 5)-(7, 7) of the bitmap. That is why the fill reaches (5, 5) but not (7, 7).
        s.MoveOrigin({5, 5});
        s.IntersectClip({0, 0, 2, 2});
        s.SetInkColor(Rgb(200, 0, 0));
        s.SetTextAlignment(TextAlign::Center);
        s.SetBackgroundMode(BackgroundMode::Transparent);
        s.Fill({0, 0, 10, 10}, Rgb(0, 0, 9));
        EXPECT_EQ(s.ClipBox(), (Rect{0, 0, 2, 2}));
    }
    EXPECT_EQ(dst.PixelAt(5, 5), Rgb(0, 0, 9));
    EXPECT_EQ(dst.PixelAt(7, 7), Rgb(1, 1, 1));
    EXPECT_EQ(s.Origin(), (Point{0, 0}));
    // The box is 10 x 10 with or without the excluded corner, so it cannot show that the hole was
    // restored; the fill at the end does that.
    EXPECT_EQ(s.ClipBox(), (Rect{0, 0, 10, 10}));
    EXPECT_EQ(s.State().textColor, Rgb(10, 20, 30));
    // Alignment and background mode were not set before the guard, so these are the values a new
    // surface starts with.
    EXPECT_EQ(s.State().textAlign, TextAlign::Left);
    EXPECT_EQ(s.State().backgroundMode, BackgroundMode::Opaque);
    s.Fill({0, 0, 10, 10}, Rgb(3, 3, 3));
    EXPECT_EQ(dst.PixelAt(1, 1), Rgb(1, 1, 1)) << "the excluded corner came back with the clip";
    EXPECT_EQ(dst.PixelAt(2, 1), Rgb(3, 3, 3));
}

TEST(Blits, CopyWithinOneBitmapHandlesOverlap)
{
    Bitmap b(4, 1, 24);
    for (int x = 0; x < 4; ++x)
        b.SetPixel(x, 0, Rgb(static_cast<std::uint8_t>(x * 10), 0, 0));
    Surface s(b);
    // The row 0, 10, 20, 30 moves one pixel to the right and becomes 0, 0, 10, 20. Copying pixel
    // by pixel from the left would read pixels already overwritten and smear the first one across
    // the row.
    s.Copy({1, 0, 4, 1}, s, {0, 0});
    EXPECT_EQ(b.PixelAt(1, 0).r, 0);
    EXPECT_EQ(b.PixelAt(2, 0).r, 10);
    EXPECT_EQ(b.PixelAt(3, 0).r, 20);
}

TEST(Blend, ConstantOpacityMixesSourceAndDestination)
{
    Bitmap src = Solid(2, 2, Rgb(200, 0, 255));
    Bitmap dst = Solid(2, 2, Rgb(100, 255, 0), 32);
    Surface s(dst);
    ASSERT_TRUE(s.Blend({0, 0, 2, 2}, src.Ref(), {0, 0, 2, 2}, 128, AlphaMode::Constant));
    // (200 * 128 + 100 * 127) / 255 = 150.2; (255 * 127) / 255 = 127; 255 * 128 / 255 = 128.
    EXPECT_EQ(dst.PixelAt(0, 0), Rgb(150, 127, 128));

    Bitmap same = Solid(1, 1, Rgb(10, 20, 30));
    Surface t(same);
    // The two ends of the range have to be exact: opacity 0 leaves the destination as it is, and
    // 255 replaces it with no rounding loss.
    t.Blend({0, 0, 1, 1}, src.Ref(), {0, 0, 1, 1}, 0, AlphaMode::Constant);
    EXPECT_EQ(same.PixelAt(0, 0), Rgb(10, 20, 30));
    t.Blend({0, 0, 1, 1}, src.Ref(), {0, 0, 1, 1}, 255, AlphaMode::Constant);
    EXPECT_EQ(same.PixelAt(0, 0), Rgb(200, 0, 255));
}

TEST(Blend, PerPixelAlphaIsPremultipliedAndScaledByTheConstant)
{
    // Three pixels: transparent (colour ignored), half-covered red, opaque blue.
    Bitmap src(3, 1, 32, RowOrder::BottomUp);
    src.SetPixel(0, 0, Rgb(0, 0, 0), 0);
    src.SetPixel(1, 0, Rgb(50, 0, 0), 128);  // red 100 at alpha 128, premultiplied
    src.SetPixel(2, 0, Rgb(0, 0, 255), 255);
    Bitmap dst = Solid(3, 1, Rgb(200, 200, 200), 32);
    Surface s(dst);
    ASSERT_TRUE(s.Blend({0, 0, 3, 1}, src.Ref(), {0, 0, 3, 1}, 255, AlphaMode::PerPixel));
    EXPECT_EQ(dst.PixelAt(0, 0), Rgb(200, 200, 200));
    // Green and blue come from the destination alone: 200 * 127 / 255 = 99.6, which shows as 100,
    // so the result is rounded to nearest and not cut off.
    EXPECT_EQ(dst.PixelAt(1, 0), Rgb(150, 100, 100));  // 50 + 200 * 127 / 255
    EXPECT_EQ(dst.PixelAt(2, 0), Rgb(0, 0, 255));

    // An opaque pixel at constant opacity 128 lands half way.
    Bitmap half = Solid(1, 1, Rgb(0, 0, 0), 32);
    Surface h(half);
    // The constant scales colour and alpha together: blue becomes 255 * 128 / 255 = 128, and the
    // black underneath adds nothing.
    h.Blend({0, 0, 1, 1}, src.Ref(), {2, 0, 3, 1}, 128, AlphaMode::PerPixel);
    EXPECT_EQ(half.PixelAt(0, 0), Rgb(0, 0, 128));

    // Per-pixel alpha needs a 32-bit source.
    Bitmap plain = Solid(1, 1, Rgb(1, 2, 3));
    EXPECT_FALSE(h.Blend({0, 0, 1, 1}, plain.Ref(), {0, 0, 1, 1}, 255, AlphaMode::PerPixel));
    // Constant mode does not need an alpha channel, so here the refusal is due to the empty
    // picture.
    EXPECT_FALSE(h.Blend({0, 0, 1, 1}, PictureRef{}, {0, 0, 1, 1}, 255, AlphaMode::Constant));
}

TEST(Blend, ResultsDoNotDependOnTheDestinationsLayout)
{
    // 32-bit destinations take a faster road; every colour must come out the same as
    // on a 24-bit one, in both modes and at every opacity.
    Bitmap src(256, 1, 32);
    Bitmap base24(256, 1, 24), base32(256, 1, 32);
    for (int x = 0; x < 256; ++x) {
        auto v = static_cast<std::uint8_t>(x);
        auto alpha = static_cast<std::uint8_t>(255 - x);
        // Premultiplied: no colour above its alpha.
        src.SetPixel(x, 0, Rgb(std::min(v, alpha), static_cast<std::uint8_t>(alpha / 2), 0), alpha);
        Color under =
            Rgb(static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(255 - x), 200);
        base24.SetPixel(x, 0, under);
        base32.SetPixel(x, 0, under);
    }
    for (AlphaMode mode : {AlphaMode::Constant, AlphaMode::PerPixel})
        for (int a : {0, 1, 77, 128, 254, 255}) {
            // A blend overwrites its destination, so each round starts from copies of the two
            // backgrounds; otherwise the results of one opacity would lie under the next.
            Bitmap d24 = base24, d32 = base32;
            Surface s24(d24), s32(d32);
            s24.Blend(
                {0, 0, 256, 1}, src.Ref(), {0, 0, 256, 1}, static_cast<std::uint8_t>(a), mode);
            s32.Blend(
                {0, 0, 256, 1}, src.Ref(), {0, 0, 256, 1}, static_cast<std::uint8_t>(a), mode);
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(d24.PixelAt(x, 0), d32.PixelAt(x, 0)) << "alpha " << a << " x " << x;
        }
}

TEST(Blend, StretchesTheSourceRectangleOverTheDestination)
{
    Bitmap src(2, 1, 32);
    src.SetPixel(0, 0, Rgb(0, 0, 0), 0);
    src.SetPixel(1, 0, Rgb(0, 255, 0), 255);
    Bitmap dst = Solid(6, 3, Rgb(9, 9, 9), 32);
    Surface s(dst);
    // Only the opaque half, stretched to 3 x 3 at (3, 0).
    ASSERT_TRUE(s.Blend({3, 0, 6, 3}, src.Ref(), {1, 0, 2, 1}, 255, AlphaMode::PerPixel));
    // If the transparent left pixel had been picked for this edge column, the grey background
    // would show here.
    EXPECT_EQ(dst.PixelAt(3, 0), Rgb(0, 255, 0));
    EXPECT_EQ(dst.PixelAt(5, 2), Rgb(0, 255, 0));
    EXPECT_EQ(dst.PixelAt(2, 1), Rgb(9, 9, 9));
}

// Shrinking blends average the source area under each destination pixel; greys
// make the expected values easy to read. The destination starts black and the
// blend is opaque, so every pixel shows the average itself.
TEST(BlendShrink, AveragesTheAreaUnderEachPixelWhileEnlargingKeepsTheNearest)
{
    // One source picture with its blend and the greys that must come out. The destination bitmap
    // is made exactly as large as dest, so dest has to start at (0, 0) and expected needs one
    // value per pixel of it, row by row.
    struct Case {
        const char* what;
        int width, height;
        std::vector<int> grey;  // row by row
        Rect srcRect, dest;
        std::vector<int> expected;
        RowOrder order = RowOrder::TopDown;
    };
    // Where a blend shrinks, each pixel averages the source span it covers. From 3 to 2 a span is
    // 1.5 pixels wide: for 0, 255, 0 that is 255 * 0.5 / 1.5 = 85, and for 255, 0, 0 it is 255 /
    // 1.5 = 170. A checkerboard gives 127.5, rounded to 128. Beyond the picture, the missing
    // pixels do not count towards the average, so 0 and 255 still give 128, and a span with no
    // pixels at all leaves the black background. From 2 to 5, pixel 2 reads column 2 * 2 / 5 = 0
    // and pixel 3 reads column 1.
    const Case cases[] = {
        {"checkerboard halves", 4, 4,
            {0, 255, 0, 255, 255, 0, 255, 0, 0, 255, 0, 255, 255, 0, 255, 0}, {0, 0, 4, 4},
            {0, 0, 2, 2}, {128, 128, 128, 128}},
        // 3 -> 2: the middle pixel is split, a third to each side.
        {"fractional shares", 3, 1, {0, 255, 0}, {0, 0, 3, 1}, {0, 0, 2, 1}, {85, 85}},
        {"fractional shares, edge", 3, 1, {255, 0, 0}, {0, 0, 3, 1}, {0, 0, 2, 1}, {170, 0}},
        {"part of the source", 5, 1, {9, 9, 0, 255, 0}, {2, 0, 5, 1}, {0, 0, 2, 1}, {85, 85}},
        {"columns, bottom-up rows", 1, 3, {255, 0, 0}, {0, 0, 1, 3}, {0, 0, 1, 2}, {170, 0},
            RowOrder::BottomUp},
        // Shrinking across, enlarging down: each row is the average of the pair.
        {"one axis shrinks", 2, 1, {100, 200}, {0, 0, 2, 1}, {0, 0, 1, 3}, {150, 150, 150}},
        // Only what exists is averaged, and a huge source rectangle costs nothing more.
        {"beyond the picture", 2, 1, {0, 255}, {0, 0, 4, 1}, {0, 0, 2, 1}, {128, 0}},
        {"far beyond the picture", 2, 1, {0, 255}, {0, 0, 1 << 30, 1}, {0, 0, 2, 1}, {128, 0}},
        // Enlarging and 1:1 stay as they were: whole source pixels, no mixing.
        {"enlarging", 2, 1, {0, 255}, {0, 0, 2, 1}, {0, 0, 5, 1}, {0, 0, 0, 255, 255}},
        {"one to one", 3, 1, {7, 200, 9}, {0, 0, 3, 1}, {0, 0, 3, 1}, {7, 200, 9}},
    };
    for (const Case& c : cases) {
        Bitmap src(c.width, c.height, 24, c.order);
        for (int i = 0; i < c.width * c.height; ++i) {
            auto v = static_cast<std::uint8_t>(c.grey[i]);
            // The grey values run from the top row down for either row order, so the bottom-up
            // case tests the reading of rows and not a flipped picture.
            src.SetPixel(i % c.width, i / c.width, Rgb(v, v, v));
        }
        Bitmap dst = Solid(c.dest.Width(), c.dest.Height(), Rgb(0, 0, 0));
        Surface s(dst);
        ASSERT_TRUE(s.Blend(c.dest, src.Ref(), c.srcRect, 255, AlphaMode::Constant)) << c.what;
        for (int i = 0; i < static_cast<int>(c.expected.size()); ++i) {
            auto v = static_cast<std::uint8_t>(c.expected[i]);
            EXPECT_EQ(dst.PixelAt(i % c.dest.Width(), i / c.dest.Width()), Rgb(v, v, v))
                << c.what << " pixel " << i;
        }
    }
}

TEST(BlendShrink, PerPixelAlphaAveragesPremultipliedPixels)
{
    // Opaque red beside a transparent pixel, shrunk to one pixel: half-covered red,
    // not one of the two (as the nearest pixel would give).
    Bitmap src(2, 1, 32, RowOrder::BottomUp);
    src.SetPixel(0, 0, Rgb(255, 0, 0), 255);
    src.SetPixel(1, 0, Rgb(0, 0, 0), 0);
    Bitmap dst = Solid(1, 1, Rgb(255, 255, 255), 32);
    Surface s(dst);
    ASSERT_TRUE(s.Blend({0, 0, 1, 1}, src.Ref(), {0, 0, 2, 1}, 255, AlphaMode::PerPixel));
    // Red is 128 + 127 = 255, while green and blue get just the 127 left of the white. Mixing
    // colours without regard to alpha would not give this.
    EXPECT_EQ(dst.PixelAt(0, 0), Rgb(255, 127, 127));  // 128 red + 255 * 127 / 255 of white
}

TEST(BlendShrink, APlainPieceAt56PixelsStaysExactAt20AndClipsCleanly)
{
    // A plain premultiplied colour must come out exactly as a 1:1 blend of it would,
    // whatever the shares (56 / 20 is not whole); and a clipped blend must draw the
    // same pixels as an unclipped one where it draws.
    Bitmap piece = Solid(56, 56, Rgb(120, 60, 30), 32, 200, RowOrder::BottomUp);
    // The holes form blocks of 7 x 5 pixels in slanting bands, so a blend that starts at a wrong
    // source position gives visibly different pixels.
    for (int y = 0; y < 56; ++y)
        for (int x = 0; x < 56; ++x)
            if ((x / 7 + y / 5) % 3 == 0)
                piece.SetPixel(x, y, Rgb(0, 0, 0), 0);  // holes
    Bitmap plain = Solid(56, 56, Rgb(120, 60, 30), 32, 200);
    Bitmap one = Solid(1, 1, Rgb(10, 200, 90), 32);
    Surface o(one);
    // The reference comes from a real 1:1 blend instead of fixed numbers: red, for one, is 120 +
    // 10 * 55 / 255, about 122. Comparing with it also holds the averaging to the same rounding.
    o.Blend({0, 0, 1, 1}, plain.Ref(), {0, 0, 1, 1}, 255, AlphaMode::PerPixel);
    Bitmap small = Solid(20, 20, Rgb(10, 200, 90), 32);
    Surface sm(small);
    ASSERT_TRUE(sm.Blend({0, 0, 20, 20}, plain.Ref(), {0, 0, 56, 56}, 255, AlphaMode::PerPixel));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(small.PixelAt(x, y), one.PixelAt(0, 0)) << x << "," << y;

    Bitmap whole = Solid(30, 30, Rgb(10, 200, 90), 32);
    // The copy is taken before anything is drawn, so both bitmaps start from the same background.
    Bitmap clipped = whole;
    Surface w(whole);
    w.Blend({5, 5, 25, 25}, piece.Ref(), {0, 0, 56, 56}, 255, AlphaMode::PerPixel);
    // The clip cuts into the blend 7 columns and 4 rows from its corner, which is source position
    // 19.6, 11.2 at 2.8 source pixels per step. The shares must therefore be worked out from the
    // full rectangle and not from the clipped one. On the right the clip reaches past the blend,
    // where both pictures keep the background.
    Surface c(clipped, Point{0, 0}, Rect{12, 9, 30, 17});
    c.Blend({5, 5, 25, 25}, piece.Ref(), {0, 0, 56, 56}, 255, AlphaMode::PerPixel);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            bool inside = x >= 12 && y >= 9 && y < 17;
            Color expected = inside ? whole.PixelAt(x, y) : Rgb(10, 200, 90);
            ASSERT_EQ(clipped.PixelAt(x, y), expected) << x << "," << y;
        }
}

TEST(Drawing, FocusFrameInvertsEveryOtherBorderPixelAndUndoesItself)
{
    Bitmap dst = Solid(6, 5, Rgb(0, 0, 0));
    Surface s(dst);
    // Along the border, pixels at an even distance from the corner are inverted. Inverting is its
    // own reverse, so drawing the same frame a second time restores the picture, which the loop
    // below checks for the whole bitmap.
    s.DrawFocusFrame({0, 0, 6, 5});
    EXPECT_EQ(dst.PixelAt(0, 0), Rgb(255, 255, 255));
    EXPECT_EQ(dst.PixelAt(1, 0), Rgb(0, 0, 0));
    EXPECT_EQ(dst.PixelAt(2, 0), Rgb(255, 255, 255));
    EXPECT_EQ(dst.PixelAt(0, 2), Rgb(255, 255, 255));
    EXPECT_EQ(dst.PixelAt(2, 2), Rgb(0, 0, 0));  // inside untouched
    s.DrawFocusFrame({0, 0, 6, 5});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dst.PixelAt(x, y), Rgb(0, 0, 0)) << x << "," << y;
}

TEST(Drawing, CoverageMasksMixTheColourIn)
{
    Bitmap dst = Solid(3, 1, Rgb(0, 0, 0), 32);
    Surface s(dst);
    const std::uint8_t mask[3] = {0, 128, 255};
    s.DrawCoverage({0, 0}, mask, 3, 1, 3, Rgb(255, 255, 255));
    EXPECT_EQ(dst.PixelAt(0, 0), Rgb(0, 0, 0));
    // White over black shows the mask value itself, so coverage acts as an opacity from 0 to 255.
    EXPECT_EQ(dst.PixelAt(1, 0), Rgb(128, 128, 128));
    EXPECT_EQ(dst.PixelAt(2, 0), Rgb(255, 255, 255));
}

TEST(Drawing, MemorySurfacesOwnTheirBitmapAndSurviveMoves)
{
    MemorySurface a(5, 4);
    a.Fill({0, 0, 5, 4}, Rgb(3, 4, 5));
    // The bitmap goes along with the move, and the surface must keep drawing on it from its new
    // place; the pixel, the size and the copy below are all read through b.
    MemorySurface b = std::move(a);
    EXPECT_EQ(b.PixelAt({4, 3}), Rgb(3, 4, 5));
    EXPECT_EQ(b.GetSize(), (Size{5, 4}));
    Bitmap dst(5, 4, 24);
    Surface d(dst);
    d.Copy({0, 0, 5, 4}, b, {0, 0});
    EXPECT_EQ(dst.PixelAt(2, 2), Rgb(3, 4, 5));

    MemorySurface failed;
    // A width of 0 cannot be created, and the surface must then stay null.
    EXPECT_FALSE(failed.Create(0, 10));
    EXPECT_TRUE(failed.IsNull());
    failed.Fill({0, 0, 10, 10}, Rgb(1, 1, 1));  // draws nothing, no crash
}

}  // namespace
}  // namespace platform
