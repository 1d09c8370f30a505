#pragma once
// Positions and moves written the way the tests read them.

#include "rules/move.h"
#include "rules/move_generator.h"
#include "tests/rules/rules_test_util.h"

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
