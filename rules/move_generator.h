#pragma once
// Lists the moves of the side to move in a fixed order (the opening book stores
// indexes into it): pseudo-legal out of check, filtered evasions in check.
// Callers make each move and reject it when the mover's king is then attacked.

#include "rules/board.h"
#include "rules/move.h"

// Room every move list must have. No position generates more: nine queens with
// 27 targets each, two rooks (14), bishops (13) and knights (8), the king's 8 and
// both castlings make 323.
inline constexpr int MoveCapacity = 323;

// The destinations of the side to move's piece on q (at most 27), in generation order.
int PieceDestinations(const Board& board, int q, Square* out);

class MoveGenerator {
public:
    explicit MoveGenerator(const Board& board)
        : board_(board)
    {
    }

    // moves must hold MoveCapacity entries. In check this is GenerateEvasions.
    int GenerateMoves(Move* moves, bool capturesOnly) const;
    int GenerateEvasions(Move* moves) const;

private:
    const Board& board_;
};

// The legality test of the generation contract, after MakeMove: the mover's king
// is not attacked by the side now to move.
inline bool LeftKingSafe(const Board& board)
{
    Side mover = Opponent(board.sideToMove);
    int k = board.kingSquare[mover];
    return !OnBoard(k) || AttackCount(board.attacks[k][board.sideToMove]) == 0;
}

// move, made on a copy of board, passes LeftKingSafe: the test for one move of a
// list away from the search, which makes and unmakes in place instead.
inline bool KeepsKingSafe(const Board& board, const Move& move)
{
    Board trial = board;
    MakeMove(trial, ReversibleMove(trial, move));
    return LeftKingSafe(trial);
}

// The generated moves of board that pass KeepsKingSafe, into legal (MoveCapacity
// long), in the generator's order; their count.
inline int LegalMoves(const Board& board, Move* legal)
{
    Move moves[MoveCapacity];
    int n = MoveGenerator(board).GenerateMoves(moves, false);
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (KeepsKingSafe(board, moves[i]))
            legal[count++] = moves[i];
    return count;
}
