/*
 * Checks how the skin's JPEG pictures are loaded, laid out in memory, drawn and blended, and how a
 * colour picture and a mask are merged into an image with transparency. The input is either a
 * picture encoded within the test, often packed in a resource module, or one of the program's own
 * resources. Since JPEG coding can shift a level slightly, many exact checks take their expected
 * value from PixelAt of the decoded picture and not from the sample that was encoded. A
 * MessageRecorder stands by where a test also cares whether a failure was reported or silent.
 */
#include "skin/skin_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/gfx/surface.h"
#include "skin/alpha_image.h"
#include "tests/skin/skin_fixture.h"

namespace {

using platform::Color;
using platform::MemorySurface;
using platform::RasterOp;
using platform::Rect;
using platform::Rgb;
using namespace skin_testing;

// The background is a known colour, so a pixel that drawing left alone can be told from one it
// wrote.
MemorySurface Filled(int w, int h, Color c)
{
    MemorySurface s(w, h, 32);
    s.Fill(Rect{0, 0, w, h}, c);
    return s;
}

// The tolerance holds for each channel by itself, not for the sum: at 3, (203, 37, 40) is near
// (200, 40, 40), but (204, 40, 40) is not.
bool Near(Color a, Color b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
        std::abs(a.b - b.b) <= tolerance;
}

// Rows of a 40 x 12 picture in steps of 20 grey levels, so that every row differs.
std::vector<std::uint8_t> RowRamp()
{
    // The last row is 11 * 20 = 220, which fits a sample. A ramp of more than 13 rows would wrap
    // past 255 and repeat grey levels.
    return EncodeJpeg(
        40, 12, 1, [](int, int y, JSAMPLE* out) { out[0] = static_cast<JSAMPLE>(y * 20); });
}

// Columns of a 20 x 20 picture in steps of 12 grey levels.
std::vector<std::uint8_t> ColumnRamp()
{
    return EncodeJpeg(
        20, 20, 1, [](int x, int, JSAMPLE* out) { out[0] = static_cast<JSAMPLE>(x * 12); });
}

TEST(SkinImageLoading, FindsProgramPicturesWithoutRegardToCase)
{
    MessageRecorder messages;
    struct Case {
        const char* name;
        int width;
        int height;
    };
    // The sizes are those of the shipped pictures, so a picture replaced by one of another size
    // needs its row changed here.
    const Case cases[] = {{"face2d", 800, 600}, {"digits", 186, 12}, {"message", 255, 31},
        {"ply", 127, 17}, {"NEW_GAME_", 99, 14}, {"Check_Box_1", 19, 18}};
    for (const Case& c : cases) {
        SkinImage image;
        EXPECT_TRUE(image.LoadJpegResource(c.name)) << c.name;
        EXPECT_EQ(image.Width(), c.width) << c.name;
        EXPECT_EQ(image.Height(), c.height) << c.name;
        EXPECT_EQ(image.Channels(), 3) << c.name;
    }
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(SkinImageLoading, EveryShippedPictureDecodes)
{
    MessageRecorder messages;
    int pictures = 0;
    for (const platform::Resource& r : platform::ResourceModule::Program().All()) {
        // Types are compared exactly as they are stored, hence both spellings; resources of other
        // types are passed over.
        if (r.type != "JPEG" && r.type != "jpeg")
            continue;
        SkinImage image;
        EXPECT_TRUE(image.LoadJpegBytes(r.bytes)) << r.name;
        ++pictures;
    }
    // Without a floor on the count the test would also pass when the loop found no picture to
    // decode.
    EXPECT_GT(pictures, 90);
}

TEST(SkinImageLoading, AMissingOrBrokenPictureIsReportedAndLeftEmpty)
{
    const platform::Resource* face = platform::FindResourceIn(nullptr, "jpeg", "FACE2D");
    ASSERT_NE(face, nullptr);
    std::vector<std::uint8_t> whole(face->bytes.begin(), face->bytes.end());
    std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + whole.size() / 2);
    std::vector<std::uint8_t> headerOnly(whole.begin(), whole.begin() + 200);
    // The frame marker turned into one of a coding process libjpeg does not do.
    std::vector<std::uint8_t> unsupported = whole;
    // Starts past the two-byte start marker and changes the first FF C0 it meets. The shipped
    // picture has to be a baseline one: with another frame marker nothing would be changed, and
    // the "unsupported" case would decode.
    for (std::size_t i = 2; i + 1 < unsupported.size(); ++i) {
        if (unsupported[i] == 0xFF && unsupported[i + 1] == 0xC0) {
            unsupported[i + 1] = 0xC3;
            break;
        }
    }
    auto module =
        Module({{"JPEG", "CUT", cut}, {"JPEG", "HEADER", headerOnly}, {"JPEG", "EMPTY", {}},
            {"JPEG", "TEXT", Bytes("not a picture at all")}, {"JPEG", "UNSUPPORTED", unsupported}});
    ASSERT_NE(module, nullptr);
    MessageRecorder messages;
    for (const char* name : {"cut", "header", "empty", "text", "unsupported", "nosuch"}) {
        SkinImage image;
        // A good picture is loaded first, so that the failing load has something to clear; a fresh
        // image would be empty anyway. The recorder is then emptied so that the count below
        // belongs to the failing load alone.
        ASSERT_TRUE(image.LoadJpegResource("face2d"));
        messages.Messages().clear();
        EXPECT_FALSE(image.LoadJpegResource(name, module.get())) << name;
        EXPECT_TRUE(image.IsEmpty()) << name;
        EXPECT_EQ(image.Width(), 0);
        EXPECT_EQ(image.Height(), 0);
        // A picture that is absent and one that cannot be decoded give the same single message. It
        // carries the name as the caller wrote it, in lower case, although the module stores it in
        // capitals.
        ASSERT_EQ(messages.Messages().size(), 1u) << name;
        EXPECT_EQ(
            messages.Messages()[0], "Error opening JPEG resource (" + std::string(name) + ")");
        // An empty picture draws nothing.
        MemorySurface s = Filled(8, 8, Rgb(1, 2, 3));
        image.DrawWhole(s, RasterOp::Copy);
        image.DrawPart(s, Rect{0, 0, 8, 8}, Rect{0, 0, 8, 8}, RasterOp::Copy);
        EXPECT_FALSE(image.BlendPart(s, Rect{0, 0, 8, 8}, Rect{0, 0, 8, 8}, 255));
        EXPECT_EQ(s.PixelAt({4, 4}), Rgb(1, 2, 3));
    }
}

// The size fields of the frame header patched to 40000 x 40000: stride x height
// passes 32 bits, and the picture is refused before anything is allocated.
TEST(SkinImageLoading, AbsurdSizesAreRefused)
{
    std::vector<std::uint8_t> bytes = SolidJpeg(16, 16, 10, 20, 30);
    std::size_t frame = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            frame = i;
            break;
        }
    }
    // Zero can stand for "not found", since a JPEG begins with its start marker FF D8 and the
    // frame header comes later.
    ASSERT_NE(frame, 0u);
    // After the marker come two bytes of length and one of precision, so the height is at offset 5
    // and the width at 7, high byte first. 40000 is 9C40, written as 9C then 40. Three channels
    // would need 120000 * 40000 = 4,800,000,000 bytes, more than the 4,294,967,295 that 32 bits
    // can count.
    for (std::size_t at : {frame + 5, frame + 7}) {
        bytes[at] = 40000 >> 8;
        bytes[at + 1] = 40000 & 0xFF;
    }
    SkinImage image;
    EXPECT_FALSE(image.LoadJpegBytes(bytes));
    EXPECT_TRUE(image.IsEmpty());
}

