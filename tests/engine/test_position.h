#pragma once
// Positions and moves written the way the tests read them.

#include <gtest/gtest.h>

#include <string>

#include "rules/board.h"
#include "rules/fen.h"
#include "rules/move.h"
#include "rules/move_generator.h"

inline Board FromFen(const char* fen)
{
    Board board;
    std::string error;
    EXPECT_TRUE(ReadFen(fen, board, &error)) << fen << ": " << error;
    return board;
}

// M("e7", "e8", Queen): the move by its two squares.
inline Move M(const char* from, const char* to, int promotion = NoPiece)
{
    return Move(ParseSquare(from[0], from[1]), ParseSquare(to[0], to[1]), promotion);
}

// move is generated in board and does not leave the mover's king attacked.
inline bool IsLegal(const Board& board, const Move& move)
{
    Move list[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(list, false);
    for (int i = 0; i < count; ++i) {
        if (!(list[i] == move))
            continue;
        return KeepsKingSafe(board, move);
    }
    return false;
}
