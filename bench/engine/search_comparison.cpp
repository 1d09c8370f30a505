// Both searches side by side: on each position of a fixed set, one second of the
// original search and one of the strong search, with the nodes per second and
// the depth each completed. The original counts the moves of every list it
// builds as nodes, the strong search every position it enters: the node rates
// of the two are not the same measure, the depths are. With --depth N only the
// strong search runs, to that depth on every position: its node count tells
// whether a change kept the tree, its time how much faster the tree is searched.

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/console/console.h"
#include "engine/search_engine.h"
#include "engine/search_host.h"
#include "engine/strong_search.h"
#include "rules/fen.h"

namespace {


constexpr std::int64_t BudgetMs = 1000;

std::int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Ends the original search once the budget has passed, as the engine console does
// with a GUI's move time.
class OneSecondHost final : public SearchHost {
public:
    explicit OneSecondHost(SearchEngine& engine)
        : engine_(engine)
    {
        SetSearchHost(this);
    }
    ~OneSecondHost() override { SetSearchHost(nullptr); }

    void Start() { start_ = NowMs(); }
    std::uint32_t StartTimer(HostWindow, std::uint32_t id, HostTimerCallback) override
    {
        return id;
    }
    void StopTimer(HostWindow, std::uint32_t) override { }
    PumpResult PumpOneMessage() override
    {
        if ((++pumps_ & 63) == 0 && NowMs() - start_ >= BudgetMs)
            engine_.timeUp = 1;
        return PumpResult::Idle;
    }
    void PostCloseToMainWindow() override { }
    void ShowWarning(HostWindow, const char*, const char*) override { }
    std::int64_t Now() override { return NowMs() / 1000; }

private:
    SearchEngine& engine_;
    std::int64_t start_ = 0;
    unsigned pumps_ = 0;
};

// The strong search alone, to a fixed depth on every position.
int FixedDepth(int depth)
{
    StrongSearch strong;
    strong.poll = [] { return false; };
    std::printf("%-4s %12s %10s %12s\n", "pos", "nodes", "ms", "nodes/s");
    std::int64_t nodes = 0, ms = 0;
    int index = 0;
    for (const char* fen : BenchPositions) {
        Board board;
        ReadFen(fen, board);
        GameHistory().Clear();
        strong.ClearHash();
        StrongLimits limits;
        limits.depth = depth;
        StrongInfo info;
        strong.FindMove(board, limits, info);
        std::int64_t spent = std::max<std::int64_t>(info.milliseconds, 1);
        std::printf("%-4d %12" PRId64 " %10" PRId64 " %12" PRId64 "\n", ++index, info.nodes,
            spent, info.nodes * 1000 / spent);
        nodes += info.nodes;
        ms += spent;
    }
    std::printf("%-4s %12" PRId64 " %10" PRId64 " %12" PRId64 "\n", "all", nodes, ms,
        nodes * 1000 / std::max<std::int64_t>(ms, 1));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--depth") == 0)
        return FixedDepth(std::atoi(argv[2]));
    SearchEngine original;
    OneSecondHost host(original);
    StrongSearch strong;
    std::printf("%-4s %18s %8s   %18s %8s\n", "pos", "original nodes/s", "depth", "strong nodes/s",
        "depth");
    double sums[2] = {0, 0};
    int depths[2] = {0, 0};
    int index = 0;
    for (const char* fen : BenchPositions) {
        Board board;
        ReadFen(fen, board);

        GameHistory().Clear();
        SearchResult result;
        host.Start();
        std::int64_t start = NowMs();
        original.FindMove(
            nullptr, board, TimeControl{20, 0, FixedTimePerMove}, result, NullMove, false);
        std::int64_t originalMs = std::max<std::int64_t>(NowMs() - start, 1);
        std::int64_t originalRate = result.nodes * 1000 / originalMs;

        GameHistory().Clear();
        strong.ClearHash();
        StrongLimits limits;
        limits.hardMs = BudgetMs;
        StrongInfo info;
        strong.FindMove(board, limits, info);
        std::int64_t strongRate = info.nodes * 1000 / std::max<std::int64_t>(info.milliseconds, 1);

        std::printf("%-4d %18" PRId64 " %8d   %18" PRId64 " %8d\n", ++index, originalRate,
            result.completedDepth, strongRate, info.depth);
        sums[0] += static_cast<double>(originalRate);
        sums[1] += static_cast<double>(strongRate);
        depths[0] += result.completedDepth;
        depths[1] += info.depth;
    }
    int n = index;
    std::printf("%-4s %18.0f %8.1f   %18.0f %8.1f\n", "mean", sums[0] / n,
        static_cast<double>(depths[0]) / n, sums[1] / n, static_cast<double>(depths[1]) / n);
    return 0;
}
