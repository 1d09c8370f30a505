#pragma once
// The real program in a folder of its own on an X server of the test's: the steps
// the real-window tests share.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/bitmap.h"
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

// The part r of a picture, as its own 32-bit picture.
inline platform::Bitmap Cut(const platform::Bitmap& from, const platform::Rect& r)
{
    platform::Bitmap out(r.Width(), r.Height(), 32);
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            out.SetPixel(x, y, from.PixelAt(r.left + x, r.top + y));
    return out;
}

// Pixels of two pictures of one size whose colours differ by more than slack in a channel,
// those in skip left out.
inline int PixelsApart(const platform::Bitmap& a, const platform::Bitmap& b, int slack,
    const platform::Rect& skip = {})
{
    if (a.GetSize() != b.GetSize())
        return a.Width() * a.Height() + 1;
    int apart = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            if (skip.Contains({x, y}))
                continue;
            const platform::Color p = a.PixelAt(x, y), q = b.PixelAt(x, y);
            apart += std::abs(p.r - q.r) > slack || std::abs(p.g - q.g) > slack ||
                std::abs(p.b - q.b) > slack;
        }
    return apart;
}
