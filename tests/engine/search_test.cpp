/*
 * Tests the search from whole calls of FindMove down to single decisions inside it. Many tests go
 * through Find, which clears the shared result and runs iterative deepening under a given time
 * control; others set the engine's fields by hand and call one method, such as SearchNode or
 * SkipInQuiescence. A TestHost stands in for timers, time and the message pump, so time and
 * interruptions are scripted. Game history, killers, the search clock and the table of active
 * searches are global, which is why the fixture resets or checks them around each test.
 */
#include "engine/search_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/evaluation.h"
#include "engine/move_ordering.h"
#include "rules/fen.h"
#include "rules/move_generator.h"
#include "rules/notation.h"
#include "test_host.h"
#include "test_position.h"

namespace {

// White to move with many legal replies and no forced result, for tests that need a search of
// several iterations. White may castle short here, which the reuse test needs for its seeded line.
constexpr const char* Middlegame =
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";

// The first number is a depth only under FixedPly. With FixedTimePerMove the same slot holds
// seconds, and GameInFixedTime reads minutes from the second.
TimeControl Plies(int n) { return {n, 0, FixedPly}; }

// Every test gets a fresh host, an empty game history and a clean killer table.
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameHistory().Clear();
        Killers().Clear();
    }
    void TearDown() override
    {
        // A search has to take itself off the active table and kill its timer however it ended. A
        // test that fills the table by hand must empty it again before this check.
        EXPECT_EQ(ActiveSearches().count, 0);
        EXPECT_TRUE(host.timers.empty());
        GameHistory().Clear();
        // A test may install a clock that lives on its own stack, so the global pointer must be
        // dropped before the next test runs.
        SetSearchClock(nullptr);
    }

    // Runs a search with no predicted move and reuse refused, starting from a cleared result.
    // Anything found in result afterwards therefore comes from this search.
    Move Find(SearchEngine& engine, const Board& board, const TimeControl& control)
    {
        result.Clear();
        return engine.FindMove(nullptr, board, control, result, Move(), false);
    }

    TestHost host;
    SearchResult result;
};