TEST(SkinImageLoading, FilesLoadAndFailSilently)
{
    const std::string path = ::testing::TempDir() + "logo_test.jpg";
    const std::vector<std::uint8_t> bytes = SolidJpeg(30, 10, 200, 40, 40);
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before LoadJpegFile opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    MessageRecorder messages;
    SkinImage image;
    EXPECT_TRUE(image.LoadJpegFile(path));
    EXPECT_EQ(image.GetSize(), (platform::Size{30, 10}));
    EXPECT_TRUE(Near(image.PixelAt(15, 5), Rgb(200, 40, 40), 3));
    // The same image is used again: a failed load drops the picture it held, and unlike a resource
    // a file gives no message.
    EXPECT_FALSE(image.LoadJpegFile(path + ".missing"));
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_TRUE(messages.Messages().empty());
    std::remove(path.c_str());
}

TEST(SkinImageLayout, RowsArePaddedAndPixelsAreBlueGreenRed)
{
    SkinImage image;
    ASSERT_TRUE(image.LoadJpegBytes(SolidJpeg(99, 2, 200, 100, 50)));
    // 99 pixels of 3 bytes take 297, rounded up to the next multiple of four.
    EXPECT_EQ(image.Stride(), 300);
    // 294 = 98 * 3 is the last pixel of the top row; the padding starts right behind it, at 297.
    const std::uint8_t* p = image.Pixels() + 294;
    EXPECT_EQ(image.PixelAt(98, 0), Rgb(p[2], p[1], p[0]));
    EXPECT_TRUE(Near(image.PixelAt(98, 0), Rgb(200, 100, 50), 3));
    EXPECT_EQ(image.PixelAt(99, 0), Rgb(0, 0, 0));  // outside
    EXPECT_EQ(image.Picture().info.bitsPerPixel, 24);

    // Greyscale gives three equal channels.
    ASSERT_TRUE(image.LoadJpegBytes(GreyJpeg(5, 5, 77)));
    EXPECT_EQ(image.Channels(), 3);
    const Color grey = image.PixelAt(2, 2);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    EXPECT_NEAR(grey.r, 77, 1);
}

