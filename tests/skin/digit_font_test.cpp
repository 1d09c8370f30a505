/*
 * Checks the picture font that writes clock times and moves: the characters and cell offsets read
 * from a script, the width of a text, and the pixels that drawing changes. Most drawing checks
 * compare a drawn surface with a second one that started out identical, so they need no knowledge
 * of the glyphs' colours. One group uses the shipped script, loaded afresh for each test, and
 * another feeds in short scripts as text to reach bad lines and offsets. The last test draws the
 * font, a blended button and a cut-out over the main face and saves the result as a picture.
 */
#include "skin/digit_font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gfx/image_io.h"
#include "platform/gfx/surface.h"
#include "skin/alpha_image.h"
#include "tests/skin/skin_fixture.h"

namespace {

using platform::MemorySurface;
using platform::Rect;
using platform::Rgb;

// Each call returns a new surface filled with the same colour, so a fresh one serves as the blank
// to compare a drawn one with.
MemorySurface Face(int w = 120, int h = 20)
{
    MemorySurface s(w, h, 32);
    s.Fill(Rect{0, 0, w, h}, Rgb(30, 60, 90));
    return s;
}

bool SamePixels(const MemorySurface& a, const MemorySurface& b)
{
    // Only the size of a is walked, so b must be at least as large.
    const platform::Size size = a.GetSize();
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            if (a.PixelAt({x, y}) != b.PixelAt({x, y}))
                return false;
    return true;
}

// The columns that Draw changed, as [first, last + 1).
std::pair<int, int> DrawnColumns(const MemorySurface& drawn, const MemorySurface& blank)
{
    // Columns are visited from left to right, so last is simply overwritten: changes in columns 5
    // and 7 give {5, 8}. With no change the result is {-1, 0}, which is why the caller skips texts
    // of width 0.
    int first = -1, last = -1;
    const platform::Size size = drawn.GetSize();
    for (int x = 0; x < size.width; ++x)
        for (int y = 0; y < size.height; ++y)
            if (drawn.PixelAt({x, y}) != blank.PixelAt({x, y})) {
                if (first < 0)
                    first = x;
                last = x;
            }
    return {first, last + 1};
}

class ShippedDigits : public ::testing::Test {
protected:
    void SetUp() override
    {
        font_.Load("digits");
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on with
        // a font that failed to load.
        ASSERT_TRUE(messages_.Messages().empty());
    }
    MemorySurface Drawn(const char* text, int x = 0)
    {
        MemorySurface s = Face();
        font_.Draw(x, 2, text, s);
        return s;
    }

