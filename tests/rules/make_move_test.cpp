/*
 * Checks that making a move updates the board exactly and that unmaking it restores the position.
 * A move is first read against the current board into a ReversibleMove, then made, and the same
 * object is later used to take it back. After make and unmake the board's self-check compares the
 * updated fields with a recount. Other tests fix the finer rules: en passant squares, castling
 * status, and which slot of the piece list a piece holds, which unmake does not always restore.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "rules/board.h"
#include "rules/move.h"
#include "rules_test_util.h"

namespace {

ReversibleMove Play(Board& board, const char* san)
{
    Move move = ParseMove(board, board.sideToMove, san);
    // An unreadable move is reported but does not stop the helper, so the failure names the text
    // that caused it.
    EXPECT_NE(move.start, InvalidSquare) << san;
    ReversibleMove rm(board, move);
    MakeMove(board, rm);
    return rm;
}

// Returns the slot whose entry is the given square, or -1 if the side has no piece listed there.
int SlotOf(const Board& board, Side side, const char* square)
{
    for (int slot = 0; slot < PieceSlots; ++slot)
        if (board.pieceList[slot][side] == Sq(square))
            return slot;
    return -1;
}

std::vector<int> ListedSquares(const Board& board, Side side)
{
    std::vector<int> squares;
    for (int slot = 0; slot < PieceSlots; ++slot)
        if (board.pieceList[slot][side] != InvalidSquare)
            squares.push_back(board.pieceList[slot][side]);
    // Sorting removes the slot order, which may differ after an unmake although the same squares
    // are occupied.
    std::sort(squares.begin(), squares.end());
    return squares;
}

}  // namespace

// Every kind of move: after make the board equals a recount (hash included), and
// unmake gives back the same position.
TEST(MakeMove, EveryKindKeepsTheBoardExactAndUnmakeRestoresIt)
{
    struct Case {
        const char* name;
        const char* fen;
        Move move;
        MoveKind kind;
    };
    // In this position the pawn on d4 stands between the bishops on c5 and e3. When it takes on e5
    // they attack each other, so attack words away from the move's own squares must change too.
    const char* castles = "r3k2r/pppq1ppp/2n1bn2/2bpp3/2BPP3/2N1BN2/PPPQ1PPP/R3K2R w KQkq - 0 1";
    const Case cases[] = {
        {"quiet", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {Sq("g1"), Sq("f3")},
            Normal},
        {"double step", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
            {Sq("e2"), Sq("e4")}, Normal},
        {"capture", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
            {Sq("e4"), Sq("d5")}, Normal},
        {"slider opens a line", castles, {Sq("d4"), Sq("e5")}, Normal},
        {"white kingside", castles, {Sq("e1"), Sq("g1")}, KingsideCastle},
        {"white queenside", castles, {Sq("e1"), Sq("c1")}, QueensideCastle},
        {"black kingside", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", {Sq("e8"), Sq("g8")},
            KingsideCastle},
        {"black queenside", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", {Sq("e8"), Sq("c8")},
            QueensideCastle},
        {"en passant", "rnbqkbnr/pp1p1ppp/8/2pPp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 3",
            {Sq("d5"), Sq("e6")}, EnPassant},
        {"black en passant", "4k3/8/8/8/3pP3/8/8/R3K2R b KQ e3 0 1", {Sq("d4"), Sq("e3")},
            EnPassant},
        {"promotion", "8/4P1k1/8/8/8/8/6K1/8 w - - 0 1", {Sq("e7"), Sq("e8"), Queen}, Promotion},
        {"rook promotion", "8/4P1k1/8/8/8/8/6K1/8 w - - 0 1", {Sq("e7"), Sq("e8"), Rook},
            Promotion},
        {"capture promotion", "3r4/4P1k1/8/8/8/8/6K1/8 w - - 0 1", {Sq("e7"), Sq("d8"), Knight},
            Promotion},
        {"black capture promotion", "4k3/8/8/8/8/8/1p6/R3K3 b Q - 0 1", {Sq("b2"), Sq("a1"), Queen},
            Promotion},
        {"rook takes rook", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {Sq("h1"), Sq("h8")}, Normal},
        {"null move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", Move(), Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = FromFen(c.fen);
        // A full copy taken before the move, to compare with after the unmake.
        const Board before = board;
        ReversibleMove rm(board, c.move);
        EXPECT_EQ(rm.kind, c.kind);
        // The prediction is made while the board still shows the position before the move, and
        // must equal the hash that MakeMove produces.
        std::uint32_t predicted = UpdateHash(board, rm, board.hash);
        MakeMove(board, rm);
        const char* problem = "";
        EXPECT_TRUE(board.SelfCheck(&problem)) << problem;
        EXPECT_EQ(board.hash, predicted);
        // Holds for the null move as well, which changes the turn and moves no piece.
        EXPECT_NE(board.sideToMove, before.sideToMove);
        UnmakeMove(board, rm);
        EXPECT_TRUE(board.SelfCheck(&problem)) << problem;
        ExpectSamePosition(board, before);
        // Only the sets of squares are compared, because a piece may come back in another slot.
        EXPECT_EQ(ListedSquares(board, White), ListedSquares(before, White));
        EXPECT_EQ(ListedSquares(board, Black), ListedSquares(before, Black));
    }
}

TEST(MakeMove, PromotionAndCaptureUpdateTheCounters)
{
    Board board = FromFen("3r4/4P1k1/8/8/8/8/6K1/8 w - - 0 1");
    // The pawn leaves the e-file, index 4, and a white rook replaces the black one on the d-file,
    // index 3.
    MakeMove(board, ReversibleMove(board, Sq("e7"), Sq("d8"), Rook));
    EXPECT_EQ(board.squares[Sq("d8")], MakePiece(Rook, White));
    EXPECT_EQ(board.rooksOnFile[3][White], 1);
    EXPECT_EQ(board.rooksOnFile[3][Black], 0);
    EXPECT_EQ(board.pawnsOnFile[4][White], 0);
    EXPECT_EQ(board.material[White].Count(Pawn), 0);
    EXPECT_EQ(board.material[White].Count(Rook), 1);
    // Black has only its king left once the rook is taken.
    EXPECT_EQ(board.material[Black].value, PieceValue[King]);
}

TEST(MakeMove, DoubleStepSetsTheEnPassantSquareUntilTheNextMove)
{
    Board board;
    Play(board, "e4");
    // The square stored is where the pawn landed, e4, not the square e3 that it passed over.
    EXPECT_EQ(board.epSquare[White], Sq("e4"));
    Play(board, "Nf6");
    // The right to take en passant lasts for one reply, so Black's knight move clears White's
    // entry.
    EXPECT_EQ(board.epSquare[White], InvalidSquare);
    Play(board, "Nc3");
    Play(board, "d5");
    EXPECT_EQ(board.epSquare[Black], Sq("d5"));
    ReversibleMove pass(board, Move());
    MakeMove(board, pass);  // the null move leaves it
    EXPECT_EQ(board.epSquare[Black], Sq("d5"));
}

TEST(MakeMove, NullMoveOnlyPassesTheTurn)
{
    Board board;
    const Board before = board;
    ReversibleMove rm(board, Move());
    MakeMove(board, rm);
    EXPECT_EQ(board.sideToMove, Black);
    // The low bit is clear with White to move, and setting it is the whole difference a null move
    // makes to the hash.
    EXPECT_EQ(board.hash, before.hash | 1u);
    EXPECT_TRUE(board.SelfCheck());
    UnmakeMove(board, rm);
    ExpectSamePosition(board, before);
}

TEST(MakeMove, CastlingMadeAndUnmadeSwapsKingAndRookSlots)
{
    Board board;
    // Clears f1 and g1 for castling while Black's knight goes out and back.
    for (const char* san : {"e3", "Nc6", "Nf3", "Nb8", "Be2", "Nc6"})
        Play(board, san);
    // The full list has no free slot to move into, so king and rook still hold the slots given by
    // square order, a1 to h1 being 8 to 15.
    ASSERT_EQ(SlotOf(board, White, "e1"), 12);
    ASSERT_EQ(SlotOf(board, White, "h1"), 15);
    ReversibleMove castle(board, Sq("e1"), Sq("g1"));
    MakeMove(board, castle);
    EXPECT_EQ(SlotOf(board, White, "g1"), 12);
    EXPECT_EQ(SlotOf(board, White, "f1"), 15);
    EXPECT_EQ(board.castleStatus[White], CastledKingside);
    UnmakeMove(board, castle);
    // After the unmake the rook has the king's former slot and the king the rook's. The position
    // is correct, but slot numbers noted before a castling move must not be used after it is taken
    // back.
    EXPECT_EQ(SlotOf(board, White, "h1"), 12);
    EXPECT_EQ(SlotOf(board, White, "e1"), 15);
    EXPECT_EQ(board.castleStatus[White], CanCastleBoth);
    EXPECT_TRUE(board.SelfCheck());
}

TEST(MakeMove, AMoverTakesTheFirstHoleBeforeItsSlotAndKeepsItAfterUnmake)
{
    Board board = FromFen("rnbqkbnr/pppppppp/4N3/8/8/8/8/4K3 w kq - 0 1");
    ASSERT_EQ(SlotOf(board, Black, "d8"), 3);
    ASSERT_EQ(SlotOf(board, Black, "c7"), 10);
    Play(board, "Nxd8");
    // The capture empties the queen's slot and leaves a hole instead of closing up the list.
    EXPECT_EQ(board.pieceList[3][Black], InvalidSquare);
    ReversibleMove push(board, Sq("c7"), Sq("c6"));
    MakeMove(board, push);
    // The pawn moves from slot 10 into the hole at 3, the first one before its own slot, and slot
    // 10 becomes free.
    EXPECT_EQ(SlotOf(board, Black, "c6"), 3);
    EXPECT_EQ(board.pieceList[10][Black], InvalidSquare);
    UnmakeMove(board, push);
    // Unmake returns the pawn to c7 but not to slot 10, so pieces have to be found by square and
    // not by a remembered slot.
    EXPECT_EQ(SlotOf(board, Black, "c7"), 3);
    EXPECT_EQ(board.pieceList[10][Black], InvalidSquare);
    EXPECT_TRUE(board.SelfCheck());
}

TEST(MakeMove, CastlingStatusFollowsKingAndCornerRooks)
{
    struct Case {
        const char* fen;
        Move move;
        // Black comes first here, so the expected values in the cases are in the order black,
        // white.
        CastleStatus black, white;
    };
    // One move can change both sides: when the rook goes from a1 to a8, White loses the queenside
    // by leaving its corner and Black by losing its rook there. If only the queenside right was
    // left, as in the fourth case, moving that rook leaves none.
    const Case cases[] = {
        // A rook taken on a8 and one leaving a1.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {Sq("a1"), Sq("a8")}, KingsideOnly, KingsideOnly},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {Sq("h1"), Sq("h8")}, QueensideOnly,
            QueensideOnly},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", {Sq("h8"), Sq("h5")}, QueensideOnly,
            CanCastleBoth},
        {"r3k3/8/8/8/8/8/8/R3K2R b KQq - 0 1", {Sq("a8"), Sq("b8")}, CannotCastle, CanCastleBoth},
        // Another rook leaving the a-file does not move the castling rook.
        {"r3k2r/8/8/8/R7/8/8/R3K2R w KQkq - 0 1", {Sq("a4"), Sq("b4")}, CanCastleBoth,
            CanCastleBoth},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {Sq("e1"), Sq("d1")}, CanCastleBoth, CannotCastle},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {Sq("e1"), Sq("g1")}, CanCastleBoth,
            CastledKingside},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", {Sq("e8"), Sq("c8")}, CastledQueenside,
            CanCastleBoth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Board board = FromFen(c.fen);
        MakeMove(board, ReversibleMove(board, c.move));
        EXPECT_EQ(board.castleStatus[Black], c.black);
        EXPECT_EQ(board.castleStatus[White], c.white);
    }
}

TEST(MakeMove, KingMoveAfterCastlingKeepsTheCastledStatus)
{
    Board board = FromFen("r3k2r/8/8/8/8/8/8/R4RK1 w kq - 0 1");
    // Set by hand because FEN letters only tell which rights remain; a side without letters is
    // read as CannotCastle, not as having castled.
    board.castleStatus[White] = CastledKingside;
    MakeMove(board, ReversibleMove(board, Sq("g1"), Sq("h1")));
    EXPECT_EQ(board.castleStatus[White], CastledKingside);
    MakeMove(board, ReversibleMove(board, Sq("e8"), Sq("e7")));
    // Black had both rights and never castled, so its king move gives the plain loss of rights.
    EXPECT_EQ(board.castleStatus[Black], CannotCastle);
}

TEST(MakeMove, ExtendedMoveReadsTheMoveAgainstThePosition)
{
    Board board = FromFen("rnbqkbnr/pp1p1ppp/8/2pPp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 3");
    ExtendedMove ep(board, Sq("d5"), Sq("e6"));
    EXPECT_EQ(ep.kind, EnPassant);
    EXPECT_EQ(ep.movedPiece, MakePiece(Pawn, White));
    // The target e6 is empty; the captured pawn stands on e5 and is found through the kind of
    // move.
    EXPECT_EQ(ep.capturedPiece, MakePiece(Pawn, Black));
    ExtendedMove quiet(board, Sq("d5"), Sq("d6"));
    EXPECT_EQ(quiet.kind, Normal);
    EXPECT_EQ(quiet.capturedPiece, Empty);
    ExtendedMove null(board, Move());
    // A null move has NoPiece in both fields, which keeps it apart from a quiet move, whose
    // captured piece is Empty.
    EXPECT_EQ(null.movedPiece, NoPiece);
    EXPECT_EQ(null.capturedPiece, NoPiece);
    null.Reset();
    EXPECT_EQ(null.kind, Normal);
    EXPECT_TRUE(Move() == NullMove);
    // The promotion piece is part of a move's identity, so the same squares alone do not make two
    // moves equal.
    EXPECT_FALSE(Move(Sq("e7"), Sq("e8"), Queen) == Move(Sq("e7"), Sq("e8"), Rook));
}
