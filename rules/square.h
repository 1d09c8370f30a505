#pragma once
// Squares are counted from the top-left corner as White sees the board:
// a8 = 0, h8 = 7, a1 = 56, h1 = 63. Sides are 0 = Black, 1 = White, and every
// per-side array is indexed [Black, White].

#include <cstdint>

using Square = std::uint8_t;
using Side = int;

inline constexpr Square InvalidSquare = 127;
inline constexpr Side Black = 0;
inline constexpr Side White = 1;

constexpr Side Opponent(Side side) { return side != 1 ? 1 : 0; }

// Any value of 64 or more is off the board.
constexpr bool OnBoard(int sq) { return sq >= 0 && sq < 64; }

// 1 = a-file .. 8 = h-file.
constexpr int FileOf(int sq) { return sq % 8 + 1; }

// 1 for rank 8 .. 8 for rank 1.
constexpr int RowOf(int sq) { return sq / 8 + 1; }

// The rank as seen from side: a black pawn on e7 is on its rank 2.
constexpr int RankOf(int sq, Side side) { return side == White ? 9 - RowOf(sq) : RowOf(sq); }

constexpr int SquareOf(int file, int rank, Side side)
{
    return side == White ? (8 - rank) * 8 + file - 1 : (rank - 1) * 8 + file - 1;
}

// 1 for light squares, 0 for dark; a8 is light.
constexpr int SquareColor(int sq) { return ((sq / 8 + sq % 8) % 2 == 0) ? 1 : 0; }

constexpr int IsEdgeSquare(int sq)
{
    int row = sq / 8, col = sq % 8;
    return (row == 0 || row == 7 || col == 0 || col == 7) ? 1 : 0;
}

// A pawn of side advances by this many squares: Black down the board, White up.
constexpr int PawnStep(Side side) { return side == White ? -8 : 8; }

// c1 must be 'a'..'h' (lower case only) and c2 '1'..'8'.
constexpr Square ParseSquare(char c1, char c2)
{
    if (c1 < 'a' || c1 > 'h' || c2 < '1' || c2 > '8')
        return InvalidSquare;
    return static_cast<Square>(SquareOf(c1 - 'a' + 1, c2 - '0', White));
}

constexpr char FileLetter(int sq) { return static_cast<char>('a' + FileOf(sq) - 1); }
constexpr char RankDigit(int sq) { return static_cast<char>('0' + RankOf(sq, White)); }