    skin_testing::MessageRecorder messages_;
    DigitFont font_;
};

TEST_F(ShippedDigits, ScriptGivesCharactersOffsetsAndHeight)
{
    EXPECT_EQ(font_.Characters(), "ABCDEFGH1234567890-:O");
    // One offset more than there are characters: the closing 186 is the picture's width and ends
    // the last cell. The cell of character i runs from offset i to offset i + 1.
    const std::vector<std::uint16_t> offsets{0, 10, 19, 29, 39, 48, 55, 66, 76, 84, 93, 102, 111,
        120, 129, 138, 147, 156, 165, 172, 176, 186};
    EXPECT_EQ(font_.Offsets(), offsets);
    EXPECT_EQ(font_.Height(), 12);
}

TEST_F(ShippedDigits, ClockTextsHaveTheirWidths)
{
    struct Case {
        const char* text;
        int width;
    };
    // A character is one pixel narrower than its cell: A is 10 - 0 - 1 = 9 and the colon 176 - 172
    // - 1 = 3. So "01:02:03" is 8+7+3+8+8+3+8+8 = 53, and "1 x 1" is 7 + 7, as the spaces and the
    // x count for nothing.
    const Case cases[] = {{"01:02:03", 53}, {"00:00:00", 54}, {"100:00:00", 61}, {"e2-e4", 38},
        {"A", 9}, {"F", 6}, {"G", 10}, {":", 3}, {"-", 6}, {"O", 9}, {"1 x 1", 14}, {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(font_.Width(c.text), c.width) << c.text;
    // Drawn, every glyph lands inside its width: 100:00:00 prints whole.
    MemorySurface blank = Face();
    for (const Case& c : cases) {
        if (c.width == 0)
            continue;
        const auto [first, end] = DrawnColumns(Drawn(c.text, 5), blank);
        EXPECT_GE(first, 5) << c.text;
        EXPECT_LE(end, 5 + c.width) << c.text;
        EXPECT_GE(end, 5 + c.width - 3) << c.text;  // the last glyph reaches its cell's end
    }
}

TEST_F(ShippedDigits, LowerCaseDrawsAsCapitalsAndUnknownCharactersTakeNoRoom)
{
    EXPECT_TRUE(SamePixels(Drawn("e2-e4"), Drawn("E2-E4")));
    EXPECT_TRUE(SamePixels(Drawn("1 x 2"), Drawn("12")));
    EXPECT_TRUE(SamePixels(Drawn(" "), Face()));
    EXPECT_FALSE(SamePixels(Drawn("O"), Drawn("0")));  // different cells
}

TEST(DigitScripts, TrailingLineEndsAndBadLinesChangeNothingElse)
{
    // The first line names the two pictures, and each later line gives a character and its offset.
    // The last line has no line end here, so that ending can be tested both ways.
    const std::string base = "digits digits_\r\nA 0\r\nB 10\r\n: 172";
    DigitFont plain, ended, broken, cut;
    plain.LoadText(base);
    ended.LoadText(base + "\r\n");
    EXPECT_EQ(plain.Characters(), "AB:");
    EXPECT_EQ(ended.Characters(), plain.Characters());
    EXPECT_EQ(ended.Offsets(), plain.Offsets());
    // A number field of letters drops its line only; a line cut short is dropped.
    broken.LoadText("digits digits_\r\nA x\r\nB 10\r\n:");
    EXPECT_EQ(broken.Characters(), "B");
    cut.LoadText("digits digits_\r\nA 0\r\nB");
    EXPECT_EQ(cut.Characters(), "A");
}

TEST(DigitScripts, OffsetsPastThePictureAreCutToIt)
{
    DigitFont font;
    font.LoadText("digits digits_\r\nA 0\r\nB 500\r\nC 70000\r\nD -4\r\n");
    // Offsets are cut to 0 through 186. The -4 has to be cut before it is stored in 16 bits, where
    // it would turn into 65532 and end up as 186 instead of 0.
    EXPECT_EQ(font.Offsets(), (std::vector<std::uint16_t>{0, 186, 186, 0, 186}));
    EXPECT_EQ(font.Width("A"), 185);
    // B's cell is empty and C's runs backwards, from 186 to 0; both must count as 0 and not take
    // width away.
    EXPECT_EQ(font.Width("BC"), 0);
    EXPECT_EQ(font.Width("D"), 185);
    // A and D take 185 columns each, 370 in all, so the surface is wider than the usual 120.
    MemorySurface s = Face(400, 20);
    font.Draw(0, 0, "ABCD", s);  // reads nothing outside the pictures
}

TEST(DigitScripts, AMissingScriptIsReportedAndDrawsNothing)
{
    // The recorder has to exist before Load, or the message would not be caught.
    skin_testing::MessageRecorder messages;
    DigitFont font;
    font.Load("nofont");
    EXPECT_EQ(messages.Messages(), std::vector<std::string>{"can't find resources: nofont"});
    EXPECT_TRUE(font.Characters().empty());
    MemorySurface s = Face();
    font.Draw(0, 0, "01:02:03", s);
    EXPECT_TRUE(SamePixels(s, Face()));
    EXPECT_EQ(font.Width("01:02:03"), 0);
}

}  // namespace

namespace {

// The main face with both clock texts, a half-lit button and a cut-out picture drawn
// over it, written as a PNG for a person to look at next to the pictures.
TEST(SkinRender, FaceWithClocksGlowAndCutOut)
{
    skin_testing::MessageRecorder messages;
    SkinImage face, lit, normal, glyphs, mask;
    ASSERT_TRUE(face.LoadJpegResource("face2d"));
    ASSERT_TRUE(lit.LoadJpegResource("new_game"));
    ASSERT_TRUE(normal.LoadJpegResource("new_game_"));
    ASSERT_TRUE(mask.LoadJpegResource("digits_"));
    DigitFont font;
    font.Load("digits");
    MemorySurface s(800, 600, 32);
    face.DrawWhole(s, platform::RasterOp::Copy);
    font.Draw(56, 400, "01:02:03", s);
    font.Draw(56, 439, "100:00:00", s);
    font.Draw(670, 260, "e2-e4 x 0O", s);
    // The button at 701, 146 with its lit look at half strength over the normal one.
    const Rect button = Rect::FromSize({701, 146}, normal.GetSize());
    // The normal look goes down first because BlendPart mixes the lit one into what is already
    // there; 128 of 255 is about half.
    normal.DrawPart(
        s, button, Rect{0, 0, normal.Width(), normal.Height()}, platform::RasterOp::Copy);
    lit.BlendPart(s, button, Rect{0, 0, lit.Width(), lit.Height()}, 128);
    // The digit mask cut out of the face's top left corner, twice its size, at 200, 560.
    AlphaImage cut;
    ASSERT_TRUE(cut.BuildFromSheet(face, mask, 0, 0, 255));
    // Black underneath makes the cut-out's shape stand out. The area is 372 by 24, twice the
    // mask's 186 by 12.
    s.Fill(Rect{200, 560, 572, 584}, Rgb(0, 0, 0));
    cut.Draw(s, Rect{200, 560, 572, 584});
    EXPECT_TRUE(messages.Messages().empty());
    // The clock texts change the face only inside their widths.
    MemorySurface plain(800, 600, 32);
    face.DrawWhole(plain, platform::RasterOp::Copy);
    // "01:02:03" is 53 wide from x 56, so 109 is the first column after it and 55 the last before
    // it. Row 405 runs through the glyphs, which fill rows 400 to 411.
    EXPECT_EQ(s.PixelAt({56 + 53, 405}), plain.PixelAt({56 + 53, 405}));
    EXPECT_EQ(s.PixelAt({55, 405}), plain.PixelAt({55, 405}));
    const std::string folder = std::string(PALLOMAR_BINARY_DIR) + "/skin_renders";
    // The folder has to exist before the picture is saved; one left from an earlier run does no
    // harm.
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(platform::SavePng(s.GetBitmap(), folder + "/face_clocks.png"));
}

}  // namespace
