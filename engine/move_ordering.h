#pragma once
// The order in which the search examines moves: a remembered cut-off move per ply,
// the score of a root move, the ordering of a freshly generated list, and the sort
// they all use.

#include <cstdint>

#include "rules/board.h"
#include "rules/move.h"

// One remembered cut-off move per search ply, shared by all searches.
class KillerTable {
public:
    static constexpr int Plies = 20;

    void Clear();
    void Store(const Move& move, int ply);
    Move Load(int ply) const;
    bool Matches(const Move& move, int ply) const;
    // Entry k takes entry k + 1 (k = 0..18); the last entry keeps its move.
    void ShiftDown();

private:
    Move entries[Plies];
};

KillerTable& Killers();

// Sorts the first n moves and their scores by descending score: a Shell sort with
// gaps n/2, n/4, ..., 1. Its exact exchanges decide the order of equal scores.
void SortMoves(Move* moves, std::int32_t* scores, int n);

// The score of one root move: exchange value, killer bonus, and what the position
// it leads to is worth.
std::int32_t ScoreMove(const Board& board, const Move& move);

// What OrderMoves gives a capture inside the tree: the victim when it counts as
// threatened, else victim less capturer (scaled down when that loses), plus the
// killer bonus of the ply.
std::int32_t TreeCaptureScore(const Board& board, const Move& move, int ply);

// Orders a freshly generated list in place: at the root by ScoreMove behind the
// first move; inside the tree the first eight captures and the killer come first.
void OrderMoves(const Board& board, Move* moves, int count, int ply);