TEST_F(SearchTest, RootOutcomes)
{
    // Drawn outcomes are scored from the static evaluation, so their expected value is computed
    // from the board when valueIsMinusEvaluate is set, and value is then ignored.
    struct Case {
        const char* name;
        const char* fen;
        int code;
        bool valueIsMinusEvaluate;
        int value;
        const char* from;  // nullptr: the null move
        const char* to;
    };
    // Mate scores count plies from the root: being mated at once is -10000, and mating with the
    // next move is 10000 - 1 = 9999.
    const Case cases[] = {
        {"mate in one", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", ResultMateInOne, false, 9999, "a1",
            "a8"},
        {"mated", "6k1/5ppp/8/8/8/8/5PPP/r5K1 w - - 0 1", ResultMated, false, -10000, nullptr,
            nullptr},
        {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", ResultStalemate, true, 0, nullptr, nullptr},
        {"bare kings", "8/8/3k4/8/8/4K3/8/8 w - - 0 1", ResultDraw, true, 0, nullptr, nullptr},
        {"knight alone", "8/8/3k4/8/8/4K3/8/5N2 w - - 0 1", ResultDraw, true, 0, nullptr, nullptr},
        {"bishops of one colour", "8/8/4k3/8/2b5/8/4K3/3B4 w - - 0 1", ResultDraw, true, 0, nullptr,
            nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = FromFen(c.fen);
        SearchEngine engine;
        Move move = Find(engine, board, Plies(3));
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.value, c.valueIsMinusEvaluate ? -Evaluate(board).value : c.value);
        if (c.from == nullptr)
            EXPECT_TRUE(move.IsNull()) << MoveImage(move);
        else
            EXPECT_EQ(move, M(c.from, c.to));
        // Entry 0 is null in a finished result, also when a move was found. The move to play is
        // the return value.
        EXPECT_TRUE(result.moves[0].IsNull());
    }
}

TEST_F(SearchTest, MateEndsTheDeepening)
{
    SearchEngine engine;
    // Six plies are allowed, but a mate found in the first iteration leaves nothing for a deeper
    // one to improve. The position already lost below stops at depth 1 too.
    Move move = Find(engine, FromFen("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"), Plies(6));
    EXPECT_EQ(move, M("a1", "a8"));
    EXPECT_EQ(result.depthReached, 1);
    Find(engine, FromFen("6k1/5ppp/8/8/8/8/5PPP/r5K1 w - - 0 1"), Plies(6));
    EXPECT_EQ(result.depthReached, 1);
}

TEST_F(SearchTest, ThirdRepetitionIsADrawAtTheRoot)
{
    Board board;
    const char* cycle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    // Each cycle brings the knights home in four plies and so returns to the start position. The
    // ASSERT inside leaves only the lambda, not the test.
    auto play = [&](int cycles) {
        for (int n = 0; n < cycles; ++n) {
            for (const char* text : cycle) {
                Move move = ParseMove(board, board.sideToMove, text);
                ASSERT_FALSE(move.IsNull()) << text;
                // Has to be built before MakeMove, while the board still shows the position the
                // move starts from.
                ReversibleMove rm(board, move);
                MakeMove(board, rm);
                GameHistory().Push(board, rm);
            }
        }
    };
    // The initial position was never pushed, so two cycles put it in the history twice, at plies 4
    // and 8. The third occurrence comes at ply 12, after the extra cycle below.
    play(2);
    SearchEngine engine;
    Move move = Find(engine, board, Plies(2));
    EXPECT_EQ(result.code, ResultNormal);
    EXPECT_TRUE(IsLegal(board, move));
    EXPECT_EQ(GameHistory().Top(), 8);  // the search pops all it pushed

    play(1);
    move = Find(engine, board, Plies(2));
    EXPECT_EQ(result.code, ResultDraw);
    EXPECT_EQ(result.value, -Evaluate(board).value);
    EXPECT_TRUE(move.IsNull());
}

TEST_F(SearchTest, IsDrawByMaterial)
{
    struct Case {
        const char* fen;
        bool draw;
    };
    // A lone minor piece draws for either side. With a bishop each, c4 and d1 are both light
    // squares and draw, while b4 is dark and does not. Bishop against knight, knight against
    // knight and two bishops on one side are not counted as draws.
    const Case cases[] = {
        {"8/8/3k4/8/8/4K3/8/8 w - - 0 1", true},
        {"8/8/3k4/8/8/4K3/8/5B2 b - - 0 1", true},
        {"n7/8/3k4/8/8/4K3/8/8 w - - 0 1", true},
        // One bishop each: the colour of their squares decides, not their slots.
        {"8/8/4k3/8/2b5/8/4K3/3B4 w - - 0 1", true},
        {"b7/8/4k3/8/8/8/4K3/7B w - - 0 1", true},
        {"8/8/4k3/8/1b6/8/4K3/3B4 w - - 0 1", false},
        {"8/8/4k3/8/2n5/8/4K3/3B4 w - - 0 1", false},
        {"8/8/4k3/8/2n5/8/4K3/3N4 w - - 0 1", false},
        {"8/8/4k3/8/8/8/4K3/2BB4 w - - 0 1", false},
        {"8/8/4k3/8/8/8/4KP2/8 w - - 0 1", false},
        {"8/8/4k3/8/8/8/4K3/3R4 w - - 0 1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchEngine::IsDraw(FromFen(c.fen)), c.draw) << c.fen;
}

// The root searched at iterationDepth depth, so that depth 0 makes it the horizon node.
std::int32_t SearchFromRoot(SearchEngine& engine, const char* fen, int depth)
{
    Board board = FromFen(fen);
    // FindMove normally sets this. Calling SearchNode directly skips the deepening, so the depth
    // has to be given here.
    engine.iterationDepth = depth;
    bool stop = false;
    Move line[SearchPlies];
    // The window spans the whole range of mate scores, so the value returned is not cut short by a
    // bound at the root.
    return engine.SearchNode(board, -10000, 10000, 0, true, &stop, line);
}

TEST_F(SearchTest, HorizonNodeWithAThreatenedPieceIsSearchedAtFullWidth)
{
    // The knight on e4 is attacked by a pawn: all 13 moves at the horizon, no stand-pat.
    SearchEngine threatened;
    // The knight has 8 moves and the king 5, which gives the 13 nodes expected. A node that stood
    // pat would count none of them.
    SearchFromRoot(threatened, "4k3/8/8/3p4/4N3/8/8/4K3 w - - 0 1", 0);
    EXPECT_GE(threatened.nodes, 13);
    // Nothing threatened and nothing to take: the node stands pat.
    SearchEngine quiet;
    const char* calm = "4k3/8/8/p7/4N3/8/8/4K3 w - - 0 1";
    // Standing pat returns the static evaluation itself. The count stays 0 because the root node
    // is not counted, only the moves tried from it.
    EXPECT_EQ(SearchFromRoot(quiet, calm, 0), Evaluate(FromFen(calm)).value);
    EXPECT_EQ(quiet.nodes, 0);
}

TEST_F(SearchTest, StalemateWithAThreatenedPinnedPieceIsStalemateAtEveryDepth)
{
    // Black has a boxed king and one pinned piece that a pawn or a knight attacks, so
    // the horizon node opens to full width and finds every move illegal. That is
    // stalemate there as below the horizon, never a mate.
    const char* cases[] = {
        "5K1k/6r1/6PP/8/8/8/8/B7 b - - 0 1",  // rook on g7 pinned by the bishop
        "R5bk/8/5N1P/8/8/8/8/K7 b - - 0 1",   // bishop on g8 pinned by the rook
        "5N1k/5Kn1/7P/8/8/8/8/B7 b - - 0 1",  // knight on g7 pinned by the bishop
    };
    for (const char* fen : cases) {
        // Depth 0 makes the root itself the horizon node, while 1 and 2 put it above the horizon.
        // All three must give the same value and result code.
        for (int depth = 0; depth <= 2; ++depth) {
            SCOPED_TRACE(std::string(fen) + " at depth " + std::to_string(depth));
            SearchEngine engine;
            EXPECT_EQ(SearchFromRoot(engine, fen, depth), -Evaluate(FromFen(fen)).value);
            EXPECT_EQ(engine.resultCode, ResultStalemate);
            EXPECT_GT(engine.nodes, 0);  // the pinned piece's moves, all tried
        }
    }
}

TEST_F(SearchTest, StalematingMoveAtTheHorizonIsNoMate)
{
    // Kh7 would leave White only the pinned rook, attacked by the bishop, and a king
    // boxed in by the rook and the queen: stalemate. Qc5 mates in two instead.
    Board board = FromFen("6k1/8/3q2b1/5R2/4K3/2r5/8/8 b - - 0 1");
    for (int depth = 1; depth <= 4; ++depth) {
        SCOPED_TRACE(depth);
        SearchEngine engine;
        Move move = Find(engine, board, Plies(depth));
        EXPECT_EQ(move, M("d6", "c5")) << MoveImage(move);
        // Mate on the third ply: queen move, reply, mate, hence 10000 - 3. The same value is
        // expected at a nominal depth of 1, so the search must look past its depth limit along
        // this line.
        EXPECT_EQ(result.value, 10000 - 3);
        EXPECT_EQ(result.code, ResultNormal);
    }
}

TEST_F(SearchTest, SingleLegalReplyEndsAfterTheFirstIteration)
{
    // Only Ka2: b1 and b2 are covered by the rook and the king.
    Board board = FromFen("1r6/8/8/8/8/8/2k5/K7 w - - 0 1");
    SearchEngine engine;
    Move move = Find(engine, board, Plies(6));
    EXPECT_EQ(move, M("a1", "a2"));
    EXPECT_EQ(result.depthReached, 1);
    EXPECT_EQ(result.completedDepth, 1);
    // The same stop under a time budget. Here completedDepth stays one below depthReached, as it
    // does in the timed test, whereas the fixed-ply search above reports 1 for both.
    move = Find(engine, board, {30, 0, FixedTimePerMove});
    EXPECT_EQ(move, M("a1", "a2"));
    EXPECT_EQ(result.depthReached, 1);
    EXPECT_EQ(result.completedDepth, 0);
}

TEST_F(SearchTest, FixedPlyDepths)
{
    Board board = FromFen(Middlegame);
    SearchEngine engine;
    // Ply 0 starts no iteration.
    Move move = Find(engine, board, Plies(0));
    EXPECT_TRUE(move.IsNull());
    // The depth is reported as 1 although no iteration ran. The null move and the node count of 0
    // are what show that nothing was searched.
    EXPECT_EQ(result.completedDepth, 1);
    EXPECT_EQ(result.code, ResultNormal);
    EXPECT_EQ(result.nodes, 0);

    move = Find(engine, board, Plies(1));
    EXPECT_TRUE(IsLegal(board, move));
    EXPECT_EQ(result.completedDepth, 1);
    EXPECT_EQ(result.depthReached, 1);

    move = Find(engine, board, Plies(3));
    EXPECT_TRUE(IsLegal(board, move));
    EXPECT_EQ(result.completedDepth, 3);
    EXPECT_GT(result.nodes, 0);
    EXPECT_GT(result.evaluations, 0);
    // The result keeps the line beyond the move played: entry 1 answers it.
    EXPECT_TRUE(result.moves[0].IsNull());
    // Entry 1 is the reply to the returned move, so it can be judged only on the board after that
    // move.
    Board after = board;
    MakeMove(after, ReversibleMove(after, move));
    EXPECT_TRUE(IsLegal(after, result.moves[1])) << MoveImage(result.moves[1]);

    // Ply 0 again: nothing of the deeper search is left in the figures.
    move = Find(engine, board, Plies(0));
    EXPECT_TRUE(move.IsNull());
    // The engine and its depth 3 search are reused on purpose: a figure left standing from that
    // search would show up here.
    EXPECT_EQ(result.depthReached, 0);
    EXPECT_EQ(result.completedDepth, 1);
}

TEST_F(SearchTest, PrincipalVariationReplaysFromTrickyPositions)
{
    // Castling, en passant, promotions, pins and checks.
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        Board board = FromFen(fen);
        SearchEngine engine;
        Move move = Find(engine, board, Plies(3));
        ASSERT_TRUE(IsLegal(board, move)) << MoveImage(move);
        EXPECT_EQ(GameHistory().Top(), 0);
        Board line = board;
        MakeMove(line, ReversibleMove(line, move));
        // Starts at 1 because the move at the root was returned and entry 0 is null. An entry left
        // over from another branch would probably be illegal on the replayed board, so the whole
        // line is played out up to its first null move.
        for (int ply = 1; ply < SearchPlies && !result.moves[ply].IsNull(); ++ply) {
            ASSERT_TRUE(IsLegal(line, result.moves[ply]))
                << ply << ": " << MoveImage(result.moves[ply]);
            MakeMove(line, ReversibleMove(line, result.moves[ply]));
        }
    }
}

TEST_F(SearchTest, FindsTheWinOfAHangingQueen)
{
    // Black's queen on h4 is en prise to the knight on f3.
    Board board = FromFen("rnb1kbnr/pppp1ppp/8/4p3/4P2q/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    SearchEngine engine;
    EXPECT_EQ(Find(engine, board, Plies(3)), M("f3", "h4"));
    // A queen counts 576 in the move ordering tests. The bound of 400 leaves room for positional
    // terms while still requiring the win of the queen.
    EXPECT_GT(result.value, 400);
}

// Records the windows of the root searches and answers from a script.
class ScriptedEngine : public SearchEngine {
public:
    std::int32_t SearchRoot(
        Board& board, std::int32_t alpha, std::int32_t beta, bool* stopFlag) override
    {
        // Recorded before anything is answered, so a re-search within one iteration appears as a
        // second window with the same depth.
        windows.push_back({iterationDepth, alpha, beta});
        // Taken on the first call only, before a real search can overwrite the killers and the
        // line. This shows the state that FindMove prepared, which the reuse test examines.
        if (windows.size() == 1) {
            firstKiller = Killers().Load(0);
            firstLine.assign(principalVariation.get(), principalVariation.get() + 3);
        }
        // With an empty script the real search runs, so the same class can also just observe.
        // Scripted values are used up from the front, one for each root search.
        if (script.empty())
            return SearchEngine::SearchRoot(board, alpha, beta, stopFlag);
        std::int32_t value = script.front();
        script.erase(script.begin());
        return value;
    }

    struct Window {
        int depth;
        std::int32_t alpha;
        std::int32_t beta;
    };
    std::vector<std::int32_t> script;
    std::vector<Window> windows;
    Move firstKiller;
    std::vector<Move> firstLine;
};

TEST_F(SearchTest, AspirationWindowsAllowOneReSearch)
{
    Board board = FromFen(Middlegame);
    const std::int32_t v = Evaluate(board).value;
    struct Case {
        const char* name;
        std::vector<std::int32_t> script;
        std::vector<std::pair<int, int>> windows;  // relative to v, except the bounds
        std::int32_t value;
    };
    // The tests compare windows after subtracting v, so the absolute bounds -10000 and 9999 are
    // shifted by v as well.
    const int Low = -10000 - v, High = 9999 - v;
    // The first window is v - 250 to v + 250. An answer of v + 300 fails high, so the second
    // search runs from v + 250 up to 9999. Its answer stands even when it falls outside that
    // window again, which keeps an iteration to two root searches.
    const Case cases[] = {
        {"inside", {v + 10}, {{-250, 250}}, v + 10},
        {"high, then low", {v + 300, v - 300}, {{-250, 250}, {250, High}}, v - 300},
        {"low, then high", {v - 300, v + 300}, {{-250, 250}, {Low, -250}}, v + 300},
        {"high twice", {v + 300, v + 400}, {{-250, 250}, {250, High}}, v + 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedEngine engine;
        engine.script = c.script;
        Find(engine, board, Plies(1));
        // Has to stop the test on a mismatch, because the loop below indexes engine.windows by the
        // expected count.
        ASSERT_EQ(engine.windows.size(), c.windows.size());
        for (size_t i = 0; i < c.windows.size(); ++i) {
            EXPECT_EQ(engine.windows[i].alpha - v, c.windows[i].first) << i;
            EXPECT_EQ(engine.windows[i].beta - v, c.windows[i].second) << i;
        }
        EXPECT_EQ(result.value, c.value);
    }
    // The next iteration centres on the value that stood.
    ScriptedEngine engine;
    // The first iteration fails high and settles on v - 300 in its re-search. The second is
    // centred there, v - 550 to v - 50, and v - 290 lies inside, so there are three root searches
    // in all.
    engine.script = {v + 300, v - 300, v - 290};
    Find(engine, board, Plies(2));
    ASSERT_EQ(engine.windows.size(), 3u);
    EXPECT_EQ(engine.windows[2].depth, 2);
    EXPECT_EQ(engine.windows[2].alpha, v - 550);
    EXPECT_EQ(engine.windows[2].beta, v - 50);
}

TEST_F(SearchTest, ReuseStartsFromThePredictedLine)
{
    Board board = FromFen(Middlegame);
    Move predicted = M("h7", "h6");
    Move seeded[] = {M("e1", "g1"), M("f8", "c5")};
    // Builds a new result for each use, because FindMove overwrites the one it is given. Entry 0
    // is the move expected next and the entries after it are the line to continue with.
    auto previous = [&]() {
        SearchResult r;
        r.Clear();
        r.completedDepth = 4;
        r.moves[0] = predicted;
        r.moves[1] = seeded[0];
        r.moves[2] = seeded[1];
        return r;
    };

    // Granted: the deepening starts at depth 3, the line is seeded, the killers shift.
    ScriptedEngine engine;
    // Stored at ply 1, so that it turns up at ply 0 once the table has shifted down by one.
    Killers().Store(M("d2", "d3"), 1);
    result = previous();
    Move move = engine.FindMove(nullptr, board, Plies(3), result, predicted, true);
    ASSERT_FALSE(engine.windows.empty());
    // The earlier search completed depth 4 and one of its plies has since been played, so
    // deepening resumes at 4 - 1 = 3.
    EXPECT_EQ(engine.windows[0].depth, 3);
    EXPECT_EQ(engine.firstLine[0], seeded[0]);
    EXPECT_EQ(engine.firstLine[1], seeded[1]);
    EXPECT_TRUE(engine.firstLine[2].IsNull());
    EXPECT_EQ(engine.firstKiller, M("d2", "d3"));
    EXPECT_TRUE(IsLegal(board, move));

    struct Refusal {
        const char* name;
        Move last;
        bool allowed;
        int completedDepth;
    };
    // Each case breaks one condition of reuse and leaves the others met, so a refusal can be put
    // down to that condition.
    const Refusal refusals[] = {
        {"not allowed", predicted, false, 4},
        {"another move was played", M("a7", "a6"), true, 4},
        {"too shallow", predicted, true, 1},
        // A finished result's entry 0 is null: a null last move must not match it.
        {"null last move", Move(), true, 4},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        ScriptedEngine refused;
        Killers().Store(M("d2", "d3"), 1);
        result = previous();
        result.completedDepth = c.completedDepth;
        // Makes entry 0 null as well, so that the last move and the prediction compare equal and
        // only a check for null can refuse the reuse.
        if (c.last.IsNull())
            result.moves[0] = Move();
        refused.FindMove(nullptr, board, Plies(2), result, c.last, c.allowed);
        ASSERT_FALSE(refused.windows.empty());
        EXPECT_EQ(refused.windows[0].depth, 1);
        EXPECT_TRUE(refused.firstLine[0].IsNull());
        // On a refusal the killers are cleared, not shifted: the move stored at ply 1 must not
        // reach ply 0.
        EXPECT_TRUE(refused.firstKiller.IsNull());
    }
}

TEST_F(SearchTest, TimedSearchEndsWhenTheBudgetIsSpent)
{
    // Counts the ticks and reports a settable number of used seconds, so the budget for a whole
    // game can be tested without playing one.
    struct CountingClock : SearchClock {
        void Tick() override { ++ticks; }
        std::int32_t SecondsUsed(int) override { return used; }
        int ticks = 0;
        std::int32_t used = 0;
    } clock;
    SetSearchClock(&clock);
    host.millisPerPump = 2;
    Board board = FromFen(Middlegame);
    SearchEngine engine;
    std::int64_t start = host.now;
    Move move = Find(engine, board, {2, 0, FixedTimePerMove});
    EXPECT_TRUE(IsLegal(board, move));
    EXPECT_EQ(result.code, ResultNormal);
    // The budget equals the 2 seconds given. Time has to exceed it, not just reach it, so the
    // search ends at second 3 with three ticks.
    EXPECT_EQ(engine.budgetSeconds, 2u);
    // The timer fires each second; more than two seconds end the search.
    EXPECT_EQ(host.now - start, 3);
    EXPECT_EQ(result.seconds, 3);
    EXPECT_EQ(clock.ticks, 3);
    EXPECT_LT(result.depthReached, 20);
    // The iteration that was running when time ran out does not count as completed.
    EXPECT_EQ(result.completedDepth, result.depthReached - 1);
    EXPECT_EQ(host.timersStarted, 1);

    // A game in fixed time reads the clock: 20 seconds left of 5 minutes at move 0.
    clock.used = 280;
    Find(engine, board, {0, 5, GameInFixedTime});
    EXPECT_EQ(engine.budgetSeconds, 1u);
}

TEST_F(SearchTest, FixedPlyIsNeverStoppedByTheTimer)
{
    // Makes simulated time run far faster than in the timed test, so that many seconds pass while
    // three plies are searched. All three must still be completed.
    host.millisPerPump = 1000;
    Board board = FromFen(Middlegame);
    SearchEngine engine;
    Move move = Find(engine, board, Plies(3));
    EXPECT_TRUE(IsLegal(board, move));
    EXPECT_EQ(result.completedDepth, 3);
    EXPECT_GT(result.seconds, 10);
}

TEST_F(SearchTest, InterruptionsAbortTheSearch)
{
    Board board = FromFen(Middlegame);
    // Forty uneventful pump results come first, so that the search is already under way when the
    // interruption arrives.
    std::vector<std::function<PumpResult()>> idle(40, [] { return PumpResult::Dispatched; });

    // A close request: the search ends, the timer goes and the close is posted again.
    {
        SearchEngine engine;
        host.actions = idle;
        host.actions.push_back([] { return PumpResult::CloseRequest; });
        Move move = Find(engine, board, Plies(6));
        EXPECT_EQ(result.code, ResultAborted);
        EXPECT_EQ(host.closesPosted, 1);
        EXPECT_EQ(host.timersKilled, 1);
        // Whether a move is known depends on how far the search had come when it was cut off, so
        // both outcomes are accepted.
        EXPECT_TRUE(move.IsNull() || IsLegal(board, move));
        EXPECT_LT(result.completedDepth, 6);
    }
    // A command handled inside the search stops it.
    {
        SearchEngine engine;
        host.actions = idle;
        host.actions.push_back([&engine] {
            engine.Stop();
            return PumpResult::Dispatched;
        });
        Move move = Find(engine, board, Plies(6));
        EXPECT_EQ(result.code, ResultAborted);
        EXPECT_TRUE(move.IsNull() || IsLegal(board, move));
        // Still the one close from the block above, as both blocks share the host. Stopping by
        // command posts none.
        EXPECT_EQ(host.closesPosted, 1);
        // Stop has no lasting effect: the next search runs in full.
        Find(engine, board, Plies(2));
        EXPECT_EQ(result.code, ResultNormal);
        EXPECT_EQ(result.completedDepth, 2);
    }
}

TEST_F(SearchTest, NoTimerMeansNoSearch)
{
    host.timersAvailable = false;
    Board board = FromFen(Middlegame);
    SearchEngine engine;
    result.Clear();
    // Marker values: a search that cannot start must leave the caller's result untouched, and
    // these would reveal a write.
    result.value = 1234;
    result.completedDepth = 7;
    Move move = engine.FindMove(nullptr, board, Plies(3), result, Move(), false);
    EXPECT_TRUE(move.IsNull());
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0], "Too many clocks or timers!");
    EXPECT_EQ(host.warningCaption, "");
    EXPECT_EQ(result.value, 1234);
    EXPECT_EQ(result.completedDepth, 7);

    // A ninth search nested in eight running ones gets no timer slot either.
    host.timersAvailable = true;
    SearchEngine running[ActiveSearchTable::Capacity];
    ActiveSearchTable& active = ActiveSearches();
    // Fills the table with engines that never run, which is enough to make the next search find no
    // free slot.
    for (SearchEngine& other : running)
        active.searches[active.count++] = &other;
    move = engine.FindMove(nullptr, board, Plies(3), result, Move(), false);
    // The refused search must neither take a slot nor release one that belongs to another search.
    EXPECT_EQ(active.count, ActiveSearchTable::Capacity);
    // The entries point to local engines, and TearDown expects an empty table.
    active.count = 0;
    EXPECT_TRUE(move.IsNull());
    EXPECT_EQ(host.warnings.size(), 2u);
    EXPECT_EQ(host.timersStarted, 0);
    EXPECT_EQ(result.value, 1234);
}

TEST_F(SearchTest, EasyMoveStop)
{
    struct Case {
        const char* name;
        int type;
        int movesSearched;
        int iterationIndex;
        int elapsed;
        int second;  // rootScores[1]; rootScores[0] is 300
        bool sameBest;
        int previousValue;  // iterationValue of the last iteration
        bool stops;
    };
    // The first two rows stop, and the second sits right at the limits; the others each miss one
    // condition. With a budget of 30, 11 seconds exceed a third and 10 do not. A lead of 300 - 171
    // = 129 is enough and 128 is not. A drop from 332 to 300 is tolerated, a drop from 333 is not.
    // At least two root moves and iteration index 3 are needed, and fixed time per move does not
    // stop early.
    const Case cases[] = {
        {"settled", GameInFixedTime, 2, 3, 11, 100, true, 310, true},
        {"tournament", Tournament, 5, 6, 11, 171, true, 332, true},
        {"fixed time per move", FixedTimePerMove, 2, 3, 11, 100, true, 310, false},
        {"second root move", GameInFixedTime, 1, 3, 11, 100, true, 310, false},
        {"too shallow", GameInFixedTime, 2, 2, 11, 100, true, 310, false},
        {"a third of the budget", GameInFixedTime, 2, 3, 10, 100, true, 310, false},
        {"close second", GameInFixedTime, 2, 3, 11, 172, true, 310, false},
        {"new best move", GameInFixedTime, 2, 3, 11, 100, false, 310, false},
        {"score dropped", GameInFixedTime, 2, 3, 11, 100, true, 333, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchEngine engine;
        engine.timeControl = {40, 10, c.type};
        engine.budgetSeconds = 30;
        // Moves the start into the past in place of running the clock, so the elapsed time is
        // exact.
        engine.startTime = host.now - c.elapsed;
        engine.iterationIndex = c.iterationIndex;
        engine.rootMoves[0] = M("e2", "e4");
        engine.rootScores[0] = 300;
        engine.rootScores[1] = c.second;
        // The last iteration's best move has to match rootMoves[0]. The d2-d4 variant stands for a
        // search that has just changed its mind.
        engine.iterationBest[c.iterationIndex] = c.sameBest ? M("e2", "e4") : M("d2", "d4");
        engine.iterationValue[c.iterationIndex] = c.previousValue;
        engine.EasyMoveStop(c.movesSearched);
        EXPECT_EQ(engine.timeUp != 0, c.stops);
    }
}

TEST_F(SearchTest, LaterIterationsReorderTheRootList)
{
    // The previous iteration's scores, the best move winning its tie, then the
    // others by their scores plus ScoreMove.
    Board board = FromFen(Middlegame);
    SearchEngine engine;
    const Move moves[] = {M("a2", "a3"), M("f3", "e5"), M("d2", "d4"), M("h2", "h3")};
    const std::int32_t scores[] = {40, 40, 20, 20};
    for (int i = 0; i < 4; ++i) {
        engine.rootMoves[i] = moves[i];
        engine.rootScores[i] = scores[i];
    }
    engine.rootCount = 4;
    // Tells PrepareMoves that the root arrays hold scores from an earlier iteration, so it orders
    // by them.
    engine.rootListValid = 1;
    // Names f3-e5 as the best move. It ties with a2-a3 at 40, and one extra point, 41 in the check
    // below, puts it in front.
    engine.principalVariation[0] = moves[1];
    Move list[MoveCapacity];
    MoveGenerator generator(board);
    ASSERT_EQ(engine.PrepareMoves(board, generator, 0, list, false), 4);
    EXPECT_EQ(list[0], moves[1]);
    EXPECT_EQ(engine.rootScores[0], 41);
    // Expected scores of the other three moves, built from the same ScoreMove the engine uses, so
    // the test does not depend on fixed evaluation numbers.
    std::vector<std::pair<std::int32_t, int>> rest;
    for (int i : {0, 2, 3})
        rest.push_back({scores[i] + ScoreMove(board, moves[i]), i});
    for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(engine.rootScores[k], std::max({rest[0].first, rest[1].first, rest[2].first}))
            << k;
        auto top = std::max_element(rest.begin(), rest.end());
        EXPECT_EQ(list[k], moves[top->second]) << k;
        rest.erase(top);
    }
}

TEST_F(SearchTest, ACutOffByARecaptureIsNoKiller)
{
    // White's only capture, exd5, refutes at once; it is stored as the killer of
    // ply 1 unless the move before it went to d5.
    struct Case {
        const char* previousDest;
        bool stored;
    };
    for (Case c : {Case{"d5", false}, Case{"a6", true}}) {
        Killers().Clear();
        Board board = FromFen("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
        SearchEngine engine;
        engine.iterationDepth = 2;
        // The node is searched at ply 1, so the move that led to it has to be placed in slot 0 by
        // hand. Its destination decides whether exd5 counts as a recapture.
        engine.pathMoves[0].start = ParseSquare('d', '7');
        engine.pathMoves[0].dest = ParseSquare(c.previousDest[0], c.previousDest[1]);
        bool stop = false;
        Move line[SearchPlies];
        // With beta at -5000 any ordinary score is a cut-off, so the first move searched refutes
        // and the killer rule comes into play at once.
        EXPECT_GE(engine.SearchNode(board, -10000, -5000, 1, false, &stop, line), -5000);
        EXPECT_EQ(Killers().Load(1) == M("e4", "d5"), c.stored) << c.previousDest;
    }
}

TEST_F(SearchTest, SkipInQuiescence)
{
    struct Case {
        const char* name;
        const char* fen;
        const char* from;
        const char* to;
        int promotion;
        int ply;  // the depth limit is 2, no extensions
        bool inCheck;
        bool skipped;
    };
    // The white pawn's two-square step takes nothing and gives no check, so only ply and inCheck
    // decide whether it is skipped.
    const char* quiet = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
    // The queen's capture on d6 loses to the knight on b7.
    const char* backedByRook = "k7/1n6/3p4/8/3Q4/8/8/3RK3 w - - 0 1";
    // A bishop on d1 does not reach d6, so nothing recaptures after the knight takes the queen.
    // The rook in the position above does.
    const char* backedByBishop = "k7/1n6/3p4/8/3Q4/8/8/3BK3 w - - 0 1";
    const char* guardedByPawn = "k7/1n2p3/3p4/8/3Q4/8/8/3RK3 w - - 0 1";
    // With the limit at 2, moves at ply 1 are kept, evasions are kept at ply 4 but not at 5, and
    // at ply 6 even a winning capture is dropped. En passant is skipped like a quiet move, as its
    // target square is empty. A losing capture survives when a rook backs it, but not when a pawn
    // guards the square.
    const Case cases[] = {
        {"above the limit", quiet, "e2", "e4", NoPiece, 1, false, false},
        {"quiet at the limit", quiet, "e2", "e4", NoPiece, 2, false, true},
        {"evasion near the limit", quiet, "e2", "e4", NoPiece, 4, true, false},
        {"evasion too deep", quiet, "e2", "e4", NoPiece, 5, true, true},
        {"end of the tail", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", NoPiece, 6, false,
            true},
        {"winning capture", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", NoPiece, 2, false,
            false},
        {"promotion", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7", "b8", Queen, 3, false, false},
        {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5", "d6", NoPiece, 2, false, true},
        {"losing capture backed by a rook", backedByRook, "d4", "d6", NoPiece, 2, false, false},
        {"losing capture backed by a bishop", backedByBishop, "d4", "d6", NoPiece, 2, false, true},
        {"losing capture onto a pawn's guard", guardedByPawn, "d4", "d6", NoPiece, 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchEngine engine;
        Board board = FromFen(c.fen);
        EXPECT_EQ(engine.SkipInQuiescence(board, c.ply, 2, M(c.from, c.to, c.promotion), c.inCheck),
            c.skipped);
    }
}

TEST_F(SearchTest, TraceWritesTheSearchWhenSwitchedOn)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    SetSearchTrace(stream);
    SearchEngine engine;
    Find(engine, FromFen("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"), Plies(2));
    // Tracing is global, so it is switched off before the stream is read and closed. The rewind
    // that follows is also required between writing to a stream and reading from it.
    SetSearchTrace(nullptr);
    std::rewind(stream);
    std::string text;
    // c is an int so that EOF stays distinct from every character value.
    for (int c; (c = std::fgetc(stream)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(stream);
    EXPECT_NE(text.find("window = ["), std::string::npos);
    EXPECT_NE(text.find("trying 0. a1-a8"), std::string::npos);
    // Two plies were allowed, but the mate ends the search after the first, so the line for ply 1
    // carries the final value.
    EXPECT_NE(text.find("1 ply search result: a1-a8   value = 9999"), std::string::npos);
}

}  // namespace
