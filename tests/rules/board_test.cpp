/*
 * Checks square numbering, the initial board, the hash codes and the self-check that compares a
 * board's stored fields with each other. The numbers written here are conventions that other code
 * relies on, such as a8 being square 0 and the low hash bit marking the side to move. The damage
 * test changes one field at a time on a fresh board and expects the self-check to fail.
 */
#include <gtest/gtest.h>

#include <set>

#include "rules/board.h"
#include "rules_test_util.h"

TEST(Squares, NumberingAndTextFollowTheBoardFromA8)
{
    struct Case {
        const char* text;
        // Files count from 1, ranks count from the given side's own back rank, and color 1 is a
        // light square.
        int square, file, whiteRank, blackRank, color, edge;
    };
    // The number is 8 * (8 - rank) + file - 1, so e4 gives 8 * 4 + 4 = 36.
    const Case cases[] = {
        {"a8", 0, 1, 8, 1, 1, 1},
        {"h8", 7, 8, 8, 1, 0, 1},
        {"a1", 56, 1, 1, 8, 0, 1},
        {"h1", 63, 8, 1, 8, 1, 1},
        {"e4", 36, 5, 4, 5, 1, 0},
        {"e7", 12, 5, 7, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int sq = ParseSquare(c.text[0], c.text[1]);
        EXPECT_EQ(sq, c.square);
        EXPECT_EQ(FileOf(sq), c.file);
        EXPECT_EQ(RankOf(sq, White), c.whiteRank);
        EXPECT_EQ(RankOf(sq, Black), c.blackRank);
        EXPECT_EQ(SquareOf(c.file, c.whiteRank, White), sq);
        EXPECT_EQ(SquareOf(c.file, c.blackRank, Black), sq);
        EXPECT_EQ(SquareColor(sq), c.color);
        EXPECT_EQ(IsEdgeSquare(sq), c.edge);
        EXPECT_EQ(FileLetter(sq), c.text[0]);
        EXPECT_EQ(RankDigit(sq), c.text[1]);
    }
    int edges = 0;
    for (int sq = 0; sq < 64; ++sq)
        edges += IsEdgeSquare(sq);
    // Four sides of 8 squares, less the 4 corners counted twice.
    EXPECT_EQ(edges, 28);
}

TEST(Squares, ParseSquareRefusesWhatIsNotASquare)
{
    // Most of these lie one character outside the valid ranges: the backquote comes just before a,
    // i just after h, and 0 and 9 frame the digits. Capital letters are refused too.
    for (const char* text : {"E4", "i1", "a0", "a9", "`1", "h:"})
        EXPECT_EQ(ParseSquare(text[0], text[1]), InvalidSquare) << text;
}

TEST(Board, StartsInTheInitialPosition)
{
    Board board;
    EXPECT_EQ(board.sideToMove, White);
    EXPECT_EQ(board.castleStatus[Black], CanCastleBoth);
    EXPECT_EQ(board.castleStatus[White], CanCastleBoth);
    EXPECT_EQ(board.epSquare[Black], InvalidSquare);
    EXPECT_EQ(board.epSquare[White], InvalidSquare);
    // The king is part of the value, while NonKingCount leaves it out.
    EXPECT_EQ(board.material[White].value, 4536);
    EXPECT_EQ(board.material[Black].value, 4536);
    EXPECT_EQ(board.material[White].Count(Pawn), 8);
    EXPECT_EQ(board.material[White].NonKingCount(), 15);
    EXPECT_EQ(board.BookSignature(), 15450u);
    EXPECT_EQ(board.kingSquare[White], Sq("e1"));
    EXPECT_EQ(board.kingSquare[Black], Sq("e8"));
    // These arrays index files from 0, so 4 is the e-file, unlike FileOf, which starts at 1.
    EXPECT_EQ(board.pawnsOnFile[4][White], 1);
    EXPECT_EQ(board.rooksOnFile[0][Black], 1);
    EXPECT_EQ(board.rooksOnFile[1][Black], 0);
    EXPECT_EQ(board.hash & 1u, 0u);
    EXPECT_EQ(board.hash, board.ComputeHash());
    EXPECT_TRUE(board.SelfCheck());
}

TEST(Board, RebuildFillsSlotsInSquareOrder)
{
    // Both sides are numbered in one walk from a8 to h1, so White's pawns come before its pieces
    // and Black's after. The kings therefore have no common slot: 12 for White, 4 for Black.
    Board board;
    for (int slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(board.pieceList[slot][Black], slot);           // a8..h8
        EXPECT_EQ(board.pieceList[slot + 8][Black], slot + 8);   // a7..h7
        EXPECT_EQ(board.pieceList[slot][White], 48 + slot);      // a2..h2
        EXPECT_EQ(board.pieceList[slot + 8][White], 56 + slot);  // a1..h1
    }
    EXPECT_EQ(board.pieceList[12][White], board.kingSquare[White]);
    EXPECT_EQ(board.pieceList[4][Black], board.kingSquare[Black]);
}

TEST(Board, HashLowBitShowsBlackToMove)
{
    Board board = FromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(board.hash & 1u, 1u);
    EXPECT_EQ(board.hash, board.ComputeHash());
}

TEST(HashCodes, AreFixedAndDistinct)
{
    // The opening books hold hashes made from this table: a change here breaks them.
    EXPECT_EQ(HashCodes[0][1], 0x14b8fd20u);
    EXPECT_EQ(HashCodes[27][9], 0x13a1de0du);
    EXPECT_EQ(HashCodes[63][14], 0x12e987f5u);
    EXPECT_EQ(Board().hash, 0xdf62fc12u);
    std::set<std::uint32_t> codes;
    for (int sq = 0; sq < 64; ++sq)
        for (int piece = 0; piece < 16; ++piece)
            codes.insert(HashCodes[sq][piece] >> 1);
    EXPECT_EQ(codes.size(), 1024u);
}

TEST(Board, SelfCheckFindsADamagedField)
{
    const char* problem = nullptr;
    Board board;
    board.material[White].value += 1;
    EXPECT_FALSE(board.SelfCheck(&problem));
    EXPECT_NE(problem, nullptr);

    board = Board();
    // The word stays consistent in itself, with both type and total raised, so only a comparison
    // with the real attackers can find the extra knight.
    board.attacks[Sq("e4")][White] += AttackUnit[Knight] + AttackTotalUnit;
    EXPECT_FALSE(board.SelfCheck(&problem));

    board = Board();
    // Slot 3 belongs to the pawn on d2, which still stands on its square.
    board.pieceList[3][White] = InvalidSquare;
    EXPECT_FALSE(board.SelfCheck(&problem));
}