TEST(SkinImageLayout, FourChannelPicturesArePremultipliedAndReordered)
{
    struct Case {
        JSAMPLE r, g, b, a;
        std::uint8_t blue, green, red;
    };
    // The expected values fit colour * alpha / 256 rounded down: 255 * 128 / 256 gives 127 and 200
    // * 255 / 256 gives 199. Even full alpha therefore takes one level off, and zero alpha leaves
    // black.
    const Case cases[] = {
        {255, 0, 0, 128, 0, 0, 127},
        {200, 200, 200, 255, 199, 199, 199},
        {90, 180, 30, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SkinImage image;
        ASSERT_TRUE(image.LoadJpegBytes(EncodeJpeg(8, 8, 4, [&](int, int, JSAMPLE* out) {
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out[3] = c.a;
        })));
        ASSERT_EQ(image.Channels(), 4);
        EXPECT_EQ(image.Stride(), 32);
        EXPECT_EQ(image.Picture().info.bitsPerPixel, 32);
        // Pixel (3, 3): three rows of 32 bytes and three pixels of 4. The colour bytes are blue,
        // green, red, and the alpha follows them unscaled.
        const std::uint8_t* p = image.Pixels() + 3 * image.Stride() + 3 * 4;
        EXPECT_EQ(p[0], c.blue);
        EXPECT_EQ(p[1], c.green);
        EXPECT_EQ(p[2], c.red);
        EXPECT_EQ(p[3], c.a);
    }
}

// A YCC-coded four-channel picture holds the YCC of its colour: the colour comes
// back as coded, premultiplied like the others.
TEST(SkinImageLayout, YccCodedFourChannelPicturesGiveTheirColour)
{
    SkinImage image;
    ASSERT_TRUE(image.LoadJpegBytes(EncodeJpeg(
        8, 8, 4,
        [](int, int, JSAMPLE* out) {
            // libjpeg codes 255 - these as the colour: (200, 100, 50).
            out[0] = 55;
            out[1] = 155;
            out[2] = 205;
            out[3] = 255;
        },
        true)));
    ASSERT_EQ(image.Channels(), 4);
    // Premultiplying by 255 / 256 takes (200, 100, 50) to (199, 99, 49); the tolerance covers the
    // rounding of the YCC transform.
    EXPECT_TRUE(Near(image.PixelAt(4, 4), Rgb(199, 99, 49), 2));
    EXPECT_EQ(image.Pixels()[4 * image.Stride() + 4 * 4 + 3], 255);
}

TEST(SkinImageLayout, OtherChannelCountsAreKeptButNeverDrawn)
{
    SkinImage image;
    ASSERT_TRUE(image.LoadJpegBytes(EncodeJpeg(6, 4, 2, [](int, int, JSAMPLE* out) {
        out[0] = 10;
        out[1] = 20;
    })));
    EXPECT_EQ(image.Channels(), 2);
    EXPECT_EQ(image.Stride(), 12);
    // The load succeeds and keeps the samples, but the picture handed to the drawing calls is
    // empty. Drawing thus leaves the surface alone, blending returns false and PixelAt answers
    // black.
    EXPECT_TRUE(image.Picture().IsEmpty());
    MemorySurface s = Filled(8, 8, Rgb(1, 2, 3));
    image.DrawWhole(s, RasterOp::Copy);
    EXPECT_FALSE(image.BlendPart(s, Rect{0, 0, 6, 4}, Rect{0, 0, 6, 4}, 255));
    EXPECT_EQ(s.PixelAt({2, 2}), Rgb(1, 2, 3));
    EXPECT_EQ(image.PixelAt(2, 2), Rgb(0, 0, 0));
}

TEST(SkinImageDrawing, DrawPartCountsSourceRowsFromTheTop)
{
    SkinImage image;
    ASSERT_TRUE(image.LoadJpegBytes(RowRamp()));
    MemorySurface s = Filled(40, 12, Rgb(255, 0, 255));
    // The destination comes first, then the source. Surface pixel (x, y) takes picture pixel (10 +
    // x, 2 + y), and right and bottom edges are exclusive.
    image.DrawPart(s, Rect{0, 0, 10, 3}, Rect{10, 2, 20, 5}, RasterOp::Copy);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(s.PixelAt({x, y}), image.PixelAt(10 + x, 2 + y)) << x << "," << y;
    EXPECT_EQ(s.PixelAt({0, 3}), Rgb(255, 0, 255));
    // Counted from the bottom, source row 2 would be row 9 of the 12. Their greys are about 40 and
    // 180, so a flipped picture would fail the loop above.
    EXPECT_NE(image.PixelAt(10, 2), image.PixelAt(10, 9));  // rows do differ

    // The whole picture, stretched to twice its height.
    MemorySurface tall = Filled(40, 24, Rgb(0, 0, 0));
    image.DrawPart(tall, Rect{0, 0, 40, 24}, Rect{0, 0, 40, 12}, RasterOp::Copy);
    // At twice the height, surface row 23 falls on picture row 11 and row 4 on row 2.
    EXPECT_EQ(tall.PixelAt({5, 23}), image.PixelAt(5, 11));
    EXPECT_EQ(tall.PixelAt({5, 4}), image.PixelAt(5, 2));
}

TEST(SkinImageDrawing, DrawAtCopiesThePartUnderTheRectangleWithEachRasterOp)
{
    SkinImage image;
    ASSERT_TRUE(image.LoadJpegBytes(RowRamp()));
    MemorySurface s = Filled(40, 12, Rgb(0x0F, 0xF0, 0x3C));
    // One rectangle serves as both source and destination. (14, 7) is its last pixel; (15, 7) and
    // (5, 3) lie just outside and keep the background.
    image.DrawAt(s, Rect{5, 4, 15, 8}, RasterOp::Copy);
    EXPECT_EQ(s.PixelAt({5, 4}), image.PixelAt(5, 4));
    EXPECT_EQ(s.PixelAt({14, 7}), image.PixelAt(14, 7));
    EXPECT_EQ(s.PixelAt({15, 7}), Rgb(0x0F, 0xF0, 0x3C));
    EXPECT_EQ(s.PixelAt({5, 3}), Rgb(0x0F, 0xF0, 0x3C));

    MemorySurface anded = Filled(40, 12, Rgb(0x0F, 0xF0, 0x3C));
    MemorySurface ored = Filled(40, 12, Rgb(0x0F, 0xF0, 0x3C));
    image.DrawWhole(anded, RasterOp::And);
    image.DrawWhole(ored, RasterOp::Or);
    // Row 9 is about grey 180, hex B4. With 0F in the red channel, And leaves 04 and Or gives BF.
    const Color p = image.PixelAt(7, 9);
    EXPECT_EQ(anded.PixelAt({7, 9}), Rgb(p.r & 0x0F, p.g & 0xF0, p.b & 0x3C));
    EXPECT_EQ(ored.PixelAt({7, 9}), Rgb(p.r | 0x0F, p.g | 0xF0, p.b | 0x3C));
}

TEST(SkinImageDrawing, BlendPartMixesAtConstantOpacity)
{
    SkinImage image;
    ASSERT_TRUE(image.LoadJpegBytes(SolidJpeg(10, 10, 255, 255, 255)));
    MemorySurface s = Filled(20, 10, Rgb(0, 0, 0));
    EXPECT_TRUE(image.BlendPart(s, Rect{0, 0, 20, 10}, Rect{0, 0, 10, 10}, 128));
    // White at 128 over black gives 255 * 128 / 255 = 128. Column 15 is covered only because the
    // 10 columns are stretched to 20.
    EXPECT_TRUE(Near(s.PixelAt({15, 5}), Rgb(128, 128, 128), 2));
    // Opacity zero still counts as a success, but the pixels keep the value of the blend before
    // it.
    EXPECT_TRUE(image.BlendPart(s, Rect{0, 0, 10, 10}, Rect{0, 0, 10, 10}, 0));
    EXPECT_TRUE(Near(s.PixelAt({5, 5}), Rgb(128, 128, 128), 2));
}

// --- AlphaImage ---

class AlphaImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The masks are named after their grey level, which becomes the alpha. All pictures are 16
        // x 16 but SMALLMASK, which is narrower, and the ramp with its mask, which are 20 x 20.
        module_ = Module({
            {"JPEG", "GREY100", GreyJpeg(16, 16, 100)},
            {"JPEG", "COLOUR", SolidJpeg(16, 16, 250, 40, 40)},
            {"JPEG", "MASK0", GreyJpeg(16, 16, 0)},
            {"JPEG", "MASK128", GreyJpeg(16, 16, 128)},
            {"JPEG", "MASK255", GreyJpeg(16, 16, 255)},
            {"JPEG", "SMALLMASK", GreyJpeg(8, 16, 255)},
            {"JPEG", "RAMP", ColumnRamp()},
            {"JPEG", "RAMPMASK", GreyJpeg(20, 20, 255)},
        });
        ASSERT_NE(module_, nullptr);
    }
    const platform::ResourceModule* M() const { return module_.get(); }

