// Perft speed (nodes per second) and the deep published counts, which are too
// slow for the test run. A wrong count fails the benchmark with an error.

#include <benchmark/benchmark.h>

#include <string>

#include "perft_positions.h"
#include "rules/board.h"
#include "rules/fen.h"
#include "rules/perft.h"

namespace {

void RunPerft(benchmark::State& state, int position, int depth)
{
    const PerftPosition& p = PerftPositions[position];
    Board board;
    std::string error;
    if (!ReadFen(p.fen, board, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Perft perft;
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        nodes = perft.Count(board, depth);
        benchmark::DoNotOptimize(nodes);
    }
    if (nodes != p.nodes[depth - 1])
        state.SkipWithError(("wrong count " + std::to_string(nodes)).c_str());
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["nodes_per_second"] =
        benchmark::Counter(static_cast<double>(nodes) * static_cast<double>(state.iterations()),
            benchmark::Counter::kIsRate);
}

}  // namespace

// The two speed figures: the initial position to depth 6 and the second position to depth 5.
BENCHMARK_CAPTURE(RunPerft, initial_depth6, 0, 6)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(RunPerft, kiwipete_depth5, 1, 5)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
// The remaining deep counts.
BENCHMARK_CAPTURE(RunPerft, endgame_depth7, 2, 7)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(RunPerft, promotions_depth5, 3, 5)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(RunPerft, middlegame_depth5, 4, 5)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(RunPerft, castled_depth5, 5, 5)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

BENCHMARK_MAIN();
