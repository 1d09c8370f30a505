// Search speed: the cost of one evaluation, nodes per second of a fixed-depth
// search, and the depth a timed search reaches in five seconds from the initial
// position and from Kiwipete.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/evaluation.h"
#include "engine/search_engine.h"
#include "engine/search_host.h"
#include "rules/fen.h"

namespace {

const char* const InitialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const KiwipeteFen =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// The position after 1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6: four moves since the last pawn move, White's
// fourth to come.
const char* const MiddlegameFen =
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";

// Wall-clock seconds from a steady clock; the search timer fires as each second
// passes, looked at once every 1024 pumps so that the pump stays cheap.
class BenchHost final : public SearchHost {
public:
    BenchHost()
        : origin(std::chrono::steady_clock::now())
    {
        // The host is registered for the whole process, so only one may live at a time. It is
        // declared before the engine in each benchmark and so outlives it.
        SetSearchHost(this);
    }
    ~BenchHost() override { SetSearchHost(nullptr); }

    std::uint32_t StartTimer(HostWindow, std::uint32_t id, HostTimerCallback fire) override
    {
        // No real timer is started: the callback is only kept, and PumpOneMessage calls it. There
        // is room for one timer, and a second start replaces the first.
        timerId = id;
        callback = fire;
        // Ticks follow whole seconds of the host's clock, so the first may come early: a timer
        // started at 2.9 s fires at about 3.0 s.
        lastSecond = Now();
        return id;
    }
    void StopTimer(HostWindow, std::uint32_t) override { callback = nullptr; }
    PumpResult PumpOneMessage() override
    {
        // The low ten bits are zero at pump 1024, 2048 and so on. The count goes first in the test
        // so that it advances without a timer too.
        if ((++pumps & 1023) != 0 || callback == nullptr)
            return PumpResult::Idle;
        std::int64_t now = Now();
        // A gap of several seconds gives one call, not one for each: from 3 to 5 the callback runs
        // once.
        if (now != lastSecond) {
            lastSecond = now;
            callback(timerId);
        }
        return PumpResult::Idle;
    }
    void PostCloseToMainWindow() override { }
    void ShowWarning(HostWindow, const char*, const char*) override { }
    std::int64_t Now() override
    {
        auto elapsed = std::chrono::steady_clock::now() - origin;
        return std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    }

private:
    std::chrono::steady_clock::time_point origin;
    std::uint32_t timerId = 0;
    HostTimerCallback callback = nullptr;
    std::int64_t lastSecond = 0;
    unsigned pumps = 0;
};

Board FromFen(const char* fen)
{
    Board board;
    // The result is not looked at, so the strings above must be valid FEN.
    ReadFen(fen, board);
    return board;
}

void FixedDepth(benchmark::State& state, const char* fen)
{
    BenchHost host;
    Board board = FromFen(fen);
    SearchEngine engine;
    SearchResult result;
    std::int64_t nodes = 0;
    for (auto _ : state) {
        // The game history is shared state outside the engine; it is cleared so that each pass
        // starts from the same one.
        GameHistory().Clear();
        result.Clear();
        // state.range(0) is the depth given by Arg at the registration.
        benchmark::DoNotOptimize(engine.FindMove(nullptr, board,
            {static_cast<int>(state.range(0)), 0, FixedPly}, result, Move(), false));
        nodes += result.nodes;
    }
    // Nodes are summed over all passes: the first counter is the mean for one search, the second
    // the total divided by the measured time.
    state.counters["nodes"] = benchmark::Counter(static_cast<double>(nodes) / state.iterations());
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

void EvaluatePosition(benchmark::State& state, const char* fen)
{
    Board board = FromFen(fen);
    for (auto _ : state)
        benchmark::DoNotOptimize(Evaluate(board).value);
}

// A 4-second budget ends the search once five seconds have passed.
void FiveSeconds(benchmark::State& state, const char* fen)
{
    BenchHost host;
    Board board = FromFen(fen);
    SearchEngine engine;
    SearchResult result;
    for (auto _ : state) {
        GameHistory().Clear();
        result.Clear();
        benchmark::DoNotOptimize(
            engine.FindMove(nullptr, board, {4, 0, FixedTimePerMove}, result, Move(), false));
    }
    // These read the result after the loop and so describe the last search alone. The rate is
    // right only with a single pass, which Iterations(1) below ensures.
    state.counters["depthReached"] = result.depthReached;
    state.counters["completedDepth"] = result.completedDepth;
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(result.nodes), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(EvaluatePosition, middlegame, MiddlegameFen);
BENCHMARK_CAPTURE(EvaluatePosition, kiwipete, KiwipeteFen);
BENCHMARK_CAPTURE(FixedDepth, initial, InitialFen)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FixedDepth, middlegame, MiddlegameFen)->Arg(5)->Unit(benchmark::kMillisecond);
// Kiwipete runs to depth 4 and the others to 5, so its time and node count do not compare directly
// with theirs.
BENCHMARK_CAPTURE(FixedDepth, kiwipete, KiwipeteFen)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FiveSeconds, initial, InitialFen)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(FiveSeconds, kiwipete, KiwipeteFen)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
