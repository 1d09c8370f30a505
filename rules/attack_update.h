#pragma once
// The incremental attack-table updates inlined into make and unmake: adding or
// removing one piece's attacks, and walking slider rays on through a square
// whose occupancy has changed. The public forms are in attack_table.h.

#include <bit>

#include "rules/attack_table.h"
#include "rules/board.h"

inline bool IsSliderOfDirection(int piece, int dir)
{
    PieceType type = TypeOf(piece);
    return type == Queen || type == (IsDiagonalDirection(dir) ? Bishop : Rook);
}

// Adds delta (one attacker's units, or their negation) on every square the piece
// on q attacks.
inline void ApplyPieceAttacks(Board& board, int q, AttackWord delta, Side side)
{
    int piece = board.squares[q];
    PieceType type = TypeOf(piece);
    switch (type) {
    case Pawn: {
        int ahead = q + PawnStep(side);
        if (ahead >= 0 && ahead < 64) {
            if (FileOf(q) != 1)
                board.attacks[ahead - 1][side] += delta;
            if (FileOf(q) != 8)
                board.attacks[ahead + 1][side] += delta;
        }
        return;
    }
    case Knight:
        for (const Square* t = Tables.knight[q]; *t != InvalidSquare; ++t)
            board.attacks[*t][side] += delta;
        return;
    case King:
        for (const Square* t = Tables.king[q]; *t != InvalidSquare; ++t)
            board.attacks[*t][side] += delta;
        return;
    case Bishop:
    case Rook:
    case Queen: {
        int first = type == Rook ? 4 : 0;
        int last = type == Bishop ? 4 : 8;
        for (int dir = first; dir < last; ++dir) {
            for (const Square* t = Tables.ray[q][dir]; *t != InvalidSquare; ++t) {
                board.attacks[*t][side] += delta;
                if (board.squares[*t] != Empty)
                    break;
            }
        }
        return;
    }
    default:
        return;
    }
}

// One direction of WalkRaysThrough: if the first piece met from v toward dir
// is a slider of that direction (and limit does not come first), its ray goes
// on through v, one attacker more (extend) or less on each square after v up to
// the first occupied one or limit. Returns true when all sliders are found.
template <bool extend, int dir>
inline bool WalkRayThrough(Board& board, int v, int limit, std::uint64_t pieces, int& sliders)
{
    pieces &= Tables.rayMask[v][dir];
    if (pieces == 0)
        return false;
    // The nearest piece: the lowest bit on rays toward h1, the highest toward a8.
    int slider = DirectionStep[dir] > 0 ? std::countr_zero(pieces) : 63 - std::countl_zero(pieces);
    int piece = board.squares[slider];
    if (slider == limit || !IsSliderOfDirection(piece, dir))
        return false;
    Side side = SideOf(piece);
    AttackWord units = AttackUnit[TypeOf(piece)] + AttackTotalUnit;
    if constexpr (!extend)
        units = 0u - units;
    for (const Square* t = Tables.ray[v][OppositeDirection[dir]]; *t != InvalidSquare; ++t) {
        board.attacks[*t][side] += units;
        if (board.squares[*t] != Empty || *t == limit)
            break;
    }
    return --sliders == 0;
}

// For each slider whose ray reaches v, walks that ray on through v (see
// WalkRayThrough). A walk that meets limit first finds nothing.
template <bool extend> inline void WalkRaysThrough(Board& board, int v, int limit)
{
    // Only sliders that attack v can have a ray through it: count them, and stop
    // looking once all are found. Many squares have none.
    const AttackWord black = board.attacks[v][Black], white = board.attacks[v][White];
    const int diagonal = AttackerCount(black, Bishop) + AttackerCount(white, Bishop);
    const int orthogonal = AttackerCount(black, Rook) + AttackerCount(white, Rook);
    const int queens = AttackerCount(black, Queen) + AttackerCount(white, Queen);
    int sliders = diagonal + orthogonal + queens;
    if (sliders == 0)
        return;
    // limit counts as a piece: a walk that reaches it stops there.
    const std::uint64_t pieces = board.occupied | (OnBoard(limit) ? std::uint64_t{1} << limit : 0);
    if (diagonal + queens != 0 &&
        (WalkRayThrough<extend, 0>(board, v, limit, pieces, sliders) ||
            WalkRayThrough<extend, 1>(board, v, limit, pieces, sliders) ||
            WalkRayThrough<extend, 2>(board, v, limit, pieces, sliders) ||
            WalkRayThrough<extend, 3>(board, v, limit, pieces, sliders)))
        return;
    if (orthogonal + queens != 0) {
        (void)(WalkRayThrough<extend, 4>(board, v, limit, pieces, sliders) ||
            WalkRayThrough<extend, 5>(board, v, limit, pieces, sliders) ||
            WalkRayThrough<extend, 6>(board, v, limit, pieces, sliders) ||
            WalkRayThrough<extend, 7>(board, v, limit, pieces, sliders));
    }
}

inline void AddPieceAttacks(Board& board, int q)
{
    int piece = board.squares[q];
    ApplyPieceAttacks(board, q, AttackUnit[TypeOf(piece)] + AttackTotalUnit, SideOf(piece));
}

inline void RemovePieceAttacks(Board& board, int q)
{
    int piece = board.squares[q];
    ApplyPieceAttacks(board, q, 0u - (AttackUnit[TypeOf(piece)] + AttackTotalUnit), SideOf(piece));
}
