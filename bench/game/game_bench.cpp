// The game around the engine: the time from a user's drop to the computer's reply
// from the book and from a 2-ply search (the whole turn flow: the posted commands,
// the log line, the record), and the processor time the program takes while it
// waits for the user with the clocks ticking once a second.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "game/game_document.h"
#include "platform/backend/desktop.h"
#include "platform/clock/clock.h"
#include "platform/window/window.h"

namespace {

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Game {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "pallomar-game-bench";
    platform::RegistryKey key;
    std::unique_ptr<GameDocument> chess;

    explicit Game(bool useBook, platform::BackendKind backend = platform::BackendKind::Offscreen)
    {
        std::filesystem::create_directories(folder);
        key.Open((folder / "registry").string());
        platform::StartPlatform(backend);
        chess = std::make_unique<GameDocument>(key);
        chess->Log().Open((folder / "ZEPCHESS.LOG").string());
        Preferences& prefs = chess->Prefs();
        prefs.useBook = useBook;
        prefs.thinkWhenIdle = 0;
        prefs.showCompMove = 0;
        prefs.beepAfterMove = 0;
        prefs.primary = TimeControl{2, 0, FixedPly};
        chess->StartClock();
    }
    ~Game()
    {
        chess.reset();
        platform::StopPlatform();
        std::filesystem::remove_all(folder);
    }
};

void Settle()
{
    while (platform::ProcessPending() > 0) { }
}

void ReplyToFirstMove(benchmark::State& state, bool useBook)
{
    Game game(useBook);
    for (auto _ : state) {
        state.PauseTiming();
        game.chess->NewGame();
        state.ResumeTiming();
        game.chess->DropPiece(52, 36);  // e2-e4
        Settle();
        if (game.chess->Record().Count() != 2)
            state.SkipWithError("no reply");
    }
}

void BM_BookReply(benchmark::State& state) { ReplyToFirstMove(state, true); }
void BM_SearchedReply2Ply(benchmark::State& state) { ReplyToFirstMove(state, false); }

// Three seconds of the user's turn on the SDL desktop and the real clock (run it
// under Xvfb): the loop sleeps between the clock's ticks.
void BM_IdleWithClocksRunning(benchmark::State& state)
{
    Game game(true, platform::BackendKind::Sdl);
    platform::Window stopper;
    stopper.Create(nullptr, platform::Rect{0, 0, 1, 1}, 0);
    for (auto _ : state) {
        double cpuBefore = ProcessCpuSeconds();
        auto wallBefore = std::chrono::steady_clock::now();
        std::thread wake([handle = stopper.Handle()] {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            platform::PostToWindow(handle, platform::msg::ProgramMessage + 1);
        });
        platform::Message m;
        while (platform::NextMessage(m)) {
            if (m.id == platform::msg::ProgramMessage + 1)
                break;
            platform::Dispatch(m);
        }
        wake.join();
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        state.counters["cpu_percent"] = 100.0 * (ProcessCpuSeconds() - cpuBefore) / wall;
    }
}

// A second a move on the real clock: from the drop to the reply played, and the
// search's own share of it (the rest is the turn flow around it). The shown move's
// pause comes on top and is charged to nobody's clock.
void BM_FixedSecondPerMove(benchmark::State& state)
{
    Game game(false);
    platform::UseRealClock();
    game.chess->Prefs().primary = TimeControl{1, 0, FixedTimePerMove};
    for (auto _ : state) {
        game.chess->NewGame();
        const auto start = std::chrono::steady_clock::now();
        game.chess->DropPiece(52, 36);  // e2-e4
        Settle();
        const double reply =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (game.chess->Record().Count() != 2)
            state.SkipWithError("no reply");
        state.counters["reply_ms"] = reply;
        state.counters["over_budget_ms"] = reply - 1000.0;
    }
}

}  // namespace

BENCHMARK(BM_BookReply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchedReply2Ply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FixedSecondPerMove)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IdleWithClocksRunning)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
