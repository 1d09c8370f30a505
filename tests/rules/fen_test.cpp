/*
 * Checks reading and writing of FEN text. Valid positions must pass the board's self-check and
 * come back as the same text. Invalid ones must be refused with a fitting message and leave the
 * caller's board as it was. Castling letters and the en passant target get their own test, because
 * the board stores them in another form than the text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rules/fen.h"
#include "rules_test_util.h"

TEST(Fen, ReadsAndWritesPositions)
{
    // The list covers partial castling rights and en passant targets for both sides. The target e3
    // stays in the text even though no black pawn stands where it could take.
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 1",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
        "4k2r/8/8/8/8/8/8/R3K3 b Qk - 0 1",
        // Promoted pieces crowding one square: four knights on e4, eight queens on b2.
        "4k3/8/8/8/8/2N3N1/3N1N2/K7 w - - 0 1",
        "4k3/8/1Q6/8/3Q4/Q7/Q4Q2/QQQ4K w - - 0 1",
    };
    for (const char* fen : fens) {
        Board board;
        std::string error;
        // ASSERT ends the test here, since the checks below mean nothing for a board that was not
        // read.
        ASSERT_TRUE(ReadFen(fen, board, &error)) << fen << ": " << error;
        EXPECT_TRUE(board.SelfCheck());
        EXPECT_EQ(WriteFen(board), fen);
    }
    EXPECT_EQ(WriteFen(Board()), fens[0]);
}

TEST(Fen, MapsCastlingLettersAndTheEnPassantTarget)
{
    struct Case {
        const char* castling;
        CastleStatus white, black;
    };
    const Case cases[] = {
        {"KQkq", CanCastleBoth, CanCastleBoth},
        {"K", KingsideOnly, CannotCastle},
        {"Qk", QueensideOnly, KingsideOnly},
        {"-", CannotCastle, CannotCastle},
    };
    for (const Case& c : cases) {
        // Kings and rooks stand on their home squares because castling letters are refused without
        // them.
        Board board =
            FromFen((std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + c.castling + " - 0 1").c_str());
        EXPECT_EQ(board.castleStatus[White], c.white) << c.castling;
        EXPECT_EQ(board.castleStatus[Black], c.black) << c.castling;
    }

    Board black = FromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    // The text names the square passed over, e3, while the board stores the pawn's own square, e4,
    // under the side that made the double step.
    EXPECT_EQ(black.epSquare[White], Sq("e4"));
    EXPECT_EQ(black.epSquare[Black], InvalidSquare);
    // This text has only four fields; the two counters may be left out together, but one alone is
    // refused.
    Board white = FromFen("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq d6");
    EXPECT_EQ(white.epSquare[Black], Sq("d5"));
}

TEST(Fen, RefusesMalformedPositionsAndLeavesTheBoardAlone)
{
    struct Case {
        const char* fen;
        const char* message;  // a part of the error text
    };
    // Each text is meant to break one rule. With White to move the en passant target must be on
    // rank 6, so e3 fails by its rank; e6 has the right rank but no black pawn on e5 that could
    // have made a double step. In the last text Black is to move while its rook on h1 already
    // attacks the white king.
    const Case cases[] = {
        {"", "4 or 6 fields"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "4 or 6 fields"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0", "4 or 6 fields"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBXR w KQkq - 0 1", "bad character 'X'"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1", "8 full ranks"},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "bad character '9'"},
        {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "more than 8 squares"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1", "more than 8 ranks"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "side to move"},
        {"rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "more than 16 pieces"},
        {"rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", "exactly one king"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR w kq - 0 1", "exactly one king"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNP w kq - 0 1", "first or last rank"},
        {"pnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", "first or last rank"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1", "bad castling letter"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KKkq - 0 1", "appears twice"},
        {"rnbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "home squares"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1", "bad en-passant square"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", "rank 6"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1", "double step"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1", "counters"},
        {"4k3/8/8/8/8/8/8/4K2r b - - 0 1", "not to move is in check"},
    };
    // This position differs from the initial one, so a refused read that resets the board is
    // noticed as well as one that fills it partly.
    const Board untouched =
        FromFen("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Board board = untouched;
        std::string error;
        EXPECT_FALSE(ReadFen(c.fen, board, &error));
        // Only a part of the message is compared, which leaves its remaining wording free to
        // change.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        ExpectSamePosition(board, untouched);
        // Compares slot by slot, so pieces may not even have changed places within the list.
        EXPECT_EQ(std::memcmp(board.pieceList, untouched.pieceList, sizeof board.pieceList), 0);
    }
    Board board;
    EXPECT_FALSE(ReadFen("junk", board));  // no error text wanted
}
