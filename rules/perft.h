#pragma once
// Counts the legal move paths from a position by the road the search takes:
// generate, make, test the king, unmake, at every node including the leaves.

#include <cstdint>
#include <vector>

#include "rules/board.h"
#include "rules/move.h"

struct PerftDivide {
    Move move;
    std::uint64_t nodes;
};

class Perft {
public:
    // Nodes at depth (1 at depth 0). board is restored before return.
    std::uint64_t Count(Board& board, int depth);
    // The count below each legal root move, in generation order.
    std::vector<PerftDivide> Divide(Board& board, int depth);

private:
    std::uint64_t Walk(Board& board, int depth, int ply);
    std::vector<Move> lists_;
};
