#pragma once
// The strong search's hand-written evaluation, beside the original one (the network
// of strong_network.h plays in its place where the build has one): every term has a
// middlegame and an endgame weight, blended by the material left on the board.
// Material, placement by rank, by file and by both together, mobility, pawn
// structure and passed pawns, rooks on open files, the king's shelter, the pawns
// storming it, the attacks on its surroundings and the checks it faces, threats
// against pieces (by whether their side is to move, and two at once), the bishop's
// own pawns on its colour, minors a pawn defends, the squares by the king that only
// it guards, a king with no pawns by it, and the endings where material alone does
// not win. Scores come out as the original's do: for the side to move, a pawn worth
// 64.

#include <cstdint>

#include "rules/board.h"

// A weight in centipawns for the middlegame and for the endgame.
struct PhaseWeight {
    std::int32_t mg = 0;
    std::int32_t eg = 0;
};

// Every weight of the evaluation, and nothing but weights, so that a tuner can
// walk them as one array of numbers (WeightCount of them).
struct StrongWeights {
    PhaseWeight material[7];  // by PieceType, the king's unused
    PhaseWeight rank[7][8];   // by PieceType and the owner's rank 1..8 (index 0..7)
    PhaseWeight file[7][4];   // by PieceType and the distance of the file from the edge
    PhaseWeight mobility[7];  // per square reached beyond the usual number
    PhaseWeight bishopPair;
    PhaseWeight doubledPawn;
    PhaseWeight isolatedPawn;
    PhaseWeight backwardPawn;
    PhaseWeight defendedPawn;
    PhaseWeight phalanxPawn;
    PhaseWeight passedPawn[8];  // by the owner's rank
    // The square ahead of a passed pawn is empty: per rank it has come from its first.
    PhaseWeight passedFreePath;
    // Per square of a king's distance to a passed pawn's stop square, times the ranks
    // the pawn has passed beyond the third.
    PhaseWeight passedOwnKing;
    PhaseWeight passedEnemyKing;
    PhaseWeight rookOpenFile;
    PhaseWeight rookHalfOpenFile;
    PhaseWeight knightOutpost;
    PhaseWeight shelterMissing;    // per file by the king with no own pawn on ranks 2-3
    PhaseWeight shelterAdvanced;   // the shelter pawn stands on rank 3
    PhaseWeight kingOpenFile;      // per file by the king without any pawn
    PhaseWeight kingAttack[7];     // per attack of that type on the king's surroundings
    PhaseWeight kingAttackSquare;  // the attack units squared, divided by 16
    PhaseWeight pawnThreat;        // a piece attacked by an enemy pawn
    PhaseWeight minorThreat;       // a rook or queen attacked by a knight or bishop
    PhaseWeight rookThreat;        // a queen attacked by a rook
    PhaseWeight hanging;           // a piece attacked and not defended
    PhaseWeight tempo;
    // Beside the per-square mobility above, by the number of squares reached, for the
    // knight, bishop, rook and queen (index type - Knight); counts past 8, 10, 12 and
    // 18 count as those.
    PhaseWeight mobilityCount[4][19];
    // A square the enemy could give check from with a piece of that type, attacked by
    // one and not defended.
    PhaseWeight safeCheck[7];
    // By the owner's rank of the enemy pawn nearest the king on each file by it.
    PhaseWeight pawnStorm[8];
    // Beside the king's rank and file, by both together on its first four ranks: the
    // rank and the distance of the file from the edge (index (rank - 1) * 4 + distance).
    PhaseWeight kingSquare[16];
    // By the piece's type: a piece attacked by a cheaper one, or attacked and not
    // defended, whose side is to move (it can still get away) or has just moved.
    PhaseWeight threatToMover[7];
    PhaseWeight threatToWaiting[7];
    // Two or more such pieces of the side to move: one of them is lost.
    PhaseWeight doubleThreat;
    // Per own pawn on the squares of a bishop's colour.
    PhaseWeight bishopPawns;
    // A knight or bishop defended by an own pawn.
    PhaseWeight minorDefended;
    // Per square beside the king that the enemy attacks and only the king defends.
    PhaseWeight weakKingRing;
    // No pawn of either side on the king's file or the files beside it.
    PhaseWeight pawnlessFlank;
    // Beside the rank and the file, by both together, for the pawn, knight, bishop,
    // rook and queen (index type - Pawn): the owner's rank and the distance of the
    // file from the edge (index (rank - 1) * 4 + distance).
    PhaseWeight square[5][32];
};
inline constexpr int WeightCount = sizeof(StrongWeights) / sizeof(std::int32_t);

// The weights the game plays with.
const StrongWeights& DefaultStrongWeights();
// For the side to move, 64 to a pawn. With the default weights the terms that the
// pawns alone decide come from a table of the calling thread's, keyed by the pawns;
// with any other weights object (a copy of the defaults too) nothing is kept.
int StrongEvaluate(const Board& board, const StrongWeights& weights = DefaultStrongWeights());
