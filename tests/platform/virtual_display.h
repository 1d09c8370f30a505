#pragma once
// Other programs run from a test, and an X server of the test's own for the programs
// that need a real display (Xvfb; tools/setup.sh installs it).
//
// A wait for a server, a window or a file that only runs out when something is broken
// is long (WindowWait), so that a machine busy with other work never fails a test.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/bitmap.h"

extern char** environ;

inline constexpr std::chrono::seconds WindowWait{60};

// The program's path in a folder of PATH; empty when it is in none.
inline std::string FindProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

// Starts args[0] (a path) with args, in the test's environment with extraEnv first;
// quiet sends its standard output to /dev/null, output to that file. Returns its
// process id, or -1.
inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
    bool quiet = false, const std::filesystem::path& output = {})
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
    if (!output.empty())
        posix_spawn_file_actions_addopen(
            &actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    else if (quiet)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Waits for the process to end; kills it after the timeout. Returns its exit code, or -1.
inline int WaitFor(pid_t pid, std::chrono::milliseconds timeout)
{
    auto until = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// An X server of our own on a free display, stopped at the end of the test. Given a
// folder, its screen is also a file there (an XWD picture), so the test sees what
// really reached it.
class VirtualDisplay {
public:
    bool Start(const std::string& xvfb, const char* screen, const std::filesystem::path& fbDir = {})
    {
        // The server takes the first free display itself and writes its number to the
        // pipe: tests running at once (and other programs) cannot take the same one.
        // Without -noreset it starts afresh whenever its last client leaves, and turns
        // away a program that connects just then.
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        std::vector<std::string> args = {xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
            screen, "-nolisten", "tcp", "-noreset"};
        if (!fbDir.empty()) {
            args.insert(args.end(), {"-fbdir", fbDir.string()});
            screenFile_ = fbDir / "Xvfb_screen0";
        }
        pid_ = Spawn(args, {});
        close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        const int waitMs = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(WindowWait).count());
        while (pid_ > 0 && poll(&wait, 1, waitMs) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (c != '\n' || number.empty()) {
            Stop();
            return false;
        }
        name_ = ":" + number;
        return true;
    }
    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            WaitFor(pid_, std::chrono::seconds(5));
            pid_ = -1;
        }
    }
    ~VirtualDisplay() { Stop(); }
    const std::string& Name() const { return name_; }

    // The screen as the X server holds it now (32 bits a pixel, B, G, R, unused); false
    // without the screen's folder.
    bool ReadScreen(platform::Bitmap& out) const
    {
        if (screenFile_.empty())
            return false;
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
    std::filesystem::path screenFile_;
    pid_t pid_ = -1;
};
