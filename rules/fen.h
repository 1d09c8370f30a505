#pragma once
// Positions as FEN text. Castling letters become CastleStatus per side; the
// en-passant target becomes the epSquare of the pawn that made the double step.

#include <string>
#include <string_view>

#include "rules/board.h"

// Sets board from text and returns true. On a malformed position returns false,
// sets error (when given) to a message and leaves board unchanged. The move
// counters are optional.
bool ReadFen(std::string_view text, Board& board, std::string* error = nullptr);
// The position with move counters "0 1" (the board keeps no counters).
std::string WriteFen(const Board& board);
