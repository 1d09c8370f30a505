#pragma once
// The position record: the squares and the derived data that Rebuild,
// MakeMove and UnmakeMove keep current. A plain value; copies are whole-record
// copies and own no memory.

#include <cstdint>

#include "rules/attack_table.h"
#include "rules/piece.h"
#include "rules/square.h"

enum CastleStatus : std::int32_t {
    CanCastleBoth = 0,
    KingsideOnly = 1,
    QueensideOnly = 2,
    CastledKingside = 3,
    CastledQueenside = 4,
    CannotCastle = 5,
};

// One side's material: the value sum (king included) and a count per type.
struct Material {
    std::int32_t value = 0;
    std::uint8_t count[8] = {};  // indexed by PieceType, Pawn..King used

    void Add(PieceType type)
    {
        value += PieceValue[type];
        ++count[type];
    }
    void Remove(PieceType type)
    {
        value -= PieceValue[type];
        --count[type];
    }
    int Count(PieceType type) const { return count[type]; }
    int NonKingCount() const
    {
        return count[Pawn] + count[Knight] + count[Bishop] + count[Rook] + count[Queen];
    }
    bool operator==(const Material&) const = default;
};

inline constexpr int PieceSlots = 16;

// 64 x 16 fixed codes indexed [square][piece code]. The opening books store
// hashes made from this table: its values must never change.
struct HashCodeTable {
    std::uint32_t code[64][16];
    const std::uint32_t* operator[](int sq) const { return code[sq]; }
};
extern const HashCodeTable HashCodes;

struct Board {
    Piece squares[64];
    std::int32_t sideToMove;
    // pieceList[slot][side]; a hole holds InvalidSquare. Slot order decides the
    // order of generated moves, which the opening book stores.
    Square pieceList[PieceSlots][2];
    Square kingSquare[2];
    Material material[2];
    std::uint8_t pawnsOnFile[8][2];
    std::uint8_t rooksOnFile[8][2];
    Square epSquare[2];
    CastleStatus castleStatus[2];
    std::uint32_t hash;
    AttackTable attacks;
    // Bit sq is set when squares[sq] holds a piece: derived like the rest, it
    // lets the slider updates find the first piece on a ray at once.
    std::uint64_t occupied;

    // Empty, then the standard start.
    Board();

    void SetInitialPosition();
    // Recomputes every derived field from squares, sideToMove, castleStatus and epSquare.
    void Rebuild();
    std::uint32_t ComputeHash() const;
    std::uint32_t BookSignature() const;
    // Recounts everything from the squares and compares with the kept fields.
    // Returns false and, if problem is given, points it at a description of the
    // first difference.
    bool SelfCheck(const char** problem = nullptr) const;
    // Clears every square and derived field (no initial position).
    void Clear();
};
