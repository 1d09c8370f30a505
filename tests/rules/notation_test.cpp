/*
 * Checks how moves become text and how text becomes moves again. MoveImage writes coordinates,
 * SanImage writes algebraic text for a position, and ParseMove and ParseLegalMove read such text.
 * Parsed moves are compared as coordinate strings, with "fail" standing for a start of
 * InvalidSquare. ParseMove may give a move that the position forbids, while ParseLegalMove keeps
 * only legal ones. A round trip over positions full of castling, promotions and look-alike pieces
 * ties writer and reader together.
 */
#include <gtest/gtest.h>

#include <string>

#include "rules/notation.h"
#include "rules_test_util.h"

namespace {

// SanImage writes into the caller's array, which needs SanCapacity characters. Returning a string
// lets the tests compare characters instead of addresses.
std::string San(const Board& board, const Move& move)
{
    char text[SanCapacity];
    SanImage(board, move, text);
    return text;
}

// Gives "fail" both for text that makes no sense and for text that fits no piece or more than one,
// since ParseMove answers each with InvalidSquare.
std::string Parsed(const char* fen, const char* text)
{
    Board board = FromFen(fen);
    Move move = ParseMove(board, board.sideToMove, text);
    return move.start == InvalidSquare ? "fail" : MoveImage(move);
}

const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// For a move to b2, the d4 queen is alone on its file: Qdb2. The b6 queen shares the b-file with
// b1 but has its rank to itself: Q6b2. The a1 queen shares its file with a2 and a3 and its rank
// with b1 and c1, so it needs both: Qa1b2.
const char* Queens = "4k3/8/1Q6/8/3Q4/Q7/Q4Q2/QQQ4K w - - 0 1";

}  // namespace

TEST(MoveImage, WritesCoordinatesWithoutABoard)
{
    EXPECT_STREQ(MoveImage(Move()), "(null)");
    EXPECT_STREQ(MoveImage(Move(Sq("e7"), Sq("e8"), 0)), "e7-e8");
    EXPECT_STREQ(MoveImage(Move(Sq("a7"), Sq("a8"), Queen)), "a7-a8=Q");

    // A plain Move knows only its squares and promotion piece. ExtendedMove is built from the
    // board as well, which is what lets its text show a capture or castling.
    Board board = FromFen("r3k2r/1P6/8/3p4/4P3/8/8/R3K2R w KQkq - 0 1");
    EXPECT_STREQ(MoveImage(ExtendedMove(board, Sq("e1"), Sq("g1"))), "o-o");
    EXPECT_STREQ(MoveImage(ExtendedMove(board, Sq("e1"), Sq("c1"))), "o-o-o");
    EXPECT_STREQ(MoveImage(ExtendedMove(board, Sq("e4"), Sq("d5"))), "e4xd5");
    EXPECT_STREQ(MoveImage(ExtendedMove(board, Sq("b7"), Sq("b8"), Knight)), "b7-b8=N");
    EXPECT_STREQ(MoveImage(ExtendedMove(board, Move())), "(null)");
}

