/*
 * Pins down the move generator: the order of its list, the castling conditions, the evasions while
 * in check, and the room its list needs. Most cases compare a generated list with a literal one,
 * so a reordering fails as surely as a missing move. The generated list can hold moves that leave
 * the king attacked; where the legal count matters, LegalCount sorts those out by making and
 * unmaking each move.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rules/move_generator.h"
#include "rules_test_util.h"

namespace {

// Tries each generated move on the caller's board and takes it back, so the board must be writable
// but ends in the position it came with.
int LegalCount(Board& board)
{
    Move moves[MoveCapacity];
    int n = MoveGenerator(board).GenerateMoves(moves, false);
    int legal = 0;
    for (int i = 0; i < n; ++i) {
        ReversibleMove rm(board, moves[i]);
        MakeMove(board, rm);
        // Asked while the move stands on the board: it is about the king of the side that has just
        // moved.
        legal += LeftKingSafe(board) ? 1 : 0;
        UnmakeMove(board, rm);
    }
    return legal;
}

}  // namespace

TEST(MoveGenerator, InitialPositionListsPawnsThenKnightsInSlotOrder)
{
    EXPECT_EQ(GeneratedMoves(Board()),
        Split("a2-a3 a2-a4 b2-b3 b2-b4 c2-c3 c2-c4 d2-d3 d2-d4 e2-e3 e2-e4 f2-f3 f2-f4 "
              "g2-g3 g2-g4 h2-h3 h2-h4 b1-c3 b1-a3 g1-h3 g1-f3"));
    EXPECT_TRUE(GeneratedMoves(Board(), true).empty());
}

TEST(MoveGenerator, ListsFollowTheFixedOrders)
{
    struct Case {
        const char* name;
        const char* fen;
        // The captures-only list still holds promotions by a plain push: the first case expects
        // d7-d8=Q to d7-d8=N with the flag set.
        bool capturesOnly;
        const char* moves;
    };
    const Case cases[] = {
        {"pawn on the seventh: push, then captures toward a, then toward h, Q R B N each",
            "k1r1r3/3P4/8/8/8/8/8/K7 w - - 0 1", true,
            "d7-d8=Q d7-d8=R d7-d8=B d7-d8=N d7-c8=Q d7-c8=R d7-c8=B d7-c8=N "
            "d7-e8=Q d7-e8=R d7-e8=B d7-e8=N"},
        {"knight targets, queen rays diagonal first, king steps", "8/7k/8/8/4N3/8/8/Q5K1 w - - 0 1",
            false,
            "e4-f6 e4-d2 e4-d6 e4-f2 e4-g5 e4-c3 e4-g3 e4-c5 "
            "a1-b2 a1-c3 a1-d4 a1-e5 a1-f6 a1-g7 a1-h8 a1-a2 a1-a3 a1-a4 a1-a5 a1-a6 a1-a7 a1-a8 "
            "a1-b1 a1-c1 a1-d1 a1-e1 a1-f1 g1-h2 g1-f2 g1-g2 g1-h1 g1-f1"},
        {"en passant is a capture", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", true, "d5-e6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GeneratedMoves(FromFen(c.fen), c.capturesOnly), Split(c.moves));
    }
}

TEST(MoveGenerator, CastlingComesFirstAndFromTheStatusAlone)
{
    // No rook on h1: the status stands for it.
    Board board = FromFen("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    // The FEN grants only Q. Adding the kingside right by hand, with h1 still empty, makes e1-g1
    // depend on this field and nothing else.
    board.castleStatus[White] = CanCastleBoth;
    EXPECT_EQ(GeneratedMoves(board),
        Split("e1-g1 e1-c1 a1-a2 a1-a3 a1-a4 a1-a5 a1-a6 a1-a7 a1-a8 a1-b1 a1-c1 a1-d1 "
              "e1-f2 e1-d2 e1-e2 e1-f1 e1-d1"));
    EXPECT_TRUE(GeneratedMoves(board, true).empty());
}

// Every square between king and rook must be empty, but only those the king stands on, crosses or
// reaches must be free of attack. So a knight on b1 stops queenside castling, while an attack on
// b1 does not.
TEST(MoveGenerator, CastlingNeedsEmptyAndUnattackedSquares)
{
    struct Case {
        const char* fen;
        bool kingside, queenside;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
        {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},   // b1 attacked: still allowed
        {"2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},  // c1 attacked
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", true, false},   // b1 occupied
        {"4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", false, true},   // g1 occupied
        {"4k3/8/8/8/8/7b/8/R3K2R w KQ - 0 1", false, true},   // f1 attacked
        {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", false, true},
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        std::vector<std::string> moves = GeneratedMoves(FromFen(c.fen));
        auto has = [&](const char* m) {
            return std::find(moves.begin(), moves.end(), m) != moves.end();
        };
        // Only the presence of the two castling moves is tested, so the table need not list the
        // other moves.
        EXPECT_EQ(has("e1-g1"), c.kingside);
        EXPECT_EQ(has("e1-c1"), c.queenside);
    }
}

// In check the list already leaves out king steps onto attacked squares, also those shadowed by
// the king itself. In the last case e4-d3 would clear the e-file between the rook on e1 and the
// king on e5, so that capture is missing.
TEST(MoveGenerator, EvasionsInTheFixedOrder)
{
    struct Case {
        const char* name;
        const char* fen;
        const char* moves;
    };
    const Case cases[] = {
        {"double check: king moves only", "4k3/8/8/8/8/5n2/8/4K2r w - - 0 1", "e1-f2 e1-e2"},
        {"rook check along the rank: d1 attacked, f1 behind the king",
            "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "e1-f2 e1-d2 e1-e2"},
        {"capture of the checker, blocks nearest the checker, then the king",
            "4k3/8/8/b7/8/8/2N5/R3K3 w - - 0 1", "a1-a5 c2-b4 e1-f2 e1-e2 e1-f1 e1-d1"},
        {"a pawn capturing the checker on its last rank promotes",
            "r3k3/1P6/8/8/8/8/8/K7 w - - 0 1", "b7-a8=Q b7-a8=R b7-a8=B b7-a8=N a1-b2 a1-b1"},
        {"a pawn blocking on its last rank promotes", "K6r/2P5/8/8/8/8/8/7k w - - 0 1",
            "c7-c8=Q c7-c8=R c7-c8=B c7-c8=N a8-b7 a8-a7"},
        {"en passant takes the checking pawn", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",
            "c5-d4 e4-d3 c5-d6 c5-b6 c5-b4 c5-c6 c5-c4 c5-d5 c5-b5"},
        {"en passant that uncovers the king is left out", "8/8/8/4k3/3Pp3/8/8/K3R3 b - d3 0 1",
            "e5-d4 e5-f6 e5-d6 e5-f4 e5-e6 e5-f5 e5-d5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = FromFen(c.fen);
        // Zero means the side to move is in check, which is what puts a case on the evasion path
        // at all.
        EXPECT_EQ(NotInCheck(board), 0);
        EXPECT_EQ(GeneratedMoves(board), Split(c.moves));
        EXPECT_EQ(GeneratedMoves(board, true), Split(c.moves));  // in check, whatever the flag
    }
}

TEST(MoveGenerator, NoMoveIsLostInThePositionWithTheMostMoves)
{
    Board board = FromFen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
    Move moves[MoveCapacity];
    // GenerateMoves is given no array size, so the unfiltered list, which may be longer than the
    // legal one, is what has to fit.
    EXPECT_LE(MoveGenerator(board).GenerateMoves(moves, false), MoveCapacity);
    EXPECT_EQ(LegalCount(board), 218);
}

TEST(MoveGenerator, FourRooksOnOneSquareStillGuardTheirOwn)
{
    // After f2-e2 four rooks attack f2, and the king cannot take the guarded rook
    // on f3: mate.
    Board board = FromFen("8/8/2N5/8/1N2k3/5R2/5RR1/3K1R2 w - - 0 1");
    ReversibleMove rm(board, Sq("f2"), Sq("e2"));
    MakeMove(board, rm);
    // The rooks on f3, e2, g2 and f1 stand on the four sides of f2, so the count must hold two
    // more than the original set has.
    EXPECT_EQ(AttackerCount(board.attacks[Sq("f2")][White], Rook), 4);
    EXPECT_EQ(AttackCount(board, Sq("f3"), White), 1);  // the rook on f1 guards f3
    EXPECT_EQ(NotInCheck(board), 0);
    EXPECT_EQ(LegalCount(board), 0);
    UnmakeMove(board, rm);
    // Asked after the move is taken back, so it covers making and unmaking together.
    EXPECT_TRUE(board.SelfCheck());
}

TEST(MoveGenerator, PieceDestinationsOfASliderStopAtThePieceItTakes)
{
    Board board = FromFen("4k3/8/8/8/1p6/8/8/RN2K3 w - - 0 1");
    // A queen in the middle of an empty board reaches 27 squares, the most of any piece.
    Square out[27];
    int n = PieceDestinations(board, Sq("a1"), out);
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i)
        texts.push_back({FileLetter(out[i]), RankDigit(out[i])});
    // The knight on b1 closes the rank at once, which leaves the seven squares of the a-file.
    EXPECT_EQ(texts, Split("a2 a3 a4 a5 a6 a7 a8"));
}
