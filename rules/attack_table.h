#pragma once
// Per square and side, one AttackWord counts that side's pieces attacking the
// square, by type and in total. Own pieces count too.

#include <bit>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rules/piece.h"
#include "rules/square.h"

struct Board;
struct ExtendedMove;

// The fields, cheapest type lowest: pawns in bits 0-1, knights 2-5, bishops
// 6-8, rooks 9-11, queens 12-15, the king in bit 16 and the total in bits 27-31.
// Each is wide enough for every position, whatever was promoted: a square has
// two pawn squares and eight knight squares beside it, and only the first piece
// on each of its eight rays attacks it, so a side has at most 2 pawns, 8
// knights, 4 bishops, 4 rooks, 8 queens, its one king and 16 pieces in all on
// it. A bishop or rook field holds 7: make and unmake count one slider twice for
// a moment while a ray is being cut. The total sits at the top, so AttackCount
// is one shift.
using AttackWord = std::uint32_t;

// Added per attacker of each type, indexed by PieceType; every attacker also adds
// AttackTotalUnit.
inline constexpr AttackWord AttackUnit[8] = {
    0, 1u << 0, 1u << 2, 1u << 6, 1u << 9, 1u << 12, 1u << 16, 0};
inline constexpr AttackWord AttackTotalUnit = 1u << 27;
// The bits of the type fields.
inline constexpr AttackWord AttackTypeBits = (1u << 17) - 1;

struct AttackTable {
    AttackWord word[64][2];

    AttackWord* operator[](int sq) { return word[sq]; }
    const AttackWord* operator[](int sq) const { return word[sq]; }
    bool operator==(const AttackTable&) const = default;
};

#if defined(__x86_64__) && defined(__GNUC__)
#define PALLOMAR_WIDE_TABLE_COPY 1
// Set at start-up when the processor has 32-byte moves; CopyAttackTable then
// uses CopyAttackTableWide. Until then (and on other processors) it is false.
extern const bool WideTableCopy;
void CopyAttackTableWide(AttackTable& to, const AttackTable& from);
#endif

// The whole table in 16-byte moves. A plain assignment becomes a string move
// whose start-up costs about as much again as the copy itself.
inline void CopyAttackTableNarrow(AttackTable& to, const AttackTable& from)
{
#if defined(__SSE2__)
    static_assert(sizeof(AttackTable) % 64 == 0);
    auto* out = reinterpret_cast<__m128i*>(to.word);
    const auto* in = reinterpret_cast<const __m128i*>(from.word);
#pragma GCC unroll 8
    for (std::size_t i = 0; i < sizeof(AttackTable) / 16; i += 4) {
        __m128i a = _mm_loadu_si128(in + i), b = _mm_loadu_si128(in + i + 1);
        __m128i c = _mm_loadu_si128(in + i + 2), d = _mm_loadu_si128(in + i + 3);
        _mm_storeu_si128(out + i, a);
        _mm_storeu_si128(out + i + 1, b);
        _mm_storeu_si128(out + i + 2, c);
        _mm_storeu_si128(out + i + 3, d);
    }
#else
    to = from;
#endif
}

// The copy that ReversibleMove and UnmakeMove make of the table, in 32-byte
// moves where the processor has them.
inline void CopyAttackTable(AttackTable& to, const AttackTable& from)
{
#if defined(PALLOMAR_WIDE_TABLE_COPY)
    if (WideTableCopy) {
        CopyAttackTableWide(to, from);
        return;
    }
#endif
    CopyAttackTableNarrow(to, from);
}

// Directions 0-3 are the diagonal rays (toward h8, a8, h1, a1), 4-7 the
// orthogonal ones (toward rank 8, rank 1, the h-file, the a-file). A queen uses
// all eight in this order. Move order depends on it, and the book on move order.
inline constexpr int DirectionStep[8] = {-7, -9, 9, 7, -8, 8, 1, -1};
inline constexpr int OppositeDirection[8] = {3, 2, 1, 0, 5, 4, 7, 6};
inline constexpr int KnightStep[8] = {-15, 15, -17, 17, -6, 6, 10, -10};

