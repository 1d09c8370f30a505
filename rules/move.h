#pragma once
// The three move records: Move (what lists, the book and the game hold),
// ExtendedMove (a Move read against its position) and ReversibleMove (plus the
// state that taking the move back needs).

#include <cstdint>

#include "rules/attack_table.h"
#include "rules/board.h"
#include "rules/piece.h"
#include "rules/square.h"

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
        : start(static_cast<Square>(start_))
        , dest(static_cast<Square>(dest_))
        , promotion(promotion_)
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
    // of walking the rays again. No default initializer: the constructor from a
    // board would clear the 512 bytes before copying over them.
    AttackTable savedAttacks;

    ReversibleMove()
        : savedAttacks{}
    {
    }
    ReversibleMove(const Board& board, const Move& move);
    ReversibleMove(const Board& board, int start_, int dest_, int promotion_ = NoPiece);
};

// Applies rm, built on this board as it stands. No validation.
void MakeMove(Board& board, const ReversibleMove& rm);
// Takes back the last move made on this board, given the same record.
void UnmakeMove(Board& board, const ReversibleMove& rm);
// The hash after the move, computed from the board before it.
std::uint32_t UpdateHash(const Board& board, const ExtendedMove& move, std::uint32_t hash);

// The constructors are inline: the search and perft build one record per move.
inline ExtendedMove::ExtendedMove(const Board& board, const Move& move)
    : ExtendedMove(board, move.start, move.dest, move.promotion)
{
}

inline ExtendedMove::ExtendedMove(const Board& board, int start_, int dest_, int promotion_)
    : Move(start_, dest_, promotion_)
{
    movedPiece = OnBoard(start) ? board.squares[start] : static_cast<Piece>(NoPiece);
    capturedPiece = OnBoard(dest) ? board.squares[dest] : static_cast<Piece>(NoPiece);
    kind = Normal;
    if (!OnBoard(start) || !OnBoard(dest))
        return;
    Side side = board.sideToMove;
    PieceType type = TypeOf(movedPiece);
    if (type == Pawn) {
        if (RankOf(dest, side) == 8) {
            kind = Promotion;
        } else if (capturedPiece == Empty && FileOf(dest) != FileOf(start)) {
            kind = EnPassant;
            capturedPiece = MakePiece(Pawn, Opponent(side));
        }
    } else if (type == King && (dest - start == 2 || start - dest == 2)) {
        kind = dest > start ? KingsideCastle : QueensideCastle;
    }
}

inline ReversibleMove::ReversibleMove(const Board& board, const Move& move)
    : ExtendedMove(board, move)
{
    savedHash = board.hash;
    savedCastleStatus[Black] = board.castleStatus[Black];
    savedCastleStatus[White] = board.castleStatus[White];
    savedEpSquare[Black] = board.epSquare[Black];
    savedEpSquare[White] = board.epSquare[White];
    CopyAttackTable(savedAttacks, board.attacks);
}

inline ReversibleMove::ReversibleMove(const Board& board, int start_, int dest_, int promotion_)
    : ReversibleMove(board, Move(start_, dest_, promotion_))
{
}