private:
    std::unique_ptr<platform::ResourceModule> module_;
};

TEST_F(AlphaImageTest, MergesColourAndMaskIntoBottomUpPremultipliedPixels)
{
    AlphaImage cut;
    ASSERT_TRUE(cut.BuildFromPair("grey100", "mask128", 255, M()));
    const platform::Bitmap& b = cut.GetBitmap();
    EXPECT_EQ(b.Order(), platform::RowOrder::BottomUp);
    EXPECT_EQ(b.BitsPerPixel(), 32);
    EXPECT_EQ(cut.Size(), (platform::Size{16, 16}));
    SkinImage colour, mask;
    ASSERT_TRUE(colour.LoadJpegResource("grey100", M()));
    ASSERT_TRUE(mask.LoadJpegResource("mask128", M()));
    const int a = mask.PixelAt(3, 5).b;
    const std::uint8_t* p = b.Row(5) + 3 * 4;
    // Here the product is divided by 255, so a mask of 255 keeps the colour whole, unlike the
    // four-channel pictures above.
    EXPECT_EQ(p[0], colour.PixelAt(3, 5).b * a / 255);  // 100 under 128 gives 50
    EXPECT_EQ(p[3], a);
    EXPECT_NEAR(p[0], 50, 1);
}

TEST_F(AlphaImageTest, MaskZeroIsTransparentAndConstantAlphaScalesTheRest)
{
    AlphaImage hidden, half;
    ASSERT_TRUE(hidden.BuildFromPair("colour", "mask0", 255, M()));
    ASSERT_TRUE(half.BuildFromPair("colour", "mask255", 128, M()));
    MemorySurface s = Filled(16, 16, Rgb(0, 0, 200));
    EXPECT_TRUE(hidden.Draw(s, Rect{0, 0, 16, 16}));
    EXPECT_EQ(s.PixelAt({8, 8}), Rgb(0, 0, 200));
    EXPECT_TRUE(half.Draw(s, Rect{0, 0, 16, 16}));
    // Red is 250 * 128 / 255 = 125 and green is 20. Blue is 20 plus the background's share, 200 *
    // 127 / 255, about 100.
    EXPECT_TRUE(Near(s.PixelAt({8, 8}), Rgb(125, 20, 120), 3));
}

