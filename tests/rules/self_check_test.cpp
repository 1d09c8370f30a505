// Built against the rules compiled with the self-check: every make and unmake
// below recounts the whole board and aborts on the first difference.

#include <gtest/gtest.h>

#include "perft_positions.h"
#include "rules/perft.h"
#include "rules_test_util.h"

TEST(SelfCheck, PerftWalkKeepsEveryBoardFieldExact)
{
    const int depths[] = {3, 2, 4, 3, 2, 2};
    int i = 0;
    for (const PerftPosition& p : PerftPositions) {
        Board board = FromFen(p.fen);
        Perft perft;
        int depth = depths[i++];
        EXPECT_EQ(perft.Count(board, depth), p.nodes[depth - 1]) << p.fen;
    }
}

TEST(SelfCheck, CrowdedPositionsKeepAnExactTable)
{
    for (const CrowdedPosition& p : CrowdedPositions) {
        Board board = FromFen(p.fen);
        Perft perft;
        EXPECT_GT(perft.Count(board, p.depth - 1), 0u) << p.fen;
        EXPECT_TRUE(board.SelfCheck()) << p.fen;
    }
}

TEST(SelfCheck, ACorruptBoardStopsTheProgram)
{
    Board board;
    board.material[White].value = 0;
    ReversibleMove rm(board, Sq("e2"), Sq("e4"));
    EXPECT_DEATH(MakeMove(board, rm), "self-check failed after make");
}
