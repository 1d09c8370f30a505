#pragma once
// Move text: the board-free coordinate form (MoveImage), standard algebraic
// for a position (SanImage) and the parser of algebraic text.

#include "rules/board.h"
#include "rules/move.h"

// "(null)", or e2-e4, a7-a8=Q. The text lives in a buffer owned by this function
// (one per record class), valid until its next call.
const char* MoveImage(const Move& move);
// "(null)", "o-o", "o-o-o", or e4xd5, e7-e8=N.
const char* MoveImage(const ExtendedMove& move);

// At least 8 characters: the algebraic text of a move of the side to move.
inline constexpr int SanCapacity = 8;
void SanImage(const Board& board, const Move& move, char* out);

// The legal move of side that text names; a move with start InvalidSquare when
// the text does not parse, names no legal move or names more than one.
Move ParseMove(const Board& board, Side side, const char* text);
// "O-O" or "O-O-O" for side, else a move with start InvalidSquare.
Move ParseCastling(const char* text, Side side);