TEST_F(AlphaImageTest, BadPairsLeaveNoBitmap)
{
    MessageRecorder messages;
    AlphaImage cut;
    // Both pictures load but differ in width, which fails without a message; a picture that cannot
    // be found is reported.
    EXPECT_FALSE(cut.BuildFromPair("colour", "smallmask", 255, M()));
    EXPECT_TRUE(cut.IsEmpty());
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_FALSE(cut.BuildFromPair("nosuch", "mask255", 255, M()));
    EXPECT_TRUE(cut.IsEmpty());
    EXPECT_EQ(
        messages.Messages(), std::vector<std::string>{"Error opening JPEG resource (nosuch)"});
    MemorySurface s = Filled(16, 16, Rgb(9, 9, 9));
    cut.Draw(s, Rect{0, 0, 16, 16});
    EXPECT_EQ(s.PixelAt({8, 8}), Rgb(9, 9, 9));
}

TEST_F(AlphaImageTest, SheetTilesAreCutAtTheirPlaceAndClippedToTheSheet)
{
    SkinImage sheet, mask;
    ASSERT_TRUE(sheet.LoadJpegResource("ramp", M()));
    ASSERT_TRUE(mask.LoadJpegResource("smallmask", M()));  // 8 x 16
    AlphaImage tile;
    ASSERT_TRUE(tile.BuildFromSheet(sheet, mask, 4, 2, 255));
    // The mask sets the size of the tile, and the offsets 4 and 2 pick its place on the sheet.
    // Tile pixel (5, 3) is therefore sheet pixel (9, 5).
    EXPECT_EQ(tile.Size(), (platform::Size{8, 16}));
    const std::uint8_t* p = tile.GetBitmap().Row(3) + 5 * 4;
    EXPECT_EQ(p[0], sheet.PixelAt(9, 5).b * mask.PixelAt(5, 3).b / 255);
    // Rows 18 and 19 of the sheet are its last; rows beyond it are transparent.
    EXPECT_EQ(tile.GetBitmap().AlphaAt(5, 17), mask.PixelAt(5, 17).b);
    EXPECT_EQ(tile.GetBitmap().AlphaAt(5, 18), 0);
    // Wholly outside: a transparent tile, no read outside the sheet.
    for (auto [x, y] : {std::pair{-100, 0}, std::pair{15, 0}, std::pair{0, 1000},
             std::pair{INT32_MAX, INT32_MIN}}) {
        // From x 15 tile column 7 would fall on sheet column 22, past the last one, 19. The
        // extreme pair would overflow an int if a tile column were simply added to it. The build
        // succeeds each time, with transparent pixels there.
        ASSERT_TRUE(tile.BuildFromSheet(sheet, mask, x, y, 255));
        EXPECT_EQ(tile.GetBitmap().AlphaAt(7, 15), 0) << x << "," << y;
    }
    EXPECT_FALSE(tile.BuildFromSheet(SkinImage{}, mask, 0, 0, 255));
    EXPECT_TRUE(tile.IsEmpty());
}

