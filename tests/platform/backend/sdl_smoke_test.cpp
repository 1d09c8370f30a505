#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gfx/image_io.h"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string FindProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
    bool quiet = false)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(extraEnv);
    for (char** e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Waits for the process to end; kills it after the timeout. Returns its exit code, or -1.
int WaitFor(pid_t pid, std::chrono::milliseconds timeout)
{
    auto until = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0)
            return -1;
        std::this_thread::sleep_for(20ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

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

// An X server of our own on a free display, stopped at the end of the test. Its screen
// is also a file (an XWD picture in fbDir), so the test sees what really reached it.
class VirtualDisplay {
public:
    bool Start(const std::string& xvfb, const char* screen, const fs::path& fbDir)
    {
        // The server takes the first free display itself and writes its number to the
        // pipe: tests running at once (and other programs) cannot take the same one.
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        pid_ = Spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                         "-nolisten", "tcp", "-fbdir", fbDir.string()},
            {});
        close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&wait, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (c != '\n' || number.empty()) {
            Stop();
            return false;
        }
        name_ = ":" + number;
        screenFile_ = fbDir / "Xvfb_screen0";
        return true;
    }
    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            WaitFor(pid_, 5s);
            pid_ = -1;
        }
    }
    ~VirtualDisplay() { Stop(); }
    const std::string& Name() const { return name_; }

    // The screen as the X server holds it now (32 bits a pixel, B, G, R, unused).
    bool ReadScreen(Bitmap& out) const
    {
        std::ifstream in(screenFile_, std::ios::binary);
        std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        // The header is 25 big-endian words: its size, ..., width 4, height 5, ..., bits
        // per pixel 11, bytes per line 12, ..., colours 19.
        auto word = [&](std::size_t i) {
            const std::uint8_t* p = bytes.data() + i * 4;
            return static_cast<std::uint32_t>(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]);
        };
        if (bytes.size() < 100 || word(11) != 32)
            return false;
        int w = static_cast<int>(word(4)), h = static_cast<int>(word(5));
        std::size_t pitch = word(12);
        std::size_t first = word(0) + static_cast<std::size_t>(word(19)) * 12;
        if (bytes.size() < first + pitch * static_cast<std::size_t>(h) || !out.Allocate(w, h, 32))
            return false;
        for (int y = 0; y < h; ++y)
            std::memcpy(out.Row(y), bytes.data() + first + pitch * static_cast<std::size_t>(y),
                static_cast<std::size_t>(w) * 4);
        return true;
    }

private:
    std::string name_;
    fs::path screenFile_;
    pid_t pid_ = -1;
};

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
    bool ready = WaitForFile(out / "ready", 15s);
    Bitmap before;
    Bitmap after;
    if (ready) {
        EXPECT_TRUE(display.ReadScreen(before));
        // The main window's text is what the desktop shows as the program's title.
        pid_t search = Spawn({xdotool, "search", "--name", "^Pallomar smoke$"}, env, true);
        EXPECT_EQ(WaitFor(search, 10s), 0) << "no window titled \"Pallomar smoke\"";
        std::string at = std::to_string(150 * s);
        pid_t click = Spawn({xdotool, "mousemove", at, at, "click", "1"}, env);
        EXPECT_EQ(WaitFor(click, 10s), 0);
        // What the screen shows while the program still runs; a second click ends it.
        EXPECT_TRUE(WaitForFile(out / "painted", 15s));
        EXPECT_TRUE(display.ReadScreen(after));
        search = Spawn({xdotool, "search", "--name", "^Pallomar smoke clicked$"}, env, true);
        EXPECT_EQ(WaitFor(search, 10s), 0) << "the new text did not retitle the window";
        click = Spawn({xdotool, "click", "1"}, env);
        EXPECT_EQ(WaitFor(click, 10s), 0);
    }
    int code = WaitFor(app, 15s);
    ASSERT_TRUE(ready) << "the program did not come up on the display";
    EXPECT_EQ(code, 0);

    std::ifstream clickFile(out / "click.txt");
    int x = -1, y = -1, scale = 0, w = 0, h = 0;
    clickFile >> x >> y >> scale >> w >> h;
    EXPECT_EQ(scale, s);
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

INSTANTIATE_TEST_SUITE_P(Scales, SdlSmoke,
    ::testing::Values(Display{"1024x768x24", 1}, Display{"2048x1536x24", 2}),
    [](const ::testing::TestParamInfo<Display>& param) {
        return "Scale" + std::to_string(param.param.scale);
    });

}  // namespace
}  // namespace platform
