#include <gtest/gtest.h>

#include "platform/backend/scaling.h"

namespace platform {
namespace {

TEST(Scaling, TheLargestWholeFactorLeavingAtLeast1024By768)
{
    struct Case {
        Size display;
        int factor;
        Size desktop;
    };
    const Case cases[] = {
        {{800, 600}, 1, {800, 600}},  // smaller than the minimum: as it is
        {{1024, 768}, 1, {1024, 768}},
        {{1920, 1080}, 1, {1920, 1080}},
        {{2047, 1535}, 1, {2047, 1535}},
        {{2048, 1536}, 2, {1024, 768}},
        {{2560, 1440}, 1, {2560, 1440}},  // 1440 / 2 = 720 is too short
        {{3840, 2160}, 2, {1920, 1080}},  // the height decides
        {{4096, 3072}, 4, {1024, 768}},
        {{5120, 2880}, 3, {1706, 960}},
    };
    for (const Case& c : cases) {
        int f = ScaleFactorFor(c.display);
        EXPECT_EQ(f, c.factor) << c.display.width << "x" << c.display.height;
        EXPECT_EQ(DesktopSizeFor(c.display, f), c.desktop)
            << c.display.width << "x" << c.display.height;
    }
}

TEST(Scaling, PointerPositionsMapBackToTheDesktop)
{
    EXPECT_EQ(DisplayToDesktop({301, 299}, 2), (Point{150, 149}));
    EXPECT_EQ(DisplayToDesktop({5, 8}, 3), (Point{1, 2}));
    EXPECT_EQ(DisplayToDesktop({7, 7}, 1), (Point{7, 7}));
    // Left of or above the display stays outside the desktop.
    EXPECT_EQ(DisplayToDesktop({-1, -3}, 2), (Point{-1, -2}));
    EXPECT_EQ(DisplayToDesktop({9, 9}, 0), (Point{9, 9}));
}

}  // namespace
}  // namespace platform
