#include "engine/move_ordering.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/fen.h"
#include "rules/move_generator.h"
#include "test_position.h"

namespace {

class MoveOrderingTest : public ::testing::Test {
protected:
    void SetUp() override { Killers().Clear(); }
    void TearDown() override { Killers().Clear(); }
};

TEST_F(MoveOrderingTest, ShellSortDecidesTheOrderOfEqualScores)
{
    // 0, 5, 5, 0 for a, b, c, d: the gap-2 pass exchanges a and c, then nothing moves.
    Move a = M("a2", "a3"), b = M("b2", "b3"), c = M("c2", "c3"), d = M("d2", "d3");
    Move moves[] = {a, b, c, d};
    std::int32_t scores[] = {0, 5, 5, 0};
    SortMoves(moves, scores, 4);
    EXPECT_EQ(moves[0], c);
    EXPECT_EQ(moves[1], b);
    EXPECT_EQ(moves[2], a);
    EXPECT_EQ(moves[3], d);
    EXPECT_EQ(scores[0], 5);
    EXPECT_EQ(scores[3], 0);

    // Fewer than two moves are left alone.
    Move one[] = {b, a};
    std::int32_t oneScore[] = {1, 9};
    SortMoves(one, oneScore, 1);
    EXPECT_EQ(one[0], b);
    SortMoves(one, oneScore, 0);
    EXPECT_EQ(one[1], a);
}

TEST_F(MoveOrderingTest, CaptureScoresInsideTheTree)
{
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        int score;
    };
    const Case cases[] = {
        // A pawn takes an undefended queen: 576 - 64.
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", 512},
        // A queen takes a pawn, defended or not: (64 - 576) / 16 + 30.
        {"4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1", "d5", -2},
        {"4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", "d1", "d5", -2},
        // A knight takes a rook defended by a pawn: the rook counts in full.
        {"4k3/8/4p3/3r4/8/4N3/8/4K3 w - - 0 1", "e3", "d5", 320},
        // A queen takes a rook defended only by a queen: (320 - 576) / 16 + 30.
        {"3qk3/8/8/3r4/8/8/8/3QK3 w - - 0 1", "d1", "d5", 14},
        // A bishop takes a knight defended by a rook: (192 - 212) / 16 + 30.
        {"3rk3/8/8/3n4/8/1B6/8/4K3 w - - 0 1", "b3", "d5", 29},
        // A king captures as cheaply as a pawn.
        {"4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", "e1", "d2", 128},
    };
    for (const Case& c : cases) {
        Board board = FromFen(c.fen);
        EXPECT_EQ(TreeCaptureScore(board, M(c.from, c.to), 3), c.score) << c.fen;
    }
    // The killer of the ply adds 30.
    Board board = FromFen(cases[0].fen);
    Killers().Store(M("e4", "d5"), 3);
    EXPECT_EQ(TreeCaptureScore(board, M("e4", "d5"), 3), 542);
    EXPECT_EQ(TreeCaptureScore(board, M("e4", "d5"), 4), 512);
}

TEST_F(MoveOrderingTest, OnlyTheFirstEightCapturesAndTheKillerMoveToTheFront)
{
    // The white queen on d4 can take eight black pawns, the knight on h1 a ninth.
    Board board = FromFen("4k3/8/8/2ppp3/2pQp3/2ppp1p1/8/4K2N w - - 0 1");
    Move quiet = M("e1", "f1");
    Move ninth = M("h1", "g3");
    Move list[] = {quiet, M("d4", "c5"), M("d4", "d5"), M("d4", "e5"), M("d4", "c4"), M("d4", "e4"),
        M("d4", "c3"), M("d4", "d3"), M("d4", "e3"), ninth, M("h1", "f2")};
    OrderMoves(board, list, 11, 3);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(list[i].start, ParseSquare('d', '4')) << i;
    EXPECT_EQ(list[9], ninth);
    EXPECT_EQ(list[10], M("h1", "f2"));
    // The quiet move displaced from the front went where the eighth capture was.
    EXPECT_EQ(list[8], quiet);

    // A killer that is no capture joins the front with 30 and beats losing captures.
    Killers().Store(quiet, 2);
    Move withKiller[] = {M("d4", "c5"), quiet, M("d4", "d5")};
    OrderMoves(board, withKiller, 3, 2);
    EXPECT_EQ(withKiller[0], quiet);
}

TEST_F(MoveOrderingTest, RootOrderKeepsTheFirstMoveFirst)
{
    Board board = FromFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    Move list[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(list, false);
    ASSERT_GT(count, 2);
    Move first = list[0];
    OrderMoves(board, list, count, 0);
    EXPECT_EQ(list[0], first);
    // The knight takes the pawn on e5: the best of the rest.
    Board capture = FromFen("r1bqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3");
    count = MoveGenerator(capture).GenerateMoves(list, false);
    OrderMoves(capture, list, count, 0);
    EXPECT_EQ(list[1], M("f3", "e5"));
}

TEST_F(MoveOrderingTest, ScoreMovePlaysThePromotionPiece)
{
    // e8=Q checks the king on h8 along the rank, e8=N does not.
    Board board = FromFen("7k/4P3/8/8/8/8/8/K7 w - - 0 1");
    std::int32_t queen = ScoreMove(board, M("e7", "e8", Queen));
    std::int32_t knight = ScoreMove(board, M("e7", "e8", Knight));
    EXPECT_GT(queen, knight);
}

TEST_F(MoveOrderingTest, KillerTableStoresClearsAndShifts)
{
    KillerTable table;
    table.Clear();
    for (int ply = 0; ply < KillerTable::Plies; ++ply)
        table.Store(Move(ply, ply + 8), ply);
    table.ShiftDown();
    for (int ply = 0; ply + 1 < KillerTable::Plies; ++ply)
        EXPECT_EQ(table.Load(ply), Move(ply + 1, ply + 9)) << ply;
    EXPECT_EQ(table.Load(19), Move(19, 27));
    table.Store(M("e7", "e8", Queen), 4);
    EXPECT_TRUE(table.Matches(M("e7", "e8", Queen), 4));
    EXPECT_FALSE(table.Matches(M("e7", "e8", Rook), 4));
    table.Clear();
    EXPECT_TRUE(table.Load(4).IsNull());
    EXPECT_EQ(table.Load(4).promotion, Queen);  // a cleared entry keeps its promotion
    // Plies beyond the table are ignored.
    table.Store(M("a2", "a3"), 20);
    EXPECT_TRUE(table.Load(20).IsNull());
}

}  // namespace
