#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/backend/backends.h"
#include "platform/gfx/image_io.h"
#include "tests/platform/virtual_display.h"

#ifdef PALLOMAR_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool WaitForFile(const fs::path& p, std::chrono::milliseconds timeout)
{
    auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        if (fs::exists(p))
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

struct Display {
    const char* screen;
    int scale;
};

class SdlSmoke : public ::testing::TestWithParam<Display> { };

// The square lies at desktop (100, 100)-(200, 200). A 1024 x 768 display shows the desktop
// as it is; a 2048 x 1536 display shows it at twice the size. The click lands at desktop
// (150, 150) either way, and the screen shows the square's pixels at the scaled place.
TEST_P(SdlSmoke, AClickOnTheRealDesktopReachesTheWindowAndShowsOnTheScreen)
{
    const Display& d = GetParam();
    std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed; the SDL smoke test needs it";
    std::string xdotool = FindProgram("xdotool");
    ASSERT_FALSE(xdotool.empty()) << "xdotool is missing (tools/setup.sh installs it)";

    fs::path out = fs::temp_directory_path() /
        ("pallomar_sdl_smoke_" + std::to_string(getpid()) + "_" + std::to_string(d.scale));
    fs::remove_all(out);
    fs::create_directories(out);
    VirtualDisplay display;
    ASSERT_TRUE(display.Start(xvfb, d.screen, out)) << "Xvfb did not start";

    const int s = d.scale;
    const Color grey = Rgb(60, 60, 60), blue = Rgb(0, 0, 255), red = Rgb(255, 0, 0);

    // The system's D-Bus library keeps a little memory to the end; a sanitizer build
    // would report it as the program's own leak.
    std::vector<std::string> env = {"DISPLAY=" + display.Name(), "PALLOMAR_BACKEND=sdl",
        "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
    pid_t app = Spawn({SDL_SMOKE_APP, out.string()}, env);
    ASSERT_GT(app, 0);
    bool ready = WaitForFile(out / "ready", WindowWait);
    Bitmap before;
    Bitmap after;
    if (ready) {
        EXPECT_TRUE(display.ReadScreen(before));
        // The main window's text is what the desktop shows as the program's title.
        pid_t search =
            Spawn({xdotool, "search", "--sync", "--name", "^Pallomar smoke$"}, env, true);
        EXPECT_EQ(WaitFor(search, WindowWait), 0) << "no window titled \"Pallomar smoke\"";
        std::string at = std::to_string(150 * s);
        pid_t click = Spawn({xdotool, "mousemove", at, at, "click", "1"}, env);
        EXPECT_EQ(WaitFor(click, WindowWait), 0);
        // What the screen shows while the program still runs; a second click ends it.
        EXPECT_TRUE(WaitForFile(out / "painted", WindowWait));
        EXPECT_TRUE(display.ReadScreen(after));
        search =
            Spawn({xdotool, "search", "--sync", "--name", "^Pallomar smoke clicked$"}, env, true);
        EXPECT_EQ(WaitFor(search, WindowWait), 0) << "the new text did not retitle the window";
        click = Spawn({xdotool, "click", "1"}, env);
        EXPECT_EQ(WaitFor(click, WindowWait), 0);
    }
    int code = WaitFor(app, WindowWait);
    ASSERT_TRUE(ready) << "the program did not come up on the display";
    EXPECT_EQ(code, 0);

    std::ifstream clickFile(out / "click.txt");
    int x = -1, y = -1, scale = 0, w = 0, h = 0;
    clickFile >> x >> y >> scale >> w >> h;
    EXPECT_EQ(scale, 100 * s);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 50);

    Bitmap shot;
    ASSERT_TRUE(LoadPng((out / "shot.png").string(), shot));
    EXPECT_EQ(shot.GetSize(), (Size{1024, 768}));
    EXPECT_EQ(shot.PixelAt(150, 150), red);
    EXPECT_EQ(shot.PixelAt(50, 50), grey);

    // On the screen itself: the square's corners at the scaled place, first blue, then
    // red after the click put only the square on the screen again.
    ASSERT_EQ(after.GetSize(), (Size{1024 * s, 768 * s}));
    ASSERT_EQ(before.GetSize(), after.GetSize());
    for (auto [screen, inside] : {std::pair{&before, blue}, std::pair{&after, red}}) {
        EXPECT_EQ(screen->PixelAt(100 * s, 100 * s), inside);
        EXPECT_EQ(screen->PixelAt(200 * s - 1, 200 * s - 1), inside);
        EXPECT_EQ(screen->PixelAt(100 * s - 1, 100 * s - 1), grey);
        EXPECT_EQ(screen->PixelAt(200 * s, 200 * s), grey);
        EXPECT_EQ(screen->PixelAt(1024 * s - 1, 768 * s - 1), grey);
    }
    display.Stop();
    fs::remove_all(out);
}

#ifdef PALLOMAR_HAVE_X11
// SDL's wake-up of a waiting thread is an event sent to the window over a second
// connection; the server can take it after the window closed. Here a second
// connection sends one to a window it has just destroyed: the program goes on.
TEST(SdlOnX, AnEventSentToAWindowAlreadyGoneDoesNotEndTheProgram)
{
    std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed; the test needs it";
    fs::path out = fs::temp_directory_path() / ("pallomar_sdl_late_" + std::to_string(getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    VirtualDisplay display;
    ASSERT_TRUE(display.Start(xvfb, "640x480x24", out)) << "Xvfb did not start";
    const std::string name = display.Name();
    // Forked, not started again: a second run of this body would start a second
    // display, whose server would hold the result's pipe open.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            setenv("DISPLAY", name.c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            std::string error;
            std::unique_ptr<Backend> backend = CreateSdlBackend(100, &error);
            if (!backend)
                _exit(2);
            auto sendToAWindowGone = [&name] {
                ::Display* other = XOpenDisplay(name.c_str());
                if (other == nullptr)
                    _exit(3);
                Window gone =
                    XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
                XDestroyWindow(other, gone);
                XEvent event{};
                event.xclient.type = ClientMessage;
                event.xclient.window = gone;
                event.xclient.format = 32;
                XSendEvent(other, gone, False, NoEventMask, &event);
                XSync(other, False);
                XCloseDisplay(other);
            };
            sendToAWindowGone();
            // SDL's last act on X puts back the error handler it found: the error of a
            // wake-up that reaches the server while SDL closes its connections must
            // still pass then.
            backend.reset();
            sendToAWindowGone();
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    display.Stop();
    fs::remove_all(out);
}
#endif

INSTANTIATE_TEST_SUITE_P(Scales, SdlSmoke,
    ::testing::Values(Display{"1024x768x24", 1}, Display{"2048x1536x24", 2}),
    [](const ::testing::TestParamInfo<Display>& param) {
        return "Scale" + std::to_string(param.param.scale);
    });

}  // namespace
}  // namespace platform
