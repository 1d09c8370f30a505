/*
 * Checks the node counts of Perft against published numbers and, for crowded positions that have
 * none, against PlainPerft, a second counter. Divide must agree with the plain count, and walking
 * the tree must leave the board unchanged.
 */
#include <gtest/gtest.h>

#include "perft_positions.h"
#include "plain_perft.h"
#include "rules/perft.h"
#include "rules_test_util.h"

namespace {

// Counts above this run in the benchmark, so that the sanitizer build stays quick.
constexpr std::uint64_t MaxTestNodes = 2'200'000;

}  // namespace

TEST(Perft, MatchesThePublishedCounts)
{
    for (const PerftPosition& p : PerftPositions) {
        Board board = FromFen(p.fen);
        const Board before = board;
        Perft perft;
        // Depth d is stored at index d - 1, and the bound on depth is tested first to keep the
        // index inside the array. The starting position stops after depth 4, as 4865609 exceeds
        // MaxTestNodes.
        for (int depth = 1;
             depth <= 8 && p.nodes[depth - 1] != 0 && p.nodes[depth - 1] <= MaxTestNodes; ++depth)
            EXPECT_EQ(perft.Count(board, depth), p.nodes[depth - 1]) << p.fen << " depth " << depth;
        ExpectSamePosition(board, before);
    }
}

TEST(Perft, CountsCrowdedPositionsAsASecondCounterDoes)
{
    // The second counter first earns its trust on the published counts.
    for (const PerftPosition& p : PerftPositions)
        for (int depth = 1; depth <= 3; ++depth)
            EXPECT_EQ(PlainPerft(PlainFromFen(p.fen), depth), p.nodes[depth - 1])
                << p.fen << " depth " << depth;
    for (const CrowdedPosition& p : CrowdedPositions) {
        Board board = FromFen(p.fen);
        const Board before = board;
        Perft perft;
        for (int depth = 1; depth <= p.depth; ++depth)
            EXPECT_EQ(perft.Count(board, depth), PlainPerft(PlainFromFen(p.fen), depth))
                << p.fen << " depth " << depth;
        ExpectSamePosition(board, before);
    }
}

TEST(Perft, DivideSplitsTheCountByRootMove)
{
    // Picked by its place in the table, so a reordering there changes what this test sees.
    const PerftPosition& kiwipete = PerftPositions[1];
    Board board = FromFen(kiwipete.fen);
    Perft perft;
    std::vector<PerftDivide> entries = perft.Divide(board, 2);
    EXPECT_EQ(entries.size(), kiwipete.nodes[0]);
    std::uint64_t total = 0;
    for (const PerftDivide& entry : entries)
        total += entry.nodes;
    EXPECT_EQ(total, kiwipete.nodes[1]);
    EXPECT_STREQ(MoveImage(entries.front().move), "e1-g1");  // castling is generated first
    // At depth 0 the position itself is the one node, and there are no root moves to list.
    EXPECT_EQ(perft.Count(board, 0), 1u);
    EXPECT_TRUE(perft.Divide(board, 0).empty());
}
