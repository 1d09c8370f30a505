// The face drawn larger than its pixels: the program on an offscreen display and on
// a real X display at a factor, and at a factor of 1 exactly as without one.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/scaling.h"
#include "platform/gfx/image_io.h"
#include "tests/app/program_fixture.h"
#include "tests/app/real_program.h"
#include "tests/platform/virtual_display.h"
#include "ui/clock_view.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Sets the variables for the test's lifetime.
class Variables {
public:
    Variables(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (auto [name, value] : values) {
            names_.push_back(name);
            setenv(name, value, 1);
        }
    }
    ~Variables()
    {
        for (const char* name : names_)
            unsetenv(name);
    }

private:
    std::vector<const char*> names_;
};

bool SameBytes(const Bitmap& a, const Bitmap& b)
{
    if (a.GetSize() != b.GetSize() || a.BitsPerPixel() != b.BitsPerPixel())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.Row(y), b.Row(y), static_cast<std::size_t>(a.Width()) * 4) != 0)
            return false;
    return true;
}

// The display pixel at the centre of a desktop pixel.
Point OnDisplay(Point desktop, int percent)
{
    return {(2 * desktop.x + 1) * percent / 200, (2 * desktop.y + 1) * percent / 200};
}

}  // namespace

// At a factor of 1 the display shows the desktop's bytes as they are, and the desktop
// is the one the same display gave before there were factors. The second start takes
// up the first one's game, which must not change a byte either.
TEST_F(ProgramTest, AtAFactorOfOneTheDisplayIsTheDesktopByteForByte)
{
    Bitmap plain;
    {
        Variables size({{"PALLOMAR_DESKTOP_SIZE", "1920x1080"}});
        ASSERT_TRUE(Start());
        plain = ComposeDesktop();
        Stop();
    }
    Variables display({{"PALLOMAR_DISPLAY_SIZE", "1920x1080"}, {"PALLOMAR_SCALE", "1"}});
    ASSERT_TRUE(Start());
    EXPECT_EQ(DisplayScalePercent(), 100);
    const Bitmap shown = offscreen::DisplayPicture();
    EXPECT_EQ(shown.GetSize(), (Size{1920, 1080}));
    EXPECT_TRUE(SameBytes(shown, ComposeDesktop()));
    EXPECT_TRUE(SameBytes(shown, plain));
}

// On a 1920 x 1080 display at 1.35 the face is 1080 x 810 in the middle of the screen.
// The real program on an X display of that size shows what the offscreen display
// shows, all but the clocks, and e2-e4 dragged with the real pointer at the scaled
// squares reaches the game: the computer answers from its book.
TEST_F(ProgramTest, At135TheRealScreenShowsTheScaledFaceAndThePointerPlaysE2E4)
{
    std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed; the real-window test needs it";
    std::string xdotool = FindProgram("xdotool");
    ASSERT_FALSE(xdotool.empty()) << "xdotool is missing (tools/setup.sh installs it)";

    const int percent = 135;
    Rect face, shownFace, clocks;
    Bitmap expected;
    {
        Variables display({{"PALLOMAR_DISPLAY_SIZE", "1920x1080"}, {"PALLOMAR_SCALE", "1.35"}});
        ASSERT_TRUE(Start());
        ASSERT_EQ(DesktopRect(), (Rect{0, 0, 1422, 800}));
        face = Frame()->FaceRect();
        ASSERT_EQ(face, (Rect{311, 100, 1111, 700}));
        shownFace = DesktopToDisplay(face, percent);
        EXPECT_EQ(shownFace, (Rect{419, 135, 1500, 945}));
        expected = Cut(offscreen::DisplayPicture(), shownFace);
        ASSERT_NE(Frame()->Clocks(), nullptr);
        clocks = DesktopToDisplay(Frame()->Clocks()->ScreenRect(), percent)
                     .Offset(-shownFace.left, -shownFace.top);
        Stop();
    }
    const fs::path pictures = PALLOMAR_TEST_OUTPUT;
    SavePng(expected, (pictures / "offscreen_face_135.png").string());

    const fs::path run = MakeProgramFolder("pallomar_scaled");
    VirtualDisplay display;
    ASSERT_TRUE(display.Start(xvfb, "1920x1080x24", run)) << "Xvfb did not start";
    std::vector<std::string> env = {"DISPLAY=" + display.Name(), "PALLOMAR_BACKEND=sdl",
        "PALLOMAR_SCALE=1.35", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0",
        "XDG_CONFIG_HOME=" + (run / "config").string()};
    const pid_t app = StartProgramIn(run, env);
    ASSERT_GT(app, 0);
    pid_t search = Spawn({xdotool, "search", "--sync", "--name", "^Chess$"}, env, true);
    const bool up = WaitFor(search, WindowWait) == 0;
    std::string log;
    Bitmap shown;
    int apart = -1;
    if (up) {
        pid_t aside = Spawn({xdotool, "mousemove", "4", "1076"}, env);
        EXPECT_EQ(WaitFor(aside, WindowWait), 0);
        const auto until = std::chrono::steady_clock::now() + WindowWait;
        while (std::chrono::steady_clock::now() < until) {
            Bitmap screen;
            if (display.ReadScreen(screen) && screen.GetSize() == (Size{1920, 1080})) {
                shown = Cut(screen, shownFace);
                apart = PixelsApart(shown, expected, 2, clocks);
                if (apart == 0)
                    break;
            }
            std::this_thread::sleep_for(100ms);
        }
        SavePng(shown, (pictures / "real_window_face_135.png").string());

        // e2 and e4: the face's squares 56 pixels wide from (176, 39), shown at 1.35.
        auto at = [&](int x, int y) {
            const Point p = OnDisplay({face.left + x, face.top + y}, percent);
            return std::vector<std::string>{std::to_string(p.x), std::to_string(p.y)};
        };
        const auto e2 = at(428, 403), middle = at(428, 356), e4 = at(428, 291);
        EXPECT_TRUE(DragWithPointer(xdotool, e2, middle, e4, env));
        log = WaitForBookReply(run);
    }
    kill(app, SIGTERM);
    WaitFor(app, WindowWait);
    display.Stop();
    ASSERT_TRUE(up) << "no window titled \"Chess\"";
    EXPECT_LE(apart, 16) << "the screen's face differs from the offscreen one in " << apart
                         << " pixels; see real_window_face_135.png and offscreen_face_135.png in "
                         << pictures;
    EXPECT_GE(apart, 0) << "the X server's screen could not be read";
    EXPECT_NE(log.find("\n1. e4"), std::string::npos) << log;
    EXPECT_NE(log.find("(book)"), std::string::npos) << log;
    fs::remove_all(run);
}

}  // namespace platform