constexpr bool IsDiagonalDirection(int dir) { return dir < 4; }

// Precomputed per-square lists, each ended by InvalidSquare.
struct SquareTables {
    Square ray[64][8][8];          // nearest first, up to the edge
    Square knight[64][9];          // in KnightStep order, off-board targets dropped
    Square king[64][9];            // diagonal steps, then orthogonal, off-board dropped
    std::uint64_t rayMask[64][8];  // the squares of each ray as bits
};

extern const SquareTables Tables;

// Word queries.
constexpr int AttackCount(AttackWord w) { return static_cast<int>(w >> 27); }
constexpr int AttackerCount(AttackWord w, PieceType type)
{
    switch (type) {
    case Pawn:
        return static_cast<int>(w & 3);
    case Knight:
        return static_cast<int>((w >> 2) & 15);
    case Bishop:
        return static_cast<int>((w >> 6) & 7);
    case Rook:
        return static_cast<int>((w >> 9) & 7);
    case Queen:
        return static_cast<int>((w >> 12) & 15);
    case King:
        return static_cast<int>((w >> 16) & 1);
    default:
        return 0;
    }
}
// 0 for an empty word; else the cheapest attacking type, the king last. The
// fields go up in value, so the lowest bit set names it.
constexpr PieceType LeastValuableAttacker(AttackWord w)
{
    constexpr PieceType FieldType[17] = {Pawn, Pawn, Knight, Knight, Knight, Knight, Bishop, Bishop,
        Bishop, Rook, Rook, Rook, Queen, Queen, Queen, Queen, King};
    AttackWord types = w & AttackTypeBits;
    return types == 0 ? Empty : FieldType[std::countr_zero(types)];
}
// As LeastValuableAttacker, and takes one attacker of that type out of w.
constexpr PieceType RemoveLeastValuableAttacker(AttackWord& w)
{
    PieceType t = LeastValuableAttacker(w);
    if (t != Empty)
        w -= AttackUnit[t] + AttackTotalUnit;
    return t;
}

// Table queries; 0 for squares of 64 or more.
int AttackCount(const Board& board, int sq, Side side);
int PawnAttackerCount(const Board& board, int sq, Side side);

// The squares the piece on q attacks (at most 27); returns their number.
int AttackedSquares(const Board& board, int q, Square* out);

// Table maintenance for Rebuild, MakeMove and UnmakeMove.
void AddAttacks(Board& board, int q);
void RemoveAttacks(Board& board, int q);
// v has just become empty: lengthen slider rays through it (stop may be InvalidSquare).
void ExtendThrough(Board& board, int v, int stop);
// v has just become occupied: shorten slider rays through it.
void CutThrough(Board& board, int v, int other);
// The table a full recount of the squares gives.
AttackTable CountAttacks(const Board& board);

// Line geometry.
int LineStep(int a, int b);
// Squares strictly between a and b on their common line, nearest to a first.
int SquaresBetween(int a, int b, Square* out);

// Side's pieces attacking q (for an empty q: those that can move there);
// at most 19 entries.
int AttackersOf(const Board& board, int q, Side side, Square* out);

// Pins and checks.
bool PinDirection(const Board& board, int from, int& pinnerSquare, int& pinnerPiece, int& step);
bool ExposesKing(const Board& board, int from, int to);
// ExposesKing with the square ignore read as empty (an en-passant capture whose
// taken pawn is already gone).
bool ExposesKingIgnoring(const Board& board, int from, int to, int ignore);
int NotInCheck(const Board& board);

// Material balance, for the mover, of the exchanges on the move's destination.
int StaticExchange(const Board& board, const ExtendedMove& move);
