#pragma once
// A piece code is one byte: the type in bits 0-2 and WhiteBit for White.
// Black pieces are 1..6, White pieces 9..14, 0 is an empty square.

#include <cstdint>

#include "rules/square.h"

using PieceType = int;
using Piece = std::uint8_t;

inline constexpr PieceType Empty = 0;
inline constexpr PieceType Pawn = 1;
inline constexpr PieceType Knight = 2;
inline constexpr PieceType Bishop = 3;
inline constexpr PieceType Rook = 4;
inline constexpr PieceType Queen = 5;
inline constexpr PieceType King = 6;
inline constexpr PieceType NoPiece = 7;

inline constexpr int WhiteBit = 8;

inline constexpr int PieceValue[8] = {0, 64, 192, 212, 320, 576, 2000, 0};
inline constexpr char PieceLetters[] = "?PNBRQK?";

// Back-rank order by file a..h.
inline constexpr PieceType BackRank[8] = {Rook, Knight, Bishop, Queen, King, Bishop, Knight, Rook};

constexpr PieceType TypeOf(int piece) { return piece & 7; }
constexpr Side SideOf(int piece) { return (piece >> 3) & 1; }
constexpr Piece MakePiece(PieceType type, Side side)
{
    return static_cast<Piece>(type | (side == White ? WhiteBit : 0));
}

// True for a real piece: not an empty square and not NoPiece.
constexpr bool IsPiece(int piece) { return TypeOf(piece) != Empty && TypeOf(piece) != NoPiece; }

// The type whose letter is c in PieceLetters, NoPiece when c is not a piece letter.
constexpr PieceType TypeOfLetter(char c)
{
    for (int t = Pawn; t <= King; ++t)
        if (PieceLetters[t] == c)
            return t;
    return NoPiece;
}
