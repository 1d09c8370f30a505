/*
 * Counts move paths by recursion on one board changed and restored in place, giving each ply its
 * own MoveCapacity slice of one move buffer that Count or Divide sizes beforehand.
 */
#include "rules/perft.h"

#include "rules/move_generator.h"

std::uint64_t Perft::Walk(Board& board, int depth, int ply)
{
    if (depth == 0)
        return 1;
    Move* moves = lists_.data() + static_cast<std::size_t>(ply) * MoveCapacity;
    int count = MoveGenerator(board).GenerateMoves(moves, false);
    std::uint64_t nodes = 0;
    for (int i = 0; i < count; ++i) {
        ReversibleMove rm(board, moves[i]);
        MakeMove(board, rm);
        if (LeftKingSafe(board))
            nodes += Walk(board, depth - 1, ply + 1);
        UnmakeMove(board, rm);
    }
    return nodes;
}

std::uint64_t Perft::Count(Board& board, int depth)
{
    if (depth <= 0)
        return 1;
    // Sized before the recursion because Walk holds pointers into the buffer, which a resize
    // further down would invalidate. Plies 0 to depth - 1 generate moves, so depth slices are
    // enough.
    lists_.resize(static_cast<std::size_t>(depth) * MoveCapacity);
    return Walk(board, depth, 0);
}

std::vector<PerftDivide> Perft::Divide(Board& board, int depth)
{
    std::vector<PerftDivide> result;
    if (depth <= 0)
        return result;
    lists_.resize(static_cast<std::size_t>(depth) * MoveCapacity);
    Move* moves = lists_.data();
    int count = MoveGenerator(board).GenerateMoves(moves, false);
    for (int i = 0; i < count; ++i) {
        ReversibleMove rm(board, moves[i]);
        MakeMove(board, rm);
        if (LeftKingSafe(board))
            result.push_back({moves[i], Walk(board, depth - 1, 1)});
        UnmakeMove(board, rm);
    }
    return result;
}
