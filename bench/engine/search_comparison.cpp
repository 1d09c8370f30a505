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

#include "engine/search_engine.h"
#include "engine/search_host.h"
#include "engine/strong_search.h"
#include "rules/fen.h"

namespace {

const char* const Positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/pp2nppp/2n1p3/3pP3/2pP4/P1P2N2/2Q1BPPP/R1B1K2R w KQ - 0 10",
    "8/8/1p1k4/p1p1p3/P1P1P3/1P1K4/8/8 w - - 0 1",
};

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
    for (const char* fen : Positions) {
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
    for (const char* fen : Positions) {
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
