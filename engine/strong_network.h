#pragma once
// A small neural network that scores a position for the strong search, in place of
// the hand-written evaluation. Every piece on its square is one input, seen from
// each side in turn (own pieces first, the board turned round for Black); the
// inputs feed one hidden layer per side, and the two layers, the side to move's
// first, give the score through a clipped square. The weights are integers, as
// the tuning tool rounds them from its fit, and come built into the program.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "rules/board.h"
#include "rules/move.h"

inline constexpr int NetworkInputs = 768;
inline constexpr int NetworkHidden = 128;
// The hidden layer's units are clipped to 0..HiddenScale (1.0 in the fit), the
// output weights count OutputScale to 1.0, and an output of 1.0 is ScoreScale
// centipawns of the stronger engine whose scores the network was fitted to.
inline constexpr int HiddenScale = 255;
inline constexpr int OutputScale = 64;
inline constexpr int ScoreScale = 400;
// The fit keeps every weight inside +-1.98.
inline constexpr int MaxOutputWeight = 127;

struct StrongNetwork {
    alignas(64) std::int16_t inputWeights[NetworkInputs][NetworkHidden];
    alignas(64) std::int16_t hiddenBias[NetworkHidden];
    // [0] weighs the side to move's hidden layer, [1] the other side's.
    alignas(64) std::int16_t outputWeights[2][NetworkHidden];
    std::int32_t outputBias;
};

// The input for piece on sq seen from perspective's side.
constexpr int NetworkInput(Side perspective, Piece piece, int sq)
{
    int own = SideOf(piece) == perspective ? 0 : 1;
    int oriented = perspective == White ? sq : sq ^ 56;
    return own * 384 + (TypeOf(piece) - Pawn) * 64 + oriented;
}

// A network file as the tuning tool writes it: "PNET", the number of hidden units
// as a 32-bit word, then the weights in the order of StrongNetwork, little-endian.
// Null when the file is not one of this shape, or an output weight is past
// MaxOutputWeight, beyond which the score's sums would overflow.
std::unique_ptr<StrongNetwork> ReadStrongNetwork(const unsigned char* data, std::size_t size);
// The network the game plays with; null when the program was built without a
// readable one, and the hand-written evaluation plays instead.
const StrongNetwork* DefaultStrongNetwork();

// Both sides' hidden layers before the clip, by Side: what a move changes in them
// is a few rows of weights, so a search keeps them move by move.
struct NetworkAccumulator {
    alignas(64) std::int16_t hidden[2][NetworkHidden];
};

// The layers of board, from every piece on it.
void Accumulate(const Board& board, const StrongNetwork& network, NetworkAccumulator& out);
// The layers after move, made on the position whose layers are before.
void AccumulateMove(const NetworkAccumulator& before, const ExtendedMove& move,
    const StrongNetwork& network, NetworkAccumulator& after);

// The network's score for the side to move, in the stronger engine's centipawns.
int NetworkScore(const NetworkAccumulator& layers, Side toMove, const StrongNetwork& network);
int NetworkScore(const Board& board, const StrongNetwork& network);
// The same in the evaluation's units, 64 to a pawn.
int NetworkEvaluate(const NetworkAccumulator& layers, Side toMove, const StrongNetwork& network);
int NetworkEvaluate(const Board& board, const StrongNetwork& network);
