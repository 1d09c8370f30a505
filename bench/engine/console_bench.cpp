// The engine console's message pump as the search sees it after every move: the
// idle check of the command queue, which must stay a matter of nanoseconds.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "engine/console/command_queue.h"

namespace {

void IdleQueue(benchmark::State& state)
{
    int fds[2];
    if (pipe(fds) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    {
        CommandQueue queue(fds[0]);
        std::string line;
        for (auto _ : state)
            benchmark::DoNotOptimize(queue.HasWaiting() && queue.TryPop(line));
    }
    close(fds[1]);
    close(fds[0]);
}

BENCHMARK(IdleQueue);

}  // namespace

BENCHMARK_MAIN();
