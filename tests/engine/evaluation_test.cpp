#include "engine/evaluation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/random.h"
#include "rules/fen.h"
#include "test_position.h"

namespace {

class EvaluationTest : public ::testing::Test {
protected:
    void TearDown() override { SetRandomizeMoves(false); }
};

TEST_F(EvaluationTest, InitialPositionIsLevelForEitherSide)
{
    EXPECT_EQ(
        Evaluate(FromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")).value, 0);
    EXPECT_EQ(
        Evaluate(FromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1")).value, 0);
}

TEST_F(EvaluationTest, MaterialScoreRewardsTradingDown)
{
    struct Case {
        const char* fen;
        Side side;
        int expected;
    };
    const Case cases[] = {
        // King and rook against king: 320 + (10240 - 4320) / 64.
        {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", White, 412},
        {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", Black, -412},
        // Within two pawns the difference stands alone.
        {"8/8/8/4k3/8/8/8/N1b1K3 w - - 0 1", White, -20},
        {"8/8/8/4k3/8/8/8/N3K3 w - - 0 1", White, 286},
        // Promoted queens push the total past 10240: no bonus, and no penalty either.
        {"QQQQQQQQ/QRRBBNN1/8/8/8/6k1/q7/7K w - - 0 1", White, 6056},
        {"QQQQQQQQ/QRRBBNN1/8/8/8/6k1/q7/7K w - - 0 1", Black, -6056},
    };
    for (const Case& c : cases) {
        Board board = FromFen(c.fen);
        EXPECT_EQ(MaterialScore(board, c.side), c.expected) << c.fen << " side " << c.side;
    }
}

TEST_F(EvaluationTest, KingAndPawnAgainstKingUsesTheSquareRule)
{
    struct Case {
        const char* fen;
        int expected;  // PieceTerm of White
    };
    const Case cases[] = {
        // The pawn runs out of the defending king's square: 450.
        {"8/8/8/P6k/8/8/8/K7 w - - 0 1", 450},
        {"8/8/8/P2k4/8/8/8/K7 w - - 0 1", 450},
        {"8/8/8/P7/4k3/8/8/K7 b - - 0 1", 450},
        // Inside the square: -(25 / 2) + 10 - 8 * 4 with the king far behind.
        {"8/8/2k5/P7/8/8/8/K7 w - - 0 1", -34},
        // Black to move catches it from d5.
        {"8/8/8/P2k4/8/8/8/K7 b - - 0 1", -34},
        // The king in front of its pawn on the same file: 32 + 32 + 10 - 8.
        {"8/3k4/1K6/1P6/8/8/8/8 w - - 0 1", 66},
    };
    for (const Case& c : cases) {
        Board board = FromFen(c.fen);
        PositionalScore(board);
        ASSERT_TRUE(evaluationState.endgamePhase) << c.fen;
        EXPECT_EQ(PieceTerm(board, White), c.expected) << c.fen;
    }
}

TEST_F(EvaluationTest, IsWinning)
{
    struct Case {
        const char* fen;
        bool white;
        bool black;
    };
    const Case cases[] = {
        // A piece besides pawns against a bare king plays for the mate.
        {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", true, false},
        {"8/8/8/4k3/8/8/8/1BN1K3 b - - 0 1", true, false},
        // A lone pawn does not: the square rule decides there.
        {"8/8/8/4k3/8/8/P7/4K3 w - - 0 1", false, false},
        // Otherwise 570 ahead with less than 5000 on the board.
        {"8/p7/8/7k/8/8/8/QR2K3 w - - 0 1", true, false},
        {"8/8/8/1r5k/8/8/8/QQ2K3 w - - 0 1", false, false},
        {"3qk3/8/8/8/8/8/8/4K3 w - - 0 1", false, true},
        {"rnbqkbnr/pppppppp/8/8/8/8/8/4K3 w kq - 0 1", false, true},
    };
    for (const Case& c : cases) {
        Board board = FromFen(c.fen);
        PositionalScore(board);
        EXPECT_EQ(IsWinning(board, White), c.white) << c.fen;
        EXPECT_EQ(IsWinning(board, Black), c.black) << c.fen;
    }
}

TEST_F(EvaluationTest, BishopAndKnightDriveTheKingToTheBishopsCorner)
{
    // White king d4 and knight e2; the bare king tries each corner a8, h8, a1, h1.
    auto cornerScores = [](const char* rank4, const char* rank3) {
        std::vector<int> scores;
        for (const char* corner : {"k7/8/8/8/%s/%s/4N3/8", "7k/8/8/8/%s/%s/4N3/8",
                 "8/8/8/8/%s/%s/4N3/k7", "8/8/8/8/%s/%s/4N3/7k"}) {
            char fen[80];
            std::snprintf(fen, sizeof fen, corner, rank4, rank3);
            Board board = FromFen((std::string(fen) + " w - - 0 1").c_str());
            PositionalScore(board);
            scores.push_back(PieceTerm(board, White));
        }
        return scores;
    };
    // A light-squared bishop (c4) mates in a8 or h1.
    std::vector<int> light = cornerScores("2BK4", "8");
    EXPECT_GT(std::min(light[0], light[3]), std::max(light[1], light[2]));
    // A dark-squared bishop (e3) mates in a1 or h8.
    std::vector<int> dark = cornerScores("3K4", "4B3");
    EXPECT_GT(std::min(dark[1], dark[2]), std::max(dark[0], dark[3]));
}

TEST_F(EvaluationTest, IsolatedPawnIsNotAlsoLonelyOrUnsupported)
{
    struct Case {
        const char* fen;
        int expected;  // PawnTerm of White
    };
    const Case cases[] = {
        // Isolated on the d-file; black pawns beside its path keep it from being passed.
        {"3qk3/8/8/2p1p3/3P4/8/8/3QK3 w - - 0 1", -8},
        // Isolated on the a-file.
        {"3qk3/8/8/1p6/P7/8/8/3QK3 w - - 0 1", -6},
        // Not isolated: d4 is lonely (-6) and unsupported (-1); e5 stands on d4.
        {"3qk3/5p2/2p5/4P3/3P4/8/8/3QK3 w - - 0 1", -7},
        // Doubled pawns on one file: two isolated pawns and -18.
        {"3qk3/8/8/1p1p4/2P5/2P5/8/3QK3 w - - 0 1", -8 - 8 - 18},
    };
    for (const Case& c : cases) {
        Board board = FromFen(c.fen);
        PositionalScore(board);
        ASSERT_FALSE(evaluationState.endgamePhase) << c.fen;
        EXPECT_EQ(PawnTerm(board, White), c.expected) << c.fen;
    }
}

// Each value worked out by hand from the rules of the term, one case per rule.
TEST_F(EvaluationTest, TermsByHand)
{
    using Term = std::int32_t (*)(const Board&, Side);
    struct Case {
        const char* name;
        const char* fen;
        Term term;
        Side side;
        int castle;  // a castling state put in for side, or -1
        int expected;
    };
    const Case cases[] = {
        // Placement: pawns from the owner's view, knights by table, sliders aiming
        // at the centre along a free line (the target itself may be occupied).
        {"initial pawns", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", PlacementTerm,
            Black, -1, -6},
        {"free lines to d4", "4k3/8/8/8/3p4/8/8/B2QK2R w - - 0 1", PlacementTerm, White, -1, 4},
        {"a blocked diagonal", "4k3/8/8/8/8/2P5/8/B2QK2R w - - 0 1", PlacementTerm, White, -1, 5},
        {"queen on a centre square", "k7/8/8/4Q3/8/8/8/3RK3 w - - 0 1", PlacementTerm, White, -1,
            6},
        {"knight and black pawn", "4k3/8/8/3p4/1N6/8/8/3QK3 w - - 0 1", PlacementTerm, Black, -1,
            6},
        {"endgame king of the losing side", "8/8/8/4k3/8/8/8/R3K3 b - - 0 1", PlacementTerm, Black,
            -1, 9},
        {"endgame king of the winning side", "8/8/8/4k3/8/8/8/R3K3 b - - 0 1", PlacementTerm, White,
            -1, 0},
        // Pieces, middle game.
        {"bishop on the long diagonal", "4k3/8/8/8/3B4/8/8/3QK3 w - - 0 1", PieceTerm, White, -1,
            11},
        {"bishop before its pawn", "4k3/8/8/8/3B4/3P4/8/3QK3 w - - 0 1", PieceTerm, White, -1, 6},
        {"cramped rook on an open file", "4k3/8/8/8/8/8/8/R2QK3 w - - 0 1", PieceTerm, White, -1,
            3},
        {"rooks doubled, one on the seventh", "4k3/R7/8/8/8/8/8/R2QK3 w - - 0 1", PieceTerm, White,
            -1, 18},
        {"knight at home", "4k3/8/8/8/8/8/8/1N1QK3 w - - 0 1", PieceTerm, White, -1, -2},
        {"knight squares under pawns", "4k3/8/8/8/1p6/8/8/1N1QK3 w - - 0 1", PieceTerm, White, -1,
            -4},
        {"early queen", "4k3/8/8/8/8/8/3Q4/R3K3 w - - 0 1", PieceTerm, White, -1, -2},
        {"queen out after castling", "4k3/8/8/8/8/8/3Q4/R3K3 w - - 0 1", PieceTerm, White,
            CastledKingside, 6},
        // Pieces, endgame: king play, opposition and the bare king near a pawn.
        {"king by its pawn", "4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1", PieceTerm, White, -1, 2},
        {"opposition", "8/8/8/4k3/8/4K3/8/8 w - - 0 1", PieceTerm, Black, -1, 21},
        {"bare king before a pawn", "8/8/8/8/3k4/3P4/8/4K3 b - - 0 1", PieceTerm, Black, -1, 32},
        // Pawns.
        {"passed, backed by the queen", "4k3/8/8/3P4/8/8/8/3QK3 w - - 0 1", PawnTerm, White, -1,
            20},
        {"passed, the king ahead", "3k4/8/8/3P4/8/8/8/3QK3 w - - 0 1", PawnTerm, White, -1, 12},
        {"passed, blocked", "4k3/8/3n4/3P4/8/8/8/3QK3 w - - 0 1", PawnTerm, White, -1, 4},
        {"passed in the endgame", "4k3/8/8/3P4/8/8/8/4K3 w - - 0 1", PawnTerm, White, -1, 18},
        {"side by side", "4k3/8/8/3PP3/8/8/8/3QK3 w - - 0 1", PawnTerm, White, -1, 47},
        // Castling: the flanks are the two squares beside the king.
        {"both ways", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", CastlingTerm,
            White, -1, -2},
        {"both ways, queenside watched", "3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", CastlingTerm, White,
            -1, -5},
        {"both ways, kingside watched", "r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", CastlingTerm, Black,
            -1, -5},
        {"kingside only", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", CastlingTerm, White, -1, -4},
        {"kingside only, watched", "4k1r1/8/8/8/8/8/8/4K2R w K - 0 1", CastlingTerm, White, -1, -7},
        {"queenside only", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", CastlingTerm, White, -1, -6},
        {"queenside only, watched", "2r1k3/8/8/8/8/8/8/R3K3 w Q - 0 1", CastlingTerm, White, -1,
            -9},
        {"castled kingside", "4k3/8/8/8/8/8/8/5RK1 w - - 0 1", CastlingTerm, White, CastledKingside,
            9},
        {"castled queenside", "4k3/8/8/8/8/8/8/2KR4 w - - 0 1", CastlingTerm, White,
            CastledQueenside, 6},
        {"cannot castle", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", CastlingTerm, White, -1, -12},
        // King safety.
        {"initial", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", KingSafetyTerm,
            White, -1, 1},
        {"full shelter", "r3k3/8/8/8/8/8/3PPP2/3QK3 w - - 0 1", KingSafetyTerm, White, -1, 3},
        {"rook on the next file", "4kr2/8/8/8/8/8/3PPP2/3QK3 w - - 0 1", KingSafetyTerm, White, -1,
            -2},
        {"endgame check", "4k3/8/8/8/8/8/8/r3K2Q w - - 0 1", KingSafetyTerm, White, -1, -5},
        {"endgame, facing the mate", "8/8/8/4k3/R7/8/8/4K3 b - - 0 1", KingSafetyTerm, Black, -1,
            -9},
    };
    for (const Case& c : cases) {
        Board board = FromFen(c.fen);
        if (c.castle >= 0)
            board.castleStatus[c.side] = static_cast<CastleStatus>(c.castle);
        PositionalScore(board);
        EXPECT_EQ(c.term(board, c.side), c.expected) << c.name << ": " << c.fen;
    }
}

TEST_F(EvaluationTest, HangingTermCountsThreatenedAndTrappedPieces)
{
    // A pinned white knight attacked by a pawn is trapped.
    Board board = FromFen("4r1k1/8/8/8/8/3p4/4N3/4K3 w - - 0 1");
    EXPECT_EQ(HangingTerm(board, White), -6 - 6);
    EXPECT_EQ(evaluationState.threatenedCount, 1);
    EXPECT_TRUE(evaluationState.trappedFlag);
    // The search reads the count from Evaluate itself, which counts into the tally given.
    std::int64_t evaluations = 0;
    EXPECT_EQ(Evaluate(board, &evaluations).threatenedCount, 1);
    EXPECT_EQ(evaluations, 1);
    // The same knight in the centre can flee.
    board = FromFen("4k3/8/8/3p4/4N3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(HangingTerm(board, White), -6);
    EXPECT_FALSE(evaluationState.trappedFlag);
    // Defended by a pawn and attacked by a rook only: not threatened.
    board = FromFen("4k3/8/8/4r3/4N3/5P2/8/4K3 w - - 0 1");
    EXPECT_EQ(HangingTerm(board, White), 0);
    EXPECT_EQ(evaluationState.threatenedCount, 0);
}

TEST_F(EvaluationTest, RandomizeAddsASmallNonPositiveOffset)
{
    Board board = FromFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    int plain = Evaluate(board).value;
    EXPECT_EQ(Evaluate(board).value, plain);
    SetRandomizeMoves(true);
    SeedRandom(7);
    bool varied = false;
    for (int i = 0; i < 200; ++i) {
        int v = Evaluate(board).value;
        EXPECT_GE(v, plain - 6);
        EXPECT_LE(v, plain);
        varied = varied || v != plain - 6;
    }
    EXPECT_TRUE(varied);
}

TEST(RandomTest, DrawsFifteenBitsAndRepeatsFromASeed)
{
    SeedRandom(12345);
    std::vector<int> first;
    int highest = 0;
    for (int i = 0; i < 5000; ++i) {
        int r = DrawRandom();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, RandomMax);
        highest = std::max(highest, r);
        if (i < 10)
            first.push_back(r);
    }
    EXPECT_GT(highest, 30000);
    SeedRandom(12345);
    for (int r : first)
        EXPECT_EQ(DrawRandom(), r);
}

}  // namespace
