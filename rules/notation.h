#pragma once
// Move text: the board-free coordinate form (MoveImage), standard algebraic
// for a position (SanImage) and the parser of algebraic text.

#include <string>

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
// The standard algebraic text of a legal move of the side to move, as other chess
// programs read it: unlike SanImage, the mover is told apart only from the pieces
// that can legally go there too, and a check gets "+", a mate "#".
std::string SanText(const Board& board, const Move& move);

// The move of side that text names, as the algebraic text reads; a move with
// start InvalidSquare when the text does not parse, or when no candidate or more
// than one fits it. A candidate is a piece of side that attacks the destination
// (for an empty one: that can move there) and whose trial move leaves its king
// safe. That is all it checks: the move may take a piece of side's own or start
// from an empty square (in the initial position Qc1, Rb1 and exd5 give d1-c1,
// a1-b1 and e4-d5), and castling text gives the king's two-square move whatever
// the position. Callers must test the move against the generated legal moves;
// ParseLegalMove does.
Move ParseMove(const Board& board, Side side, const char* text);
// ParseMove for the side to move, kept only when the move is in the generated
// list and leaves the mover's king safe; else a move with start InvalidSquare.
// Every move read from outside (a saved game, a console, the book lines) goes
// through this.
Move ParseLegalMove(const Board& board, const char* text);
// "O-O" or "O-O-O" for side, else a move with start InvalidSquare.
Move ParseCastling(const char* text, Side side);
