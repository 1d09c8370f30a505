// app_figures [SCREENSHOT.png]: the program's start-up and idle figures, on the
// backend PALLOMAR_BACKEND names, run in the current folder (the run folder, which
// holds skin/skin01.dll):
// - start-up to the first complete frame on the screen;
// - resident memory after start-up;
// - CPU use over five idle seconds with the clocks running;
// - CPU use over five seconds of the user's turn after a reply found by search, with
//   thinking on the user's time on (the idle search ends and the program sleeps);
// then, with a file name, e2-e4 and the reply played and the screen saved there.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/frame/main_window.h"
#include "app/program.h"
#include "game/game_document.h"
#include "platform/backend/desktop.h"
#include "platform/window/window.h"

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// Handles messages as the program's loop does until ms of real time have passed.
void RunFor(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    platform::Window* main = platform::Application::Current()->MainWindow();
    bool quit = false;
    main->StartTimer(77, static_cast<std::uint32_t>(ms), [&quit](platform::Window&, std::uint32_t) {
        quit = true;
    });
    platform::Message m;
    while (!quit && std::chrono::steady_clock::now() < end && platform::NextMessage(m)) {
        if (!platform::PreTranslate(m)) {
            platform::TranslateKeys(m);
            platform::Dispatch(m);
        }
    }
    main->StopTimer(77);
}

}  // namespace

int main(int argc, char** argv)
{
    using Steady = std::chrono::steady_clock;
    const auto t0 = Steady::now();
    if (!platform::StartPlatform())
        return 2;
    PallomarApp app;
    if (!app.OnStartUp())
        return 1;
    platform::ProcessPending();
    platform::PresentNow();
    const auto t1 = Steady::now();
    std::printf("backend: %s\n",
        platform::CurrentBackend() == platform::BackendKind::Sdl ? "sdl" : "offscreen");
    std::printf("start-up to the first complete frame: %.1f ms\n",
        std::chrono::duration<double, std::milli>(t1 - t0).count());
    std::printf("resident memory after start-up: %.1f MB\n", ResidentKilobytes() / 1024.0);

    const double cpu0 = CpuSeconds();
    const auto w0 = Steady::now();
    RunFor(5000);
    const double wall = std::chrono::duration<double>(Steady::now() - w0).count();
    std::printf("idle CPU with the clocks running: %.3f %% over %.1f s\n",
        100.0 * (CpuSeconds() - cpu0) / wall, wall);

    {
        // 1. d4 with the book off: a searched reply, then the idle search.
        GameDocument& chess = *dynamic_cast<GameDocument*>(app.Template()->CurrentDocument());
        const int book = chess.Prefs().useBook;
        const int idle = chess.Prefs().thinkWhenIdle;
        chess.Prefs().useBook = 0;
        chess.Prefs().thinkWhenIdle = 1;
        chess.DropPiece(51, 35);
        for (int i = 0; i < 500 && (chess.Record().Count() < 2 || chess.Busy()); ++i)
            RunFor(20);
        const double cpu1 = CpuSeconds();
        const auto w1 = Steady::now();
        RunFor(5000);
        const double wall1 = std::chrono::duration<double>(Steady::now() - w1).count();
        std::printf("idle CPU after a searched reply, thinking on the user's time: %.3f %% "
                    "over %.1f s\n",
            100.0 * (CpuSeconds() - cpu1) / wall1, wall1);
        chess.Prefs().useBook = book;
        chess.Prefs().thinkWhenIdle = idle;
        chess.NewGame();
        RunFor(100);
    }

    if (argc > 1) {
        GameDocument& chess = *dynamic_cast<GameDocument*>(app.Template()->CurrentDocument());
        chess.DropPiece(52, 36);
        for (int i = 0; i < 200 && chess.Record().Count() < 2; ++i)
            RunFor(20);
        RunFor(200);
        platform::SaveScreenshot(argv[1]);
        std::printf("screenshot: %s\n", argv[1]);
    }
    app.Template()->CloseDocument();
    app.OnExit();
    platform::StopPlatform();
    return 0;
}
