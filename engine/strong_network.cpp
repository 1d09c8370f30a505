/*
 * Scores a position with a network of one hidden layer, kept once from White's view and once from
 * Black's. The weights are read from bytes built into the program and checked before use.
 * Accumulate builds both layers from the whole board, while AccumulateMove derives them from the
 * layers before a move, touching just the pieces that changed. NetworkScore then weighs the two
 * layers, the side to move first, and NetworkEvaluate rescales the result to the evaluation's
 * units.
 */
#include "engine/strong_network.h"

#include <algorithm>
#include <bit>
#include <cstring>

// The network file the build carries in (strong_network_data.S).
extern "C" const unsigned char pallomar_strong_network[];
extern "C" const unsigned char pallomar_strong_network_end[];

namespace {

// The stronger engine's centipawns to a pawn of the evaluation's 64, as the
// hand-written weights' fit found it.
constexpr int CentipawnsPerPawn = 105;

constexpr std::size_t HeaderSize = 8;
// In the order ReadStrongNetwork takes them: input weights, hidden biases and two rows of output
// weights in 16 bits, then one output bias in 32.
constexpr std::size_t WeightsSize =
    sizeof(std::int16_t) * (NetworkInputs * NetworkHidden + NetworkHidden + 2 * NetworkHidden) +
    sizeof(std::int32_t);

std::uint32_t Read32(const unsigned char* at)
{
    // Lowest byte first, whatever the machine's own order. The top byte is made unsigned before
    // its shift, since 128 or more shifted by 24 does not fit a signed int.
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// The side's hidden units weighed by its output weights, each unit clipped and
// squared first.
std::int32_t WeighHidden(const std::int16_t* hidden, const std::int16_t* weights)
{
    std::int32_t sum = 0;
    for (int i = 0; i < NetworkHidden; ++i) {
        // Clipping comes before squaring: a negative unit counts as nothing instead of turning
        // positive, and the square stays bounded.
        std::int32_t v = std::clamp<std::int32_t>(hidden[i], 0, HiddenScale);
        sum += v * v * weights[i];
    }
    return sum;
}

}  // namespace

std::unique_ptr<StrongNetwork> ReadStrongNetwork(const unsigned char* data, std::size_t size)
{
    // The size is compared first, so the header is not read from data too short to hold one.
    if (size != HeaderSize + WeightsSize || std::memcmp(data, "PNET", 4) != 0 ||
        Read32(data + 4) != NetworkHidden)
        return nullptr;
    auto network = std::make_unique<StrongNetwork>();
    const unsigned char* at = data + HeaderSize;
    auto read16 = [&at](std::int16_t* out, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i, at += 2)
            out[i] = static_cast<std::int16_t>(at[0] | at[1] << 8);
    };
    read16(&network->inputWeights[0][0], NetworkInputs * NetworkHidden);
    read16(network->hiddenBias, NetworkHidden);
    read16(&network->outputWeights[0][0], 2 * NetworkHidden);
    network->outputBias = static_cast<std::int32_t>(Read32(at));
    // WeighHidden sums in 32 bits and relies on this bound, so a network with a larger output
    // weight is refused whole.
    for (const auto& side : network->outputWeights)
        for (std::int16_t weight : side)
            if (weight < -MaxOutputWeight || weight > MaxOutputWeight)
                return nullptr;
    return network;
}

const StrongNetwork* DefaultStrongNetwork()
{
    // Read on the first call and kept until the program ends; later calls return the same pointer,
    // null if the data was refused.
    static const std::unique_ptr<StrongNetwork> network = ReadStrongNetwork(pallomar_strong_network,
        static_cast<std::size_t>(pallomar_strong_network_end - pallomar_strong_network));
    return network.get();
}

void Accumulate(const Board& board, const StrongNetwork& network, NetworkAccumulator& out)
{
    std::memcpy(out.hidden[White], network.hiddenBias, sizeof network.hiddenBias);
    std::memcpy(out.hidden[Black], network.hiddenBias, sizeof network.hiddenBias);
    // Each turn clears the lowest set bit, so the loop runs once per occupied square.
    for (std::uint64_t left = board.occupied; left != 0; left &= left - 1) {
        int sq = std::countr_zero(left);
        Piece piece = board.squares[sq];
        const std::int16_t* white = network.inputWeights[NetworkInput(White, piece, sq)];
        const std::int16_t* black = network.inputWeights[NetworkInput(Black, piece, sq)];
        for (int i = 0; i < NetworkHidden; ++i) {
            out.hidden[White][i] = static_cast<std::int16_t>(out.hidden[White][i] + white[i]);
            out.hidden[Black][i] = static_cast<std::int16_t>(out.hidden[Black][i] + black[i]);
        }
    }
}

