/*
 * Checks font selection, text measuring, drawing onto a memory surface and UTF-8 decoding. The
 * drawing tests paint on a white canvas and then look at which pixels changed, so they compare
 * positions and bounds instead of stored pictures. The global operator new is replaced for the
 * whole test program by one that counts, which lets the last test show that repeated drawing
 * allocates nothing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/text/font.h"
#include "platform/text/text_draw.h"
#include "platform/text/utf8.h"

namespace {
// Atomic because any thread of the program may allocate.
std::atomic<long> allocations{0};
}

// Array new ends up here as well, since its default version calls this one. A size of 0 is raised
// to 1 because malloc(0) may return null, which would be mistaken for a lack of memory.
void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Has to be replaced together with operator new, since memory from malloc must go back through
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace platform {
namespace {

// A white 32-bit drawing surface and the box of its non-white pixels.
struct Canvas {
    MemorySurface surface;
    Canvas(int w, int h)
        : surface(w, h)
    {
        surface.Fill(Rect{0, 0, w, h}, Rgb(255, 255, 255));
    }
    Color At(int x, int y) const { return surface.PixelAt(Point{x, y}); }
    bool White(int x, int y) const { return At(x, y) == Rgb(255, 255, 255); }
    struct Box {
        // Starts inside out, so the first inked pixel sets all four sides through min and max.
        // With no ink, right stays at -1, which is what Empty tests.
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
        bool Empty() const { return right < 0; }
    };
    // Scans every pixel. The right and bottom it returns are the last inked column and row, not
    // one past them.
    Box Inked() const
    {
        Box b;
        const Size size = surface.GetSize();
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                if (!White(x, y)) {
                    b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
                }
            }
        }
        return b;
    }
    void Style(const Font& font, Color text, BackgroundMode mode,
        Color background = Rgb(255, 255, 255), TextAlign align = TextAlign::Left)
    {
        // The surface takes shared ownership, so the font must already be held by a shared_ptr, as
        // those from Create are.
        surface.SetFont(font.shared_from_this());
        surface.SetInkColor(text);
        surface.SetBackgroundMode(mode);
        surface.SetBackgroundColor(background);
        surface.SetTextAlignment(align);
    }
};

TEST(Font, DesktopFamiliesResolveToInstalledMetricCompatibleFaces)
{
    struct Case {
        const char* family;
        const char* face;
    };
    // The last row repeats the first family in lower case: names are matched without regard to
    // case.
    const Case cases[] = {{"Times New Roman", "Liberation Serif"},
        {"MS Sans Serif", "Liberation Sans"}, {"System", "DejaVu Sans"},
        {"times new roman", "Liberation Serif"}};
    for (const Case& c : cases) {
        // The size is in tenths of a point, so 120 is 12 points, and 12 * 96 / 72 gives the 16
        // pixels checked below.
        auto font = Font::CreatePoint(c.family, 120);
        ASSERT_TRUE(font->IsValid()) << c.family;
        EXPECT_EQ(font->FaceFamily(), c.face) << c.family;
        EXPECT_EQ(font->PixelHeight(), 16) << c.family;  // 12 points at 96 dots an inch
        const FontMetrics& m = font->Metrics();
        EXPECT_EQ(m.height, m.ascent + m.descent);
        EXPECT_GE(m.height, 16);
        EXPECT_LE(m.height, 22);
        EXPECT_GE(m.averageCharWidth, 5);
        EXPECT_LE(m.averageCharWidth, 10);
    }
    // 8 points are 10.67 pixels, which are rounded to 11.
    EXPECT_EQ(Font::CreatePoint("MS Sans Serif", 80)->PixelHeight(), 11);
    // Compares addresses, not contents: a size in pixels and the same size in points must lead to
    // one shared font object.
    EXPECT_EQ(
        Font::Create("Times New Roman", 16).get(), Font::CreatePoint("Times New Roman", 120).get())
        << "fonts of one family, size and weight share their glyphs";
}

TEST(Font, BoldIsWiderAndAnUnknownFamilyStillDraws)
{
    auto normal = Font::Create("Times New Roman", 20);
    auto bold = Font::Create("Times New Roman", 20, FontWeightBold);
    EXPECT_GT(bold->Extent("Mmmmmmmmmm").width, normal->Extent("Mmmmmmmmmm").width);
    auto unknown = Font::Create("No Such Family 123", 14);
    EXPECT_GT(unknown->Extent("Шах").width, 0);
    // Sizes computed from layout rectangles may be absurd: they are held in range.
    EXPECT_EQ(Font::CreatePoint("Times New Roman", 2147483647)->PixelHeight(), 512);
    // A negative size ends at the lower limit of 1 pixel, as the huge one above ends at the upper
    // limit of 512.
    EXPECT_EQ(Font::CreatePoint("Times New Roman", -120)->PixelHeight(), 1);
}

TEST(Font, AFamilyThatIsNotInstalledSaysWhichFaceDrawsItOnce)
{
    ::testing::internal::CaptureStderr();
    // The notice comes once per family in a process, so no other test may ask for this name first.
    auto missing = Font::Create("Quillfen Missing Face", 14);
    // Another case, size and weight, yet the same family, so it must not be reported again.
    auto again = Font::Create("quillfen missing face", 20, FontWeightBold);
    auto serif = Font::Create("Times New Roman", 13);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(missing->IsValid()) << "it still draws, with another face";
    EXPECT_TRUE(missing->IsFallback());
    EXPECT_FALSE(missing->FaceFamily().empty());
    EXPECT_NE(missing->FaceFamily(), missing->Family());
    const std::string line = "font \"Quillfen Missing Face\" is not installed; drawn with \"" +
        missing->FaceFamily() + "\"";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find("quillfen missing face"), std::string::npos) << "said once: " << log;
    EXPECT_FALSE(serif->IsFallback()) << "its stand-in is installed";
    EXPECT_EQ(serif->FaceFamily(), "Liberation Serif");
}

TEST(Font, ASurfaceAndItsSavedStateKeepTheirFontAlive)
{
    MemorySurface surface(40, 20);
    // Watches the font without keeping it alive, so it shows when the last owner has let go.
    std::weak_ptr<const Font> watch;
    {
        auto font = Font::Create("Liberation Mono", 17);
        watch = font;
        // Declared after font and so destroyed before it: the guard takes the font off the
        // surface, then the local drops the last reference. The check below would also fail if a
        // cache still owned the font.
        SurfaceStateGuard saved(surface);
        surface.SetFont(font);
    }
    EXPECT_TRUE(watch.expired()) << "the guard put the default font back";
    {
        auto font = Font::Create("Liberation Mono", 17);
        watch = font;
        // There is no guard this time, so the surface is the only owner left after the block.
        surface.SetFont(font);
    }
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(&FontOf(surface), watch.lock().get());
    DrawTextLine(surface, 0, 0, "ab");
}

TEST(Text, CyrillicDrawsPixelsInsideItsExtent)
{
    auto font = Font::Create("Times New Roman", 16);
    const std::string_view text = "Часы остановлены";
    const TextExtent extent = font->Extent(text);
    EXPECT_EQ(extent.height, font->Metrics().height);
    // Sixteen letters of a 16-pixel font, none of them a missing-glyph box of the
    // same width: between 5 and 12 pixels a letter.
    EXPECT_GT(extent.width, 16 * 5);
    EXPECT_LT(extent.width, 16 * 12);
    // Missing-glyph boxes would all have one width, so two different widths show that real letters
    // are measured.
    EXPECT_NE(font->Extent("Ч").width, font->Extent("ы").width);

    Canvas canvas(300, 40);
    canvas.Style(*font, Rgb(200, 0, 0), BackgroundMode::Transparent);
    const TextExtent drawn = DrawTextLine(canvas.surface, 10, 5, text);
    EXPECT_EQ(drawn.width, extent.width);
    const Canvas::Box ink = canvas.Inked();
    ASSERT_FALSE(ink.Empty());
    // One pixel left of the start at 10 is allowed, because a glyph may reach slightly over its
    // origin.
    EXPECT_GE(ink.left, 9);
    EXPECT_LE(ink.right, 10 + extent.width);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 5 + extent.height);
    // Fully covered pixels carry exactly the text colour.
    int solid = 0;
    // Edge pixels are blended with the background, so only exact matches are counted, and more
    // than 20 of them are required.
    for (int y = ink.top; y <= ink.bottom; ++y) {
        for (int x = ink.left; x <= ink.right; ++x) {
            if (canvas.At(x, y) == Rgb(200, 0, 0))
                ++solid;
        }
    }
    EXPECT_GT(solid, 20);
}

TEST(Text, CentredTextStraddlesItsReferenceAndOpaqueFillsTheCell)
{
    auto font = Font::Create("MS Sans Serif", 12);
    Canvas canvas(200, 30);
    canvas.Style(*font, Rgb(0, 0, 0), BackgroundMode::Opaque, Rgb(0, 0, 255), TextAlign::Center);
    const TextExtent e = DrawTextLine(canvas.surface, 100, 2, "Game Moves");
    // Half the width lies left of the reference point, rounded down. The cell then covers columns
    // left to left + width - 1 and rows 2 to 2 + height - 1, and the checks look just inside and
    // just outside it.
    const int left = 100 - e.width / 2;
    EXPECT_EQ(canvas.At(left, 2), Rgb(0, 0, 255));  // the cell's corner
    EXPECT_TRUE(canvas.White(left - 1, 2));
    EXPECT_TRUE(canvas.White(left + e.width, 2));
    EXPECT_TRUE(canvas.White(left, 2 + e.height));
    EXPECT_FALSE(canvas.White(left + e.width - 1, 2 + e.height - 1));
}

TEST(Text, DrawingStaysInsideTheClipAndBuffer)
{
    auto font = Font::Create("Times New Roman", 24);
    Canvas canvas(60, 30);
    canvas.Style(*font, Rgb(0, 0, 0), BackgroundMode::Opaque, Rgb(9, 9, 9));
    // The right and bottom edges are exclusive, so the ink may reach column 29 and row 19 at most.
    canvas.surface.IntersectClip(Rect{10, 5, 30, 20});
    // Starts left of and above the surface, and the text is wider than the surface, so both the
    // clip and the bounds of the buffer are put to use. The opaque background inks the cell, so
    // the box must fill the clip exactly.
    DrawTextLine(canvas.surface, -15, -8, "WWWWWWWWWWWW");
    const Canvas::Box ink = canvas.Inked();
    ASSERT_FALSE(ink.Empty());
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.top, 5);
    EXPECT_EQ(ink.right, 29);
    EXPECT_EQ(ink.bottom, 19);
}

TEST(Text, TabsJumpToTheStopsThenToMultiplesOfTheDefault)
{
    auto font = Font::Create("MS Sans Serif", 11);
    const int a = font->Extent("a").width;
    const int stops[] = {40, 80};
    // "a" ends before 40, so the tab moves to the first stop and "b" is added from there.
    EXPECT_EQ(TabbedTextWidth(*font, "a\tb", stops, 32), 40 + font->Extent("b").width);
    EXPECT_EQ(TabbedTextWidth(*font, "a\t\tb", stops, 32), 80 + font->Extent("b").width);
    // The first two tabs use the stops at 40 and 80; the third goes to the next multiple of 32
    // beyond 80, which is 96.
    EXPECT_EQ(TabbedTextWidth(*font, "\t\t\t", stops, 32), 96);
    EXPECT_EQ(TabbedTextWidth(*font, "a\t", {}, 32), 32);
    EXPECT_EQ(TabbedTextWidth(*font, "a", {}, 32), a);
    EXPECT_EQ(font->Extent("a\tb").width, font->Extent("ab").width)
        << "plain text gives a tab no room";
}

TEST(Text, MalformedUtf8DrawsReplacementsAndNeverReadsPastTheEnd)
{
    struct Case {
        std::string_view bytes;
        std::size_t codePoints;
    };
    // Each byte that cannot be part of a valid sequence counts as one replacement. "\xD0\xA7\xD0"
    // is one whole letter and one cut short, so 2; the encoded surrogate "\xED\xA0\x80" gives 3.
    const Case cases[] = {{"\xD0", 1}, {"\xD0\xA7\xD0", 2}, {"\x80\x80", 2}, {"\xE0\x80\x80", 3},
        {"\xED\xA0\x80", 3}, {"\xF4\x90\x80\x80", 4}, {"a\xC3\xA9z", 3}};
    auto font = Font::Create("MS Sans Serif", 11);
    Canvas canvas(100, 20);
    canvas.Style(*font, Rgb(0, 0, 0), BackgroundMode::Transparent);
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8Length(c.bytes), c.codePoints) << c.bytes;
        EXPECT_GT(DrawTextLine(canvas.surface, 0, 0, c.bytes).width, 0) << c.bytes;
    }
    // DecodeUtf8 moves pos past the bytes it used, two for this letter, so a caller can loop until
    // the end of the text.
    std::size_t pos = 0;
    EXPECT_EQ(DecodeUtf8("\xC3\xA9", pos), U'\u00e9');
    EXPECT_EQ(pos, 2u);
    std::string out;
    AppendUtf8(out, U'Ж');
    // A surrogate is not a character, so the replacement character U+FFFD is written, whose bytes
    // are EF BF BD.
    AppendUtf8(out, 0xD800);
    EXPECT_EQ(out, "Ж\xEF\xBF\xBD");
}

TEST(Text, DrawingSeenCharactersAllocatesNothing)
{
    auto font = Font::Create("Times New Roman", 16);
    Canvas canvas(300, 40);
    const std::string_view text = "Белые loses on time!";
    canvas.Style(*font, Rgb(1, 2, 3), BackgroundMode::Opaque);
    // The first drawing may allocate while it prepares the glyphs, so it has to come before the
    // count is taken.
    DrawTextLine(canvas.surface, 0, 0, text);
    const long before = allocations.load();
    // Switches the background mode and moves the start each time, so neither may cost an
    // allocation. The expectation stands after the loop, so the test's own checks are not counted.
    for (int i = 0; i < 100; ++i) {
        canvas.surface.SetBackgroundMode(
            i % 2 == 0 ? BackgroundMode::Opaque : BackgroundMode::Transparent);
        DrawTextLine(canvas.surface, i, 0, text);
        MeasureText(canvas.surface, text);
    }
    EXPECT_EQ(allocations.load(), before);
}

}  // namespace
}  // namespace platform
