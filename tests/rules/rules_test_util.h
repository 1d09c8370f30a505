/*
 * Turns text into the rules types and back, so that tests can state squares, positions and move
 * lists as strings. A board built from a FEN can go through the move generator and come back as
 * coordinate texts, or be compared field by field with another board. The helpers keep no state
 * between calls.
 */
#pragma once
// Small helpers shared by the rules tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/fen.h"
#include "rules/move.h"
#include "rules/move_generator.h"
#include "rules/notation.h"

// Reads just the first two characters, so text must hold at least a file and a rank.
inline Square Sq(const char* text) { return ParseSquare(text[0], text[1]); }

inline Board FromFen(const char* fen)
{
    Board board;
    std::string error;
    // A failed read is recorded but does not stop the test, so the caller still gets a board back.
    EXPECT_TRUE(ReadFen(fen, board, &error)) << fen << ": " << error;
    return board;
}

// The generated list as coordinate texts, in order.
inline std::vector<std::string> GeneratedMoves(const Board& board, bool capturesOnly = false)
{
    Move moves[MoveCapacity];
    int n = MoveGenerator(board).GenerateMoves(moves, capturesOnly);
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i)
        texts.push_back(MoveImage(moves[i]));
    return texts;
}

inline std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ') {
            // Runs of spaces, and spaces at either end, give no empty words.
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// Every field but the piece-list order, which may differ after unmake.
inline void ExpectSamePosition(const Board& a, const Board& b)
{
    // A differing square ends this helper at once, but the calling test goes on.
    for (int sq = 0; sq < 64; ++sq)
        ASSERT_EQ(a.squares[sq], b.squares[sq]) << "square " << sq;
    EXPECT_EQ(a.sideToMove, b.sideToMove);
    EXPECT_EQ(a.kingSquare[0], b.kingSquare[0]);
    EXPECT_EQ(a.kingSquare[1], b.kingSquare[1]);
    EXPECT_TRUE(a.material[0] == b.material[0]);
    EXPECT_TRUE(a.material[1] == b.material[1]);
    for (int f = 0; f < 8; ++f)
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(a.pawnsOnFile[f][s], b.pawnsOnFile[f][s]);
            EXPECT_EQ(a.rooksOnFile[f][s], b.rooksOnFile[f][s]);
        }
    EXPECT_EQ(a.epSquare[0], b.epSquare[0]);
    EXPECT_EQ(a.epSquare[1], b.epSquare[1]);
    EXPECT_EQ(a.castleStatus[0], b.castleStatus[0]);
    EXPECT_EQ(a.castleStatus[1], b.castleStatus[1]);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_TRUE(a.attacks == b.attacks);
}
