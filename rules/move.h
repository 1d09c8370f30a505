#pragma once
// The three move records: Move (what lists, the book and the game hold),
// ExtendedMove (a Move read against its position) and ReversibleMove (plus the
// state that taking the move back needs).

#include <cstdint>

#include "rules/attack_table.h"
#include "rules/piece.h"
#include "rules/square.h"

struct Board;

enum MoveKind : std::uint8_t {
    Normal = 0,
    KingsideCastle = 1,
    QueensideCastle = 2,
    EnPassant = 3,
    Promotion = 4,
};

struct Move {
    Square start = InvalidSquare;  // InvalidSquare marks the null move
    Square dest = InvalidSquare;
    std::int32_t promotion = NoPiece;  // 2..5, or NoPiece

    Move() = default;
    Move(int start_, int dest_, int promotion_ = NoPiece)
        : start(static_cast<Square>(start_)), dest(static_cast<Square>(dest_)), promotion(promotion_)
    {
    }

    bool IsNull() const { return start == InvalidSquare; }
    // Start and destination become InvalidSquare; the promotion stays.
    void Reset()
    {
        start = InvalidSquare;
        dest = InvalidSquare;
    }
    friend bool operator==(const Move& a, const Move& b)
    {
        return a.start == b.start && a.dest == b.dest && a.promotion == b.promotion;
    }
};

inline const Move NullMove{};

struct ExtendedMove : Move {
    Piece movedPiece = NoPiece;
    Piece capturedPiece = NoPiece;  // for en passant the taken pawn
    MoveKind kind = Normal;

    ExtendedMove() = default;
    // Must be built on the position in which the move is to be made.
    ExtendedMove(const Board& board, const Move& move);
    ExtendedMove(const Board& board, int start_, int dest_, int promotion_ = NoPiece);

    void Reset()
    {
        Move::Reset();
        kind = Normal;
        movedPiece = NoPiece;
        capturedPiece = NoPiece;
    }
    bool IsCapture() const { return IsPiece(capturedPiece); }
};

struct ReversibleMove : ExtendedMove {
    std::uint32_t savedHash = 0;
    std::int32_t savedCastleStatus[2] = {0, 0};
    Square savedEpSquare[2] = {InvalidSquare, InvalidSquare};
    // The attack table before the move: unmake puts it back in one copy instead
    // of walking the rays again.
    AttackTable savedAttacks = {};

    ReversibleMove() = default;
    ReversibleMove(const Board& board, const Move& move);
    ReversibleMove(const Board& board, int start_, int dest_, int promotion_ = NoPiece);
};

// Applies rm, built on this board as it stands. No validation.
void MakeMove(Board& board, const ReversibleMove& rm);
// Takes back the last move made on this board, given the same record.
void UnmakeMove(Board& board, const ReversibleMove& rm);
// The hash after the move, computed from the board before it.
std::uint32_t UpdateHash(const Board& board, const ExtendedMove& move, std::uint32_t hash);
