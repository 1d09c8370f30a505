#pragma once
// The static evaluation: the score of a position for its side to move S, a pawn
// worth 64. Material plus six positional terms computed for both sides and
// subtracted, with rules of their own once the material has thinned out.

#include <cstdint>

#include "rules/board.h"

// Left behind by every evaluation (one per process): the terms read the phase,
// the engine console shows all three.
struct EvaluationState {
    bool endgamePhase = false;         // S has at most king and queen, O that and two pawns
    std::int32_t threatenedCount = 0;  // S's pieces the hanging term found Threatened
    bool trappedFlag = false;          // one of them is pinned or has no safe destination
};
extern EvaluationState evaluationState;

// "Randomize Moves": an offset of -6..0 on every evaluation. A plain switch here;
// the preferences set it.
void SetRandomizeMoves(bool on);
bool RandomizeMoves();
// The offset itself, drawn from the engine's random sequence.
std::int32_t RandomOffset();

// The score for the side to move and what the node search decides on besides it:
// a threatened piece at the horizon opens a full-width node there.
struct EvaluationResult {
    std::int32_t value = 0;
    std::int32_t threatenedCount = 0;  // S's pieces the hanging term found Threatened
};

// A running search passes its own count of evaluations; other callers pass none.
EvaluationResult Evaluate(const Board& board, std::int64_t* evaluations = nullptr);
std::int32_t MaterialScore(const Board& board, Side side);
// Sets endgamePhase, threatenedCount and trappedFlag.
std::int32_t PositionalScore(const Board& board);

bool IsWinning(const Board& board, Side side);
// For a piece pieceCode of the side to move standing, or arriving, on square.
bool Threatened(const Board& board, int square, int pieceCode);

// The terms for side s against the other side; PositionalScore sets endgamePhase
// before calling them. The hanging term is asked for the side to move only.
std::int32_t PlacementTerm(const Board& board, Side side);
std::int32_t PieceTerm(const Board& board, Side side);
std::int32_t PawnTerm(const Board& board, Side side);
std::int32_t CastlingTerm(const Board& board, Side side);
std::int32_t KingSafetyTerm(const Board& board, Side side);
std::int32_t HangingTerm(const Board& board, Side side);

// The square of side's only piece of type (the first in the piece list when there
// are more), or InvalidSquare when there is none.
int LonePieceSquare(const Board& board, Side side, PieceType type);

// A pawn of colour on a file beside square's, on a rank from fromRank towards
// toRank (toRank excluded), ranks counted from viewSide.
bool AdjacentPawn(
    const Board& board, int square, int fromRank, int toRank, Side colour, Side viewSide);
