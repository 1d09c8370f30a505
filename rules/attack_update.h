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

// For each slider whose ray reaches v, walks that ray on through v, adding
// (extend) or taking away one attacker on each square after v up to the first
// occupied one or limit. A walk that meets limit first finds nothing.
template <bool extend>
inline void WalkRaysThrough(Board& board, int v, int limit)
{
    // Only sliders that attack v can have a ray through it: count them, and stop
    // looking once all are found. Most squares have none.
    AttackWord both[2] = {board.attacks[v][Black], board.attacks[v][White]};
    int sliders = 0;
    bool diagonal = false, orthogonal = false;
    for (AttackWord w : both) {
        int bishops = AttackerCount(w, Bishop), rooks = AttackerCount(w, Rook), queens = AttackerCount(w, Queen);
        sliders += bishops + rooks + queens;
        diagonal |= bishops + queens != 0;
        orthogonal |= rooks + queens != 0;
    }
    int first = diagonal ? 0 : 4;
    int last = orthogonal ? 8 : 4;
    const std::uint64_t limitBit = OnBoard(limit) ? std::uint64_t{1} << limit : 0;
    for (int dir = first; dir < last && sliders > 0; ++dir) {
        // The first piece on the ray: the lowest bit for rays toward h1, the
        // highest for rays toward a8. Reaching limit first finds nothing.
        std::uint64_t ray = Tables.rayMask[v][dir];
        std::uint64_t pieces = (board.occupied | limitBit) & ray;
        if (pieces == 0)
            continue;
        int slider = DirectionStep[dir] > 0 ? std::countr_zero(pieces) : 63 - std::countl_zero(pieces);
        if (slider == limit || !IsSliderOfDirection(board.squares[slider], dir))
            continue;
        --sliders;
        int piece = board.squares[slider];
        Side side = SideOf(piece);
        AttackWord units = AttackUnit[TypeOf(piece)] + AttackTotalUnit;
        if constexpr (!extend)
            units = 0u - units;
        for (const Square* t = Tables.ray[v][OppositeDirection[dir]]; *t != InvalidSquare; ++t) {
            board.attacks[*t][side] += units;
            if (board.squares[*t] != Empty || *t == limit)
                break;
        }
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
