#pragma once
// The real program in a folder of its own on an X server of the test's: the steps
// the real-window tests share.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/virtual_display.h"

// A fresh start folder named after the test and this process, holding the skin library
// as ./run.sh's folder does.
inline std::filesystem::path MakeProgramFolder(const std::string& name)
{
    namespace fs = std::filesystem;
    const fs::path run = fs::temp_directory_path() / (name + "_" + std::to_string(getpid()));
    fs::remove_all(run);
    fs::create_directories(run / "skin");
    fs::copy_file(fs::path(PALLOMAR_RUN_DIR) / "skin/skin01.dll", run / "skin/skin01.dll");
    return run;
}

// The program started in run with env; its process, or -1.
inline pid_t StartProgramIn(const std::filesystem::path& run, const std::vector<std::string>& env)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(run);
    const pid_t app = Spawn({PALLOMAR_PROGRAM}, env);
    std::filesystem::current_path(previous);
    return app;
}

// A drag with the real pointer from one screen point through another to a third;
// whether xdotool did it.
inline bool DragWithPointer(const std::string& xdotool, const std::vector<std::string>& from,
    const std::vector<std::string>& middle, const std::vector<std::string>& to,
    const std::vector<std::string>& env)
{
    const pid_t drag = Spawn({xdotool, "mousemove", from[0], from[1], "mousedown", "1", "sleep",
                                 "0.1", "mousemove", middle[0], middle[1], "sleep", "0.1",
                                 "mousemove", to[0], to[1], "sleep", "0.1", "mouseup", "1"},
        env);
    return WaitFor(drag, WindowWait) == 0;
}

// ZEPCHESS.LOG of run once it holds the computer's book reply, or as it stands when
// the wait runs out.
inline std::string WaitForBookReply(const std::filesystem::path& run)
{
    using namespace std::chrono_literals;
    std::string log;
    const auto until = std::chrono::steady_clock::now() + WindowWait;
    while (std::chrono::steady_clock::now() < until) {
        std::ifstream in(run / "ZEPCHESS.LOG");
        log.assign(std::istreambuf_iterator<char>(in), {});
        if (log.find("(book)") != std::string::npos)
            break;
        std::this_thread::sleep_for(100ms);
    }
    return log;
}