TEST(SanImage, WritesAlgebraicTextWithDisambiguation)
{
    struct Case {
        const char* fen;
        Move move;
        const char* san;
    };
    // SanImage goes by which pieces reach the square, not by which may legally move there. In the
    // position with the pinned knight it writes Nbd2, while ParseMove below is content with Nd2.
    // In the en passant case d6 is empty, yet the text needs the x.
    const Case cases[] = {
        {Start, {Sq("g1"), Sq("f3")}, "Nf3"},
        {Start, {Sq("e2"), Sq("e4")}, "e4"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", {Sq("b1"), Sq("d2")}, "Nbd2"},
        {"4k3/8/8/8/8/1N6/8/1N2K3 w - - 0 1", {Sq("b1"), Sq("d2")}, "N1d2"},
        // The pinned f3 knight still makes the text name its file.
        {"4k3/8/8/3b4/8/5N2/8/1N5K w - - 0 1", {Sq("b1"), Sq("d2")}, "Nbd2"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", {Sq("e4"), Sq("d5")}, "exd5"},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", {Sq("e5"), Sq("d6")},
            "exd6"},
        {"3r4/4P1k1/8/8/8/8/6K1/8 w - - 0 1", {Sq("e7"), Sq("d8"), Knight}, "exd8=N"},
        {"4k3/7p/8/8/8/8/8/4K2Q w - - 0 1", {Sq("h1"), Sq("h7")}, "Qxh7"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b kq - 0 1", {Sq("e8"), Sq("c8")}, "O-O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQ - 0 1", {Sq("e1"), Sq("g1")}, "O-O"},
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", {Sq("a1"), Sq("d1")}, "Rd1"},
        // Seven queens reach b2: the file where it is the only one, else the
        // rank, else both.
        {Queens, {Sq("d4"), Sq("b2")}, "Qdb2"},
        {Queens, {Sq("b6"), Sq("b2")}, "Q6b2"},
        {Queens, {Sq("a1"), Sq("b2")}, "Qa1b2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(San(FromFen(c.fen), c.move), c.san) << c.fen;
}

TEST(ParseMove, ReadsAlgebraicTextAgainstThePosition)
{
    struct Case {
        const char* fen;
        const char* text;
        const char* move;  // coordinates, or "fail"
    };
    // The knights on b1 and f3 differ by file; those on b1 and b3 share a file, so only the rank
    // tells them apart.
    const char* twoKnights = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
    const char* stacked = "4k3/8/8/8/8/1N6/8/1N2K3 w - - 0 1";
    const char* promote = "8/4P1k1/8/8/8/8/6K1/8 w - - 0 1";
    // The way to the target counts, what stands on it may not: Qd4 fails behind the d2 pawn, but
    // Nd2 lands on that pawn. Castling is read without looking at the squares between. An x is
    // accepted where nothing is taken, as in Qa1xb2. Text that fits several pieces fails instead
    // of picking one: Qab2 leaves a1, a2 and a3.
    const Case cases[] = {
        {Start, "Nf3", "g1-f3"},
        {Start, "e4", "e2-e4"},
        {Start, "e3", "e2-e3"},
        {Start, "Nc3", "b1-c3"},
        {Start, "  Nf3+", "g1-f3"},
        {Start, "Nd2", "b1-d2"},  // onto its own pawn: the callers' legality test rejects it
        {Start, "o-o", "e1-g1"},
        {Start, "O-O", "e1-g1"},
        {Start, "o-O", "e1-g1"},
        {Start, "O-o-O", "e1-c1"},
        {Start, "O-O+", "fail"},
        {Start, "0-0", "fail"},
        {Start, "O-O-O-O-O", "fail"},
        {Start, "", "fail"},
        {Start, "4e", "fail"},
        {Start, "Xe4", "fail"},
        {Start, "Ne9", "fail"},
        {Start, "Qd4", "fail"},
        {Start, "e5", "fail"},
        {Start, "Kd3", "fail"},
        {twoKnights, "Nd2", "fail"},
        {twoKnights, "Nbd2", "b1-d2"},
        {twoKnights, "Nfd2", "f3-d2"},
        {stacked, "N1d2", "b1-d2"},
        {stacked, "N3d2", "b3-d2"},
        {"4k3/8/8/3b4/8/5N2/8/1N5K w - - 0 1", "Nd2", "b1-d2"},  // the f3 knight is pinned
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "exd6", "e5-d6"},
        {promote, "e8=Q", "e7-e8=Q"},
        {promote, "e8=N+", "e7-e8=N"},
        {promote, "e8=K", "fail"},
        {promote, "e8=P", "fail"},
        {promote, "e8", "fail"},  // a promotion must name its piece
        {promote, "Kf3=Q", "fail"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b kq - 0 1", "O-O", "e8-g8"},
        {Queens, "Qa1b2", "a1-b2"},
        {Queens, "Qa1xb2", "a1-b2"},
        {Queens, "Qab2", "fail"},
        {Queens, "Q1b2", "fail"},
        {Start, "Ng1f3", "g1-f3"},
        {Start, "Nb1d2", "b1-d2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parsed(c.fen, c.text), c.move) << c.fen << " \"" << c.text << "\"";
}

// Moves that leave the king attacked are passed over, because ParseMove does not consider pinned
// pieces and could not be expected to read them back.
TEST(ParseMove, ReadsBackEveryLegalMoveSanImageWrites)
{
    const char* fens[] = {
        Start,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        // Three or more pieces of a kind reach one square: a file or rank alone,
        // or only both, tell them apart.
        "7k/8/2N1N3/1N3N2/8/1N3N2/2N1N3/7K w - - 0 1",
        "4k3/8/1Q6/8/3Q4/Q7/Q4Q2/QQQ4K w - - 0 1",
        "B1r1k3/1P5B/8/8/8/r6r/5Kp1/1Br4B b - - 0 1",
    };
    for (const char* fen : fens) {
        Board board = FromFen(fen);
        const Board before = board;
        Move moves[MoveCapacity];
        int n = MoveGenerator(board).GenerateMoves(moves, false);
        for (int i = 0; i < n; ++i) {
            ReversibleMove rm(board, moves[i]);
            MakeMove(board, rm);
            bool legal = LeftKingSafe(board);
            // The move has to be off the board before the text is written and read, as both work
            // on the position it is played from. The answer about the king is therefore kept in a
            // variable.
            UnmakeMove(board, rm);
            if (!legal)
                continue;
            std::string text = San(board, moves[i]);
            Move parsed = ParseMove(board, board.sideToMove, text.c_str());
            EXPECT_TRUE(parsed == moves[i]) << fen << " " << MoveImage(moves[i]) << " " << text;
        }
        ExpectSamePosition(board, before);
    }
}

TEST(ParseLegalMove, KeepsOnlyWhatTheLegalListHolds)
{
    struct Case {
        const char* fen;
        const char* text;
        const char* unchecked;  // what ParseMove gives
        const char* legal;      // what ParseLegalMove gives
    };
    const char* enPassant = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3";
    const Case cases[] = {
        {Start, "Nf3", "g1-f3", "g1-f3"},
        {Start, "Qc1", "d1-c1", "fail"},   // takes its own bishop
        {Start, "Rb1", "a1-b1", "fail"},   // takes its own knight
        {Start, "exd5", "e4-d5", "fail"},  // starts from an empty square
        {Start, "O-O", "e1-g1", "fail"},   // through its own pieces
        {Start, "Nb3", "fail", "fail"},
        {enPassant, "exd6", "e5-d6", "e5-d6"},
        {enPassant, "exf6", "e5-f6", "fail"},  // the f-pawn did not just double-step
        {"4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", "O-O", "e1-g1", "fail"},  // over f1, attacked
        {"4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", "O-O-O", "e1-c1", "e1-c1"},
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "O-O", "e1-g1", "fail"},  // no right left
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8=Q", "fail", "fail"},  // e8 is taken
        {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "exd8=N", "e7-d8=N", "e7-d8=N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " \"" + c.text + "\"");
        // Both parsers get the same text, so each row shows where they part: in the starting
        // position O-O is e1-g1 for ParseMove and nothing for ParseLegalMove.
        EXPECT_EQ(Parsed(c.fen, c.text), c.unchecked);
        Board board = FromFen(c.fen);
        const Board before = board;
        Move move = ParseLegalMove(board, c.text);
        // One side is made a std::string so that EXPECT_EQ compares characters; two C strings
        // would be compared by address.
        EXPECT_EQ(move.start == InvalidSquare ? "fail" : MoveImage(move), std::string(c.legal));
        // Looking for the move among the legal ones must leave the caller's board as it was,
        // whether the text is accepted or refused.
        ExpectSamePosition(board, before);
    }
}

// Stricter than ParseMove, which also takes small letters. No board is passed, so rights and
// squares are not looked at; the colour only picks the rank, e1-g1 for White and e8-c8 for Black.
TEST(ParseCastling, KnowsOnlyTheTwoWords)
{
    EXPECT_TRUE(ParseCastling("O-O", White) == Move(Sq("e1"), Sq("g1")));
    EXPECT_TRUE(ParseCastling("O-O-O", Black) == Move(Sq("e8"), Sq("c8")));
    EXPECT_EQ(ParseCastling("o-o", White).start, InvalidSquare);
    EXPECT_EQ(ParseCastling("O-O#", White).start, InvalidSquare);
}