TEST_F(AlphaImageTest, DrawStartsPartWayInForRectanglesReachingPastZero)
{
    AlphaImage cut;
    ASSERT_TRUE(cut.BuildFromPair("ramp", "rampmask", 255, M()));
    struct Case {
        Rect rect;
        Rect dest;
        Rect source;
    };
    // In the first case 20 picture columns are spread over 40. The 10 columns left of zero are cut
    // off, which skips 10 * 20 / 40 = 5 source columns and leaves 15 for the 30 visible ones. The
    // second case does the same with rows, and the third needs no cut.
    const Case cases[] = {
        {{-10, 0, 30, 20}, {0, 0, 30, 20}, {5, 0, 20, 20}},
        {{0, -10, 20, 30}, {0, 0, 20, 30}, {0, 5, 20, 20}},
        {{3, 2, 23, 22}, {3, 2, 23, 22}, {0, 0, 20, 20}},
    };
    for (const Case& c : cases) {
        MemorySurface drawn = Filled(40, 40, Rgb(0, 0, 0));
        MemorySurface expected = Filled(40, 40, Rgb(0, 0, 0));
        EXPECT_TRUE(cut.Draw(drawn, c.rect));
        expected.Blend(c.dest, cut.GetBitmap().Ref(), c.source, 255, platform::AlphaMode::PerPixel);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(drawn.PixelAt({x, y}), expected.PixelAt({x, y})) << x << "," << y;
    }
    MemorySurface s = Filled(40, 40, Rgb(1, 1, 1));
    // Nothing is left of a rectangle whose right or bottom edge is below zero, so Draw returns
    // false and paints nothing.
    EXPECT_FALSE(cut.Draw(s, Rect{-30, 0, -1, 20}));
    EXPECT_FALSE(cut.Draw(s, Rect{0, -30, 20, -1}));
    EXPECT_EQ(s.PixelAt({0, 0}), Rgb(1, 1, 1));
}

}  // namespace
