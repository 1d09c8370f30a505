#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include <unistd.h>

#include "platform/backend/desktop.h"
#include "platform/backend/offscreen.h"
#include "platform/backend/startup_services.h"
#include "platform/clock/clock.h"
#include "platform/window/window.h"

namespace platform {
namespace {

// Environment variables for the length of one test.
class Environment {
public:
    Environment(const char* name, const char* value)
        : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old, had_ = true;
        setenv(name, value, 1);
    }
    ~Environment()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(Offscreen, TheEnvironmentPicksTheBackendAndTheDesktopSize)
{
    struct Case {
        const char* size;
        Rect desktop;
    };
    const Case cases[] = {
        {"800x600", {0, 0, 800, 600}}, {"junk", {0, 0, 1024, 768}}, {"0x0", {0, 0, 1024, 768}}};
    Environment backend("PALLOMAR_BACKEND", "offscreen");
    for (const Case& c : cases) {
        Environment size("PALLOMAR_DESKTOP_SIZE", c.size);
        ASSERT_TRUE(StartPlatform());
        EXPECT_EQ(CurrentBackend(), BackendKind::Offscreen);
        EXPECT_EQ(DesktopRect(), c.desktop) << c.size;
        EXPECT_EQ(DisplayScalePercent(), 100);
        StopPlatform();
    }
    StopPlatform();  // twice is harmless
}

TEST(Offscreen, TheVirtualClockDrivesTheWallClockAndTicksUntilThePlatformStops)
{
    ASSERT_TRUE(StartPlatform(BackendKind::Offscreen));
    EXPECT_TRUE(IsVirtualClock());
    std::int64_t wall = WallClockSeconds();
    std::tm local = LocalTime(wall);
    EXPECT_GE(local.tm_year, 125);
    std::uint32_t ticks = TickCount();
    offscreen::Advance(2500);
    EXPECT_EQ(WallClockSeconds(), wall + 2);
    EXPECT_EQ(TickCount() - ticks, 2500u);
    StopPlatform();
    EXPECT_FALSE(IsVirtualClock());
    EXPECT_LE(std::abs(WallClockSeconds() - static_cast<std::int64_t>(std::time(nullptr))), 1);
}

TEST(Offscreen, AnIdleHandlerFeedsAWaitingLoop)
{
    ASSERT_TRUE(StartPlatform(BackendKind::Offscreen));
    Window w;
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}, style::Visible));
    int calls = 0;
    offscreen::SetIdleHandler([&] {
        ++calls;
        PostQuit(5);
        return true;
    });
    EXPECT_EQ(RunLoop(), 5);
    EXPECT_EQ(calls, 1);
    StopPlatform();
}

// A picture of w x h with one marked pixel, to tell icons apart.
Bitmap Picture(int w, int h, Color mark)
{
    Bitmap b(w, h, 24);
    b.SetPixel(w - 1, 0, mark);
    return b;
}

