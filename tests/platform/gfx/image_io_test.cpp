/*
 * Checks reading BMP and PNG pictures into a Bitmap, from bytes, from a file and from a resource
 * container. The BMP tests build their input in memory, so a damaged variant is a good file with a
 * few bytes changed or cut off. The pixel bytes carry their own column and stored row, which lets
 * an assertion tell a flipped or shifted picture from a correct one. The PNG test writes a file
 * first and then reads it back both by path and as bytes. Failed BMP reads must leave the output
 * bitmap empty.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/image_io.h"
#include "platform/resources/bitmap_resource.h"
#include "platform/resources/resource_container.h"
#include "platform/resources/resource_module.h"

namespace platform {
namespace {

// Stores v lowest byte first, the order BMP headers use: 54 becomes 36 00 00 00 in hex. The four
// bytes starting at the given position must already exist in b.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A complete .bmp file of w x h pixels; the first byte of every pixel is its column,
// the second its row as stored in the file.
std::vector<std::uint8_t> BmpFile(int w, int h, int bits)
{
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits take 9 bytes and occupy 12.
    int stride = (w * bits / 8 + 3) & ~3;
    // A negative height marks a top-down file, so the signed value goes into the header while its
    // absolute value sizes the pixel data.
    int rows = h < 0 ? -h : h;
    std::vector<std::uint8_t> b(54 + static_cast<std::size_t>(stride) * rows);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<std::uint32_t>(w));
    Put32(b, 22, static_cast<std::uint32_t>(h));
    b[26] = 1;
    b[28] = static_cast<std::uint8_t>(bits);
    for (int y = 0; y < rows && bits >= 24; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &b[54 + static_cast<std::size_t>(y) * stride + x * (bits / 8)];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 0xAA;
        }
    return b;
}

TEST(Bmp, ReadsBothRowOrdersAndBitCounts)
{
    Bitmap up;
    ASSERT_TRUE(DecodeBmp(BmpFile(3, 2, 24), up));
    EXPECT_EQ(up.Order(), RowOrder::BottomUp);
    EXPECT_EQ(up.BitsPerPixel(), 24);
    // File row 0 is the bottom line.
    EXPECT_EQ(up.PixelAt(2, 1), Rgb(0xAA, 0, 2));
    EXPECT_EQ(up.PixelAt(2, 0), Rgb(0xAA, 1, 2));

    Bitmap down;
    ASSERT_TRUE(DecodeBmp(BmpFile(2, -2, 32), down));
    EXPECT_EQ(down.Order(), RowOrder::TopDown);
    EXPECT_EQ(down.PixelAt(1, 0), Rgb(0xAA, 0, 1));
}

TEST(Bmp, RejectsDamagedFilesWithAReason)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    auto sig = BmpFile(2, 2, 24);
    sig[0] = 'X';
    cases.push_back({"signature", sig});
    auto cut = BmpFile(4, 4, 24);
    cut.resize(cut.size() - 1);
    cases.push_back({"cut short", cut});
    cases.push_back({"8-bit", BmpFile(4, 4, 8)});
    auto offset = BmpFile(2, 2, 24);
    // The 2 x 2 picture needs 16 pixel bytes, and 0xFFFFFFF0 + 16 wraps to 0 in 32 bits, so a
    // bounds check done in that width would accept this offset.
    Put32(offset, 10, 0xFFFFFFF0u);
    cases.push_back({"pixel offset past the end", offset});
    auto huge = BmpFile(2, 2, 24);
    Put32(huge, 18, 0x7FFFFFFF);
    cases.push_back({"absurd width", huge});
    auto noPixels = BmpFile(2, 2, 24);
    Put32(noPixels, 22, 0);
    cases.push_back({"height 0", noPixels});
    for (const Case& c : cases) {
        Bitmap out;
        std::string error;
        EXPECT_FALSE(DecodeBmp(c.file, out, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_TRUE(out.IsEmpty()) << c.name;
    }
}

TEST(Bmp, BitmapResourcesLoadByIdAndFailWithAReason)
{
    std::vector<std::uint8_t> thumb = BmpFile(7, 4, 24);
    // 60 bytes keep the 54-byte header and 6 of the 96 pixel bytes, so the entry exists but cannot
    // be decoded.
    std::vector<std::uint8_t> cut(thumb.begin(), thumb.begin() + 60);
    // The two type names differ in case, yet 145 must load and 146 must be reported as unreadable
    // rather than not found, so the lookup has to ignore case.
    auto library = ResourceModule::FromBytes(
        BuildResourceContainer({{"bitmap", "", 145, thumb}, {"BITMAP", "", 146, cut}}),
        "skin/test.dll");
    ASSERT_NE(library, nullptr);
    Bitmap out;
    ASSERT_TRUE(LoadBitmapResource(145, out, library.get()));
    EXPECT_EQ(out.Width(), 7);
    EXPECT_EQ(out.Height(), 4);
    EXPECT_EQ(out.PixelAt(6, 3).b, 6);  // the file's bytes, its rows bottom-up

    struct Case {
        std::uint32_t id;
        const char* says;
    };
    for (Case c : {Case{146, "cannot be read"}, Case{147, "not found"}}) {
        EXPECT_FALSE(LoadBitmapResource(c.id, out, library.get())) << c.id;
        // On the first round out still holds the 7 x 4 picture, so this shows that a failed load
        // clears it.
        EXPECT_TRUE(out.IsEmpty()) << c.id;
        EXPECT_NE(LastErrorText().find("#" + std::to_string(c.id)), std::string::npos)
            << LastErrorText();
        EXPECT_NE(LastErrorText().find(c.says), std::string::npos) << LastErrorText();
        EXPECT_NE(LastErrorText().find("skin/test.dll"), std::string::npos) << LastErrorText();
    }
}

TEST(Png, ScreenshotsRoundTrip)
{
    Bitmap b(5, 3, 32);
    b.SetPixel(4, 2, Rgb(12, 34, 56));
    b.SetPixel(0, 0, Rgb(255, 0, 128));
    auto path = (std::filesystem::temp_directory_path() / "pallomar_png_test.png").string();
    ASSERT_TRUE(SavePng(b, path));
    Bitmap back;
    ASSERT_TRUE(LoadPng(path, back));
    EXPECT_EQ(back.GetSize(), (Size{5, 3}));
    EXPECT_EQ(back.PixelAt(4, 2), Rgb(12, 34, 56));
    EXPECT_EQ(back.PixelAt(0, 0), Rgb(255, 0, 128));

    // The same file's bytes decode alike; cut short or empty, they do not.
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    Bitmap fromBytes;
    ASSERT_TRUE(DecodePng(bytes, fromBytes));
    EXPECT_EQ(fromBytes.GetSize(), (Size{5, 3}));
    EXPECT_EQ(fromBytes.PixelAt(4, 2), Rgb(12, 34, 56));
    // fromBytes holds the decoded picture at this point, so the failure has to empty it.
    EXPECT_FALSE(DecodePng(std::span(bytes).first(bytes.size() / 2), fromBytes));
    EXPECT_TRUE(fromBytes.IsEmpty());
    EXPECT_FALSE(DecodePng({}, fromBytes));

    std::filesystem::remove(path);
    EXPECT_FALSE(LoadPng(path, back));
    // The same path could be written above, so the refusal comes from the empty bitmap.
    EXPECT_FALSE(SavePng(Bitmap(), path));
}

}  // namespace
}  // namespace platform
