#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/backend/scaling.h"

namespace platform {
namespace {

TEST(Scaling, TheLargestFactorLeavingAtLeast1024By768)
{
    struct Case {
        Size display;
        int percent;
        Size desktop;
    };
    const Case cases[] = {
        {{800, 600}, 100, {800, 600}},  // smaller than the minimum: as it is
        {{1024, 768}, 100, {1024, 768}}, {{1280, 800}, 104, {1230, 769}},
        {{1920, 1080}, 140, {1371, 771}},  // the height decides
        {{2048, 1536}, 200, {1024, 768}}, {{2560, 1440}, 187, {1368, 770}},
        {{3840, 2160}, 281, {1366, 768}}, {{5120, 2880}, 375, {1365, 768}},
        {{16000, 12000}, 800, {2000, 1500}},  // no larger than 8
    };
    for (const Case& c : cases) {
        const int p = ScalePercentFor(c.display);
        EXPECT_EQ(p, c.percent) << c.display.width << "x" << c.display.height;
        EXPECT_EQ(DesktopSizeFor(c.display, p), c.desktop)
            << c.display.width << "x" << c.display.height;
        EXPECT_EQ(HeldScalePercent(c.display, 0), c.percent);
    }
}

TEST(Scaling, AFactorAskedForIsHeldToWhatLeavesTheFace)
{
    EXPECT_EQ(HeldScalePercent({1920, 1080}, 135), 135);
    EXPECT_EQ(HeldScalePercent({1920, 1080}, 100), 100);
    EXPECT_EQ(HeldScalePercent({1920, 1080}, 200), 180);  // 1080 / 600
    EXPECT_EQ(HeldScalePercent({2560, 1440}, 200), 200);
    EXPECT_EQ(HeldScalePercent({1024, 768}, 150), 128);
    EXPECT_EQ(HeldScalePercent({640, 480}, 150), 100);  // never below 1
    EXPECT_EQ(DesktopSizeFor({1920, 1080}, 135), (Size{1422, 800}));
    EXPECT_EQ(DesktopSizeFor({2560, 1440}, 200), (Size{1280, 720}));
}

TEST(Scaling, ScaleTextsReadAndWrite)
{
    struct Case {
        const char* text;
        bool valid;
        int percent;
    };
    const Case cases[] = {
        {"1", true, 100},
        {"1.35", true, 135},
        {"2.0", true, 200},
        {"1.5", true, 150},
        {"8", true, 800},
        {"0.5", false, 0},
        {"9", false, 0},
        {"8.01", false, 0},
        {"1.355", false, 0},
        {"1.", false, 0},
        {".5", false, 0},
        {"1,5", false, 0},
        {"x", false, 0},
        {"", false, 0},
        {"-1", false, 0},
        {"99999999999", false, 0},
    };
    for (const Case& c : cases) {
        int percent = -1;
        EXPECT_EQ(ParseScale(c.text, percent), c.valid) << c.text;
        if (c.valid)
            EXPECT_EQ(percent, c.percent) << c.text;
        else
            EXPECT_EQ(percent, -1) << c.text;
    }
    EXPECT_EQ(ScaleText(135), "1.35");
    EXPECT_EQ(ScaleText(150), "1.5");
    EXPECT_EQ(ScaleText(200), "2");
    EXPECT_EQ(ScaleText(105), "1.05");
}

TEST(Scaling, PointerPositionsMapBackToTheDesktop)
{
    // Whole factors as before: each display pixel lies in one desktop pixel.
    EXPECT_EQ(DisplayToDesktop({301, 299}, 200), (Point{150, 149}));
    EXPECT_EQ(DisplayToDesktop({5, 8}, 300), (Point{1, 2}));
    EXPECT_EQ(DisplayToDesktop({7, 7}, 100), (Point{7, 7}));
    // Left of or above the display stays outside the desktop.
    EXPECT_EQ(DisplayToDesktop({-1, -3}, 200), (Point{-1, -2}));
    EXPECT_EQ(DisplayToDesktop({9, 9}, 0), (Point{9, 9}));
    // At 1.35 the desktop pixel under the display pixel's centre: desktop 0 covers
    // display [0, 1.35), desktop 1 [1.35, 2.7), desktop 2 [2.7, 4.05).
    EXPECT_EQ(DisplayToDesktop({0, 1}, 135), (Point{0, 1}));
    EXPECT_EQ(DisplayToDesktop({2, 3}, 135), (Point{1, 2}));
    EXPECT_EQ(DisplayToDesktop({4, 1919}, 135), (Point{3, 1421}));
    // The display pixels that show a desktop area.
    EXPECT_EQ(DesktopToDisplay({1, 1, 2, 3}, 135), (Rect{1, 1, 3, 5}));
    EXPECT_EQ(DesktopToDisplay({10, 20, 30, 40}, 200), (Rect{20, 40, 60, 80}));
    EXPECT_EQ(DesktopToDisplay({10, 20, 30, 40}, 100), (Rect{10, 20, 30, 40}));
    EXPECT_TRUE(DesktopToDisplay({}, 135).IsEmpty());
}

// A desktop whose every pixel has its own colour, drawn on a display.
struct Drawn {
    Bitmap desktop;
    Bitmap display;
};

Drawn Draw(Size displaySize, int percent)
{
    Drawn d;
    const Size size = DesktopSizeFor(displaySize, percent);
    d.desktop.Allocate(size.width, size.height, 32);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            d.desktop.SetPixel(x, y,
                Rgb(static_cast<std::uint8_t>(x % 32 * 8), static_cast<std::uint8_t>(y * 13),
                    static_cast<std::uint8_t>(x + y)));
    d.display.Allocate(displaySize.width, displaySize.height, 32);
    DisplayScaler scaler(displaySize, size, percent);
    scaler.Draw(d.desktop, {0, 0, displaySize.width, displaySize.height}, d.display.Row(0),
        d.display.Stride());
    return d;
}

TEST(DisplayScaler, AtOneTheDisplayIsTheDesktopByteForByte)
{
    const Drawn d = Draw({300, 200}, 100);
    for (int y = 0; y < 200; ++y)
        EXPECT_EQ(std::memcmp(d.display.Row(y), d.desktop.Row(y), 300 * 4), 0) << "row " << y;
}

TEST(DisplayScaler, AtAWholeFactorEachDesktopPixelFillsItsSquare)
{
    const Drawn d = Draw({300, 200}, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(d.display.PixelAt(x, y), d.desktop.PixelAt(x / 2, y / 2)) << x << "," << y;
}

// At 1.35 a display pixel that lies inside one desktop pixel shows it; one across a
// border shows a mix of the two, and the pointer there lands on the one it shows most.
TEST(DisplayScaler, AtAFractionalFactorBordersMixAndThePointerLandsOnTheLargerShare)
{
    const int p = 135;
    const Drawn d = Draw({270, 135}, p);
    ASSERT_EQ(d.desktop.GetSize(), (Size{200, 100}));
    int inside = 0, across = 0;
    for (int x = 0; x < 270; ++x) {
        const int first = x * 100 / p;
        const bool whole = (first + 1) * p >= (x + 1) * 100;
        const Color shown = d.display.PixelAt(x, 0);
        const Point landed = DisplayToDesktop({x, 0}, p);
        if (whole) {
            ++inside;
            EXPECT_EQ(shown, d.desktop.PixelAt(first, 0)) << x;
            EXPECT_EQ(landed.x, first) << x;
            continue;
        }
        ++across;
        // The red channel runs 8 a pixel (and wraps): the mix lies between the neighbours'.
        const int a = d.desktop.PixelAt(first, 0).r, b = d.desktop.PixelAt(first + 1, 0).r;
        EXPECT_GE(shown.r, std::min(a, b)) << x;
        EXPECT_LE(shown.r, std::max(a, b)) << x;
        const double share = ((first + 1) * p - 100.0 * x) / 100.0;  // of the first
        EXPECT_EQ(landed.x, share > 0.5 ? first : first + 1) << x;
        // Each by the share of the display pixel it covers.
        EXPECT_NEAR(shown.r, share * a + (1 - share) * b, 1.0) << x;
    }
    EXPECT_GT(inside, 60);
    EXPECT_GT(across, 150);
    // Down the rows the same: the last display row shows the last desktop row.
    EXPECT_EQ(d.display.PixelAt(0, 134), d.desktop.PixelAt(0, 99));
}

// Drawing one area leaves the display pixels outside it as they were, and gives
// inside it what drawing the whole display gives.
TEST(DisplayScaler, AnAreaDrawsAsTheWholeDisplayDoes)
{
    const Drawn whole = Draw({270, 135}, 135);
    Bitmap part(270, 135, 32);
    DisplayScaler scaler({270, 135}, {200, 100}, 135);
    const Rect area = DesktopToDisplay({17, 9, 61, 40}, 135);
    scaler.Draw(whole.desktop, area, part.Row(area.top) + area.left * 4, part.Stride());
    for (int y = 0; y < 135; ++y)
        for (int x = 0; x < 270; ++x) {
            const Color expected = area.Contains({x, y}) ? whole.display.PixelAt(x, y) : Color{};
            ASSERT_EQ(part.PixelAt(x, y), expected) << x << "," << y;
        }
}

}  // namespace
}  // namespace platform