void AccumulateMove(const NetworkAccumulator& before, const ExtendedMove& move,
    const StrongNetwork& network, NetworkAccumulator& after)
{
    // No piece moves, and whose turn it is is not part of the layers: NetworkScore applies that
    // later.
    if (move.IsNull()) {
        after = before;
        return;
    }
    // 1. The pieces that leave a square and those that arrive: the mover, what it
    //    takes, the promoted piece, the castling rook.
    struct Change {
        Piece piece;
        int sq;
    };
    Change removed[2], added[2];
    int removals = 0, additions = 0;
    Side mover = SideOf(move.movedPiece);
    removed[removals++] = {move.movedPiece, move.start};
    if (move.kind == KingsideCastle || move.kind == QueensideCastle) {
        bool kingside = move.kind == KingsideCastle;
        Piece rook = MakePiece(Rook, mover);
        // With the king on 4, kingside takes it to 6 and the rook from 7 to 5; queenside takes it
        // to 2 and the rook from 0 to 3.
        added[additions++] = {move.movedPiece, move.start + (kingside ? 2 : -2)};
        removed[removals++] = {rook, move.start + (kingside ? 3 : -4)};
        added[additions++] = {rook, move.start + (kingside ? 1 : -1)};
    } else {
        Piece arriving =
            move.kind == Promotion ? MakePiece(move.promotion, mover) : move.movedPiece;
        added[additions++] = {arriving, move.dest};
        if (move.IsCapture()) {
            // En passant takes a pawn on the mover's starting rank and the destination's file:
            // from 36 to 43, the pawn on 32 + 3 = 35.
            int taken = move.kind == EnPassant ? move.start / 8 * 8 + move.dest % 8 : move.dest;
            removed[removals++] = {move.capturedPiece, taken};
        }
    }
    // 2. Each side's layer in one pass over the units.
    for (Side side : {White, Black}) {
        const std::int16_t* plus[2];
        const std::int16_t* minus[2];
        for (int k = 0; k < additions; ++k)
            plus[k] = network.inputWeights[NetworkInput(side, added[k].piece, added[k].sq)];
        for (int k = 0; k < removals; ++k)
            minus[k] = network.inputWeights[NetworkInput(side, removed[k].piece, removed[k].sq)];
        const std::int16_t* from = before.hidden[side];
        std::int16_t* to = after.hidden[side];
        // One removal is a move without capture, two with one addition a capture, two with two
        // castling. The second entries of plus and minus are set just in the cases that read them.
        if (removals == 1) {
            for (int i = 0; i < NetworkHidden; ++i)
                to[i] = static_cast<std::int16_t>(from[i] + plus[0][i] - minus[0][i]);
        } else if (additions == 1) {
            for (int i = 0; i < NetworkHidden; ++i)
                to[i] = static_cast<std::int16_t>(from[i] + plus[0][i] - minus[0][i] - minus[1][i]);
        } else {
            for (int i = 0; i < NetworkHidden; ++i)
                to[i] = static_cast<std::int16_t>(
                    from[i] + plus[0][i] + plus[1][i] - minus[0][i] - minus[1][i]);
        }
    }
}

int NetworkScore(const NetworkAccumulator& layers, Side toMove, const StrongNetwork& network)
{
    // Each sum stays below 2^31: 128 units of at most 255 * 255 * 127.
    std::int64_t sum = std::int64_t{WeighHidden(layers.hidden[toMove], network.outputWeights[0])} +
        WeighHidden(layers.hidden[Opponent(toMove)], network.outputWeights[1]);
    // Squaring left the hidden scale in the sum twice. Dividing once brings it to the scale of the
    // bias, and the last division removes what remains.
    std::int64_t output = sum / HiddenScale + network.outputBias;
    return static_cast<int>(output * ScoreScale / (HiddenScale * OutputScale));
}

int NetworkScore(const Board& board, const StrongNetwork& network)
{
    NetworkAccumulator layers;
    Accumulate(board, network, layers);
    return NetworkScore(layers, board.sideToMove, network);
}

int NetworkEvaluate(const NetworkAccumulator& layers, Side toMove, const StrongNetwork& network)
{
    // Multiplied before dividing to keep precision: 105 gives 64, and 100 gives 6400 / 105, cut
    // towards zero to 60.
    return NetworkScore(layers, toMove, network) * 64 / CentipawnsPerPawn;
}

int NetworkEvaluate(const Board& board, const StrongNetwork& network)
{
    return NetworkScore(board, network) * 64 / CentipawnsPerPawn;
}
