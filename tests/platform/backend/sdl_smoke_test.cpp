#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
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

// An X server of our own on a free display, stopped at the end of the test.
class VirtualDisplay {
public:
    bool Start(const std::string& xvfb, const char* screen)
    {
        for (int n = 91; n < 160; ++n) {
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (fs::exists(socket) || fs::exists(lock))
                continue;
            name_ = ":" + std::to_string(n);
            pid_ = Spawn({xvfb, name_, "-screen", "0", screen, "-nolisten", "tcp"}, {});
            // Ours only if it still runs once the socket is there: another server may have
            // taken the display in the meantime.
            int status = 0;
            if (pid_ > 0 && WaitForFile(socket, 10s)) {
                if (waitpid(pid_, &status, WNOHANG) == 0)
                    return true;
                pid_ = -1;  // it has ended and is reaped
            }
            Stop();
        }
        return false;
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

private:
    std::string name_;
    pid_t pid_ = -1;
};

// A 2048 x 1536 display is shown as a 1024 x 768 desktop at twice the size: the click
// at display (300, 300) lands at desktop (150, 150), inside the square at (100, 100).
TEST(SdlSmoke, AClickOnTheRealDesktopReachesTheWindowAndShowsInTheScreenshot)
{
    std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed; the SDL smoke test needs it";
    std::string xdotool = FindProgram("xdotool");
    ASSERT_FALSE(xdotool.empty()) << "xdotool is missing (tools/setup.sh installs it)";

    VirtualDisplay display;
    ASSERT_TRUE(display.Start(xvfb, "2048x1536x24")) << "Xvfb did not start";
    fs::path out = fs::temp_directory_path() / ("pallomar_sdl_smoke_" + std::to_string(getpid()));
    fs::remove_all(out);
    fs::create_directories(out);

    // The system's D-Bus library keeps a little memory to the end; a sanitizer build
    // would report it as the program's own leak.
    std::vector<std::string> env = {"DISPLAY=" + display.Name(), "PALLOMAR_BACKEND=sdl",
        "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
    pid_t app = Spawn({SDL_SMOKE_APP, out.string()}, env);
    ASSERT_GT(app, 0);
    bool ready = WaitForFile(out / "ready", 15s);
    if (ready) {
        // The main window's text is what the desktop shows as the program's title.
        pid_t search = Spawn({xdotool, "search", "--name", "^Pallomar smoke$"}, env, true);
        EXPECT_EQ(WaitFor(search, 10s), 0) << "no window titled \"Pallomar smoke\"";
        pid_t click = Spawn({xdotool, "mousemove", "300", "300", "click", "1"}, env);
        EXPECT_EQ(WaitFor(click, 10s), 0);
    }
    int code = WaitFor(app, 15s);
    ASSERT_TRUE(ready) << "the program did not come up on the display";
    EXPECT_EQ(code, 0);

    std::ifstream clickFile(out / "click.txt");
    int x = -1, y = -1, scale = 0, w = 0, h = 0;
    clickFile >> x >> y >> scale >> w >> h;
    EXPECT_EQ(scale, 2);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 50);

    Bitmap shot;
    ASSERT_TRUE(LoadPng((out / "shot.png").string(), shot));
    EXPECT_EQ(shot.GetSize(), (Size{1024, 768}));
    EXPECT_EQ(shot.PixelAt(150, 150), Rgb(255, 0, 0));
    EXPECT_EQ(shot.PixelAt(50, 50), Rgb(60, 60, 60));
    fs::remove_all(out);
}

}  // namespace
}  // namespace platform