// The program's main window on the desktop is the first window without owner that shows:
// its text and icon are the program's, and the desktop's close goes to it. A hidden
// helper made before it, a window owned by it and windows after it change none of that
// until the main window is gone.
TEST(Offscreen, TheMainWindowHasTheProgramsTitleIconAndClose)
{
    ASSERT_TRUE(StartPlatform(BackendKind::Offscreen));
    EXPECT_EQ(offscreen::Title(), "");
    EXPECT_TRUE(offscreen::Icon().IsEmpty());
    Window helper;
    ASSERT_TRUE(helper.Create(nullptr, {0, 0, 1, 1}, 0, 0, "helper"));
    helper.SetIcon(Picture(4, 4, Rgb(9, 9, 9)));
    EXPECT_EQ(offscreen::Title(), "");

    Window main;
    ASSERT_TRUE(main.Create(nullptr, {0, 0, 200, 100}, 0, 0, "Chess"));
    const Bitmap icon = Picture(16, 8, Rgb(250, 1, 2));
    main.SetIcon(icon);  // before it shows: kept for then
    EXPECT_EQ(offscreen::Title(), "");
    main.Show(true);
    EXPECT_EQ(offscreen::Title(), "Chess");
    ASSERT_EQ(offscreen::Icon().GetSize(), (Size{16, 8}));
    EXPECT_EQ(offscreen::Icon().PixelAt(15, 0), Rgb(250, 1, 2));

    Window owned, later;
    ASSERT_TRUE(owned.Create(&main, {10, 10, 50, 50}, style::Visible, 0, "Owned"));
    ASSERT_TRUE(later.Create(nullptr, {10, 10, 50, 50}, style::Visible, 0, "Later"));
    owned.SetIcon(Picture(2, 2, Rgb(1, 1, 1)));
    helper.SetText("helper 2");
    EXPECT_EQ(offscreen::Title(), "Chess");
    EXPECT_EQ(offscreen::Icon().GetSize(), (Size{16, 8}));

    main.SetText("Шахматы");
    main.SetIcon(Bitmap());  // nothing to show: the desktop keeps the last one
    EXPECT_EQ(offscreen::Title(), "Шахматы");
    EXPECT_EQ(offscreen::Icon().GetSize(), (Size{16, 8}));

    // The desktop's close is the main window's, not the helper's; gone, the next window
    // without owner to show takes over.
    offscreen::CloseRequest();
    ProcessPending();
    EXPECT_FALSE(main.Exists());
    EXPECT_TRUE(helper.Exists());
    later.Show(false);
    later.SetIcon(Picture(3, 3, Rgb(0, 200, 0)));
    later.Show(true);
    EXPECT_EQ(offscreen::Title(), "Later");
    EXPECT_EQ(offscreen::Icon().PixelAt(2, 0), Rgb(0, 200, 0));
    StopPlatform();
    EXPECT_EQ(offscreen::Title(), "");
}

// With no display at all the real desktop does not start on one of SDL's own that
// shows nothing: the game would run where nobody sees it.
TEST(StartupServices, NoDisplayMeansNoRealDesktop)
{
    if (access("/dev/dri", F_OK) == 0)
        GTEST_SKIP() << "this machine has a console display SDL may open";
    std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    std::string wayland = getenv("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    const bool started = StartPlatform(BackendKind::Sdl);
    if (started)
        StopPlatform();
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty())
        setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    EXPECT_FALSE(started);
}

// SDL's dummy display stands for a real one: its mode is 1024 x 768 at 24 bits a
// pixel, and the settings say so instead of a fixed 32.
TEST(StartupServices, DisplaySettingsReportTheDisplaysOwnFormat)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const bool started = StartPlatform(BackendKind::Sdl);
    unsetenv("SDL_VIDEODRIVER");
    if (!started)
        GTEST_SKIP() << "SDL's dummy display is not available";
    DisplaySettings settings;
    ASSERT_TRUE(ReadDisplaySettings(settings));
    EXPECT_FALSE(settings.fixedFormat);
    EXPECT_EQ(settings.bitsPerPixel, 24);
    EXPECT_EQ(settings.width, 1024);
    EXPECT_EQ(settings.height, 768);
    StopPlatform();

    ASSERT_TRUE(StartPlatform(BackendKind::Offscreen));
    ASSERT_TRUE(ReadDisplaySettings(settings));
    EXPECT_TRUE(settings.fixedFormat);
    EXPECT_EQ(settings.bitsPerPixel, 32);
    EXPECT_EQ(settings.width, DesktopRect().Width());
    StopPlatform();
}

TEST(StartupServices, SucceedWithoutDoingAnything)
{
    DisplaySettings settings;
    EXPECT_TRUE(ReadDisplaySettings(settings));
    EXPECT_GT(settings.width, 0);
    EXPECT_TRUE(RestoreDisplaySettings());
    EXPECT_TRUE(StartSockets());
    StopSockets();
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(OffscreenDeathTest, ALoopThatCouldNeverWakeStopsWithAMessageInsteadOfHanging)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            StartPlatform(BackendKind::Offscreen);
            Message m;
            NextMessage(m);
        },
        "no input, timer or message can come");
}

}  // namespace
}  // namespace platform
