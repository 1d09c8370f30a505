#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/image_io.h"
#include "tests/app/program_fixture.h"
#include "tests/app/real_program.h"
#include "tests/platform/virtual_display.h"
#include "ui/clock_view.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The icon of the window named title as the X server holds it (_NET_WM_ICON: width,
// height, then one 0xAARRGGBB number a pixel), as a 32-bit picture; empty without one.
Bitmap WindowIcon(const std::string& xprop, const std::string& title,
    const std::vector<std::string>& env, const fs::path& scratch)
{
    const fs::path output = scratch / "icon.txt";
    pid_t run =
        Spawn({xprop, "-name", title, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"}, env,
            false, output);
    Bitmap icon;
    if (WaitFor(run, WindowWait) != 0)
        return icon;
    std::ifstream in(output);
    std::string text(std::istreambuf_iterator<char>(in), {});
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos)
        return icon;
    for (char& c : text)
        c = c == ',' ? ' ' : c;
    std::istringstream numbers(text.substr(equals + 1));
    unsigned long w = 0, h = 0;
    if (!(numbers >> w >> h) || w == 0 || h == 0 || w > 1024 || h > 1024 ||
        !icon.Allocate(static_cast<int>(w), static_cast<int>(h), 32))
        return icon;
    for (int y = 0; y < icon.Height(); ++y)
        for (int x = 0; x < icon.Width(); ++x) {
            unsigned long argb = 0;
            if (!(numbers >> argb)) {
                icon.Clear();
                return icon;
            }
            icon.SetPixel(x, y,
                Rgb(static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                    static_cast<std::uint8_t>(argb)),
                static_cast<std::uint8_t>(argb >> 24));
        }
    return icon;
}

// The program itself on a real X display. Right after start-up, before any move, the
// screen shows the same face as the program drew on the offscreen desktop in this
// process, all but the clocks: White's runs from start-up, so the real one may show a
// second or two where the virtual one shows 00:00:00. The window is titled "Chess" and
// carries the installed icon. Then e2-e4 dragged with the pointer reaches the game, the computer
// answers, and both moves are in the log of the run folder. The two face pictures are
// left in the test's build folder (real_window_face.png, offscreen_face.png).
TEST_F(ProgramTest, TheRealWindowShowsTheOffscreenFaceAndIconAndPlaysE2E4IntoTheLog)
{
    std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed; the real-window test needs it";
    std::string xdotool = FindProgram("xdotool");
    ASSERT_FALSE(xdotool.empty()) << "xdotool is missing (tools/setup.sh installs it)";
    std::string xprop = FindProgram("xprop");
    ASSERT_FALSE(xprop.empty()) << "xprop is missing (tools/setup.sh installs it)";

    // The face as the program draws it on a 1024 x 768 offscreen desktop.
    ASSERT_TRUE(Start());
    const Rect face = Frame()->FaceRect();
    ASSERT_EQ(face, (Rect{112, 84, 912, 684}));
    const Bitmap expected = Cut(ComposeDesktop(), face);
    ASSERT_NE(Frame()->Clocks(), nullptr);
    const Rect clocks = Frame()->Clocks()->ScreenRect().Offset(-face.left, -face.top);
    // Two small time fields, not a large part of the face.
    ASSERT_LT(clocks.Width() * clocks.Height(), face.Width() * face.Height() / 20)
        << clocks.left << "," << clocks.top << " " << clocks.Width() << "x" << clocks.Height();
    Stop();
    const fs::path pictures = PALLOMAR_TEST_OUTPUT;
    SavePng(expected, (pictures / "offscreen_face.png").string());

    const fs::path run = MakeProgramFolder("pallomar_window");
    VirtualDisplay display;
    ASSERT_TRUE(display.Start(xvfb, "1024x768x24", run)) << "Xvfb did not start";

    std::vector<std::string> env = {"DISPLAY=" + display.Name(), "PALLOMAR_BACKEND=sdl",
        "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0",
        "XDG_CONFIG_HOME=" + (run / "config").string()};
    const pid_t app = StartProgramIn(run, env);
    ASSERT_GT(app, 0);
    // The game's window, titled after the main frame once start-up has shown it.
    pid_t search = Spawn({xdotool, "search", "--sync", "--name", "^Chess$"}, env, true);
    const bool up = WaitFor(search, WindowWait) == 0;
    std::string log;
    Bitmap shown;
    int apart = -1;
    Bitmap icon;
    if (up) {
        // The pointer off the face (the server draws it into its screen), then the
        // screen's face once the program has put it all there: the same pixels, or
        // within a few of them for five seconds.
        pid_t aside = Spawn({xdotool, "mousemove", "4", "764"}, env);
        EXPECT_EQ(WaitFor(aside, WindowWait), 0);
        const auto until = std::chrono::steady_clock::now() + WindowWait;
        auto close = until;
        while (std::chrono::steady_clock::now() < until) {
            Bitmap screen;
            if (display.ReadScreen(screen) && screen.GetSize() == (Size{1024, 768})) {
                shown = Cut(screen, face);
                apart = PixelsApart(shown, expected, 2, clocks);
                if (apart == 0)
                    break;
                if (apart <= 16 && close == until)
                    close = std::chrono::steady_clock::now() + 5s;
                if (apart <= 16 && std::chrono::steady_clock::now() > close)
                    break;
            }
            std::this_thread::sleep_for(100ms);
        }
        SavePng(shown, (pictures / "real_window_face.png").string());
        icon = WindowIcon(xprop, "Chess", env, run);

        // e2 and e4 on a 1024 x 768 screen: the face at (112, 84), the board's squares
        // 56 pixels wide from (288, 123).
        EXPECT_TRUE(DragWithPointer(xdotool, {"540", "487"}, {"540", "440"}, {"540", "375"}, env));
        log = WaitForBookReply(run);
    }
    kill(app, SIGTERM);
    WaitFor(app, WindowWait);
    display.Stop();
    ASSERT_TRUE(up) << "no window titled \"Chess\"";
    // A pixel or two may round apart; a face drawn elsewhere, late or otherwise differs
    // in thousands.
    EXPECT_LE(apart, 16) << "the screen's face differs from the offscreen one in " << apart
                         << " pixels; see real_window_face.png and offscreen_face.png in "
                         << pictures;
    EXPECT_GE(apart, 0) << "the X server's screen could not be read";

    Bitmap installed;
    ASSERT_TRUE(LoadPng(PALLOMAR_APP_ICON, installed));
    ASSERT_EQ(icon.GetSize(), installed.GetSize()) << "the window has no icon of 72 x 72";
    int iconApart = PixelsApart(icon, installed, 0);
    for (int y = 0; y < icon.Height(); ++y)
        for (int x = 0; x < icon.Width(); ++x)
            iconApart += icon.AlphaAt(x, y) != 255;
    EXPECT_EQ(iconApart, 0);

    EXPECT_NE(log.find("\n1. e4"), std::string::npos) << log;
    EXPECT_NE(log.find("(book)"), std::string::npos) << log;
    fs::remove_all(run);
}

}  // namespace
}  // namespace platform
