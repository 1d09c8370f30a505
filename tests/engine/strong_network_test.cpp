/*
 * Checks the strong evaluation network from both ends: the weights built into the program must
 * give plausible, colour-symmetric scores, and hand-made files must load or be refused. FromFen
 * turns text into a Board, and NetworkScore turns a Board and a network into centipawns for the
 * side to move. Accumulate builds the hidden layers from a whole board, while AccumulateMove
 * derives them from the layers before a move; random games hold the two equal. The hand-made
 * networks start from EmptyNetworkFile, whose zero weights let a test set only the values it
 * needs.
 */
#include "engine/strong_network.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "rules/fen.h"
#include "tests/engine/test_position.h"

namespace {

// A network file of the right shape whose weights are all 0.
std::vector<unsigned char> EmptyNetworkFile()
{
    // An 8-byte header, then 2-byte values: the input weights, one value per hidden unit, and two
    // output weights per unit, which makes the 3 * NetworkHidden. The last 4 bytes hold the output
    // bias.
    std::vector<unsigned char> file(
        8 + 2 * (NetworkInputs * NetworkHidden + 3 * NetworkHidden) + 4);
    std::memcpy(file.data(), "PNET", 4);
    // The count is written as one byte and bytes 5 to 7 stay 0, which suits counts up to 255.
    file[4] = NetworkHidden;
    return file;
}

}  // namespace

TEST(StrongNetwork, TheProgramCarriesOneThatKnowsMaterial)
{
    const StrongNetwork* network = DefaultStrongNetwork();
    // Stops the test here, since the loop below dereferences the pointer.
    ASSERT_NE(network, nullptr);
    struct Case {
        const char* fen;
        int low, high;  // centipawns for the side to move
    };
    // The second and third cases are one position with each side to move, so their ranges are
    // negatives of each other.
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", -20, 80},
        {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 600, 3000},
        {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", -3000, -600},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 50, 1000},
        {"1r4k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", -3000, -300},
    };
    for (const Case& c : cases) {
        int score = NetworkScore(FromFen(c.fen), *network);
        EXPECT_GE(score, c.low) << c.fen;
        EXPECT_LE(score, c.high) << c.fen;
    }
}

TEST(StrongNetwork, ScoresAPositionAndItsColoursSwappedAlike)
{
    const StrongNetwork& network = *DefaultStrongNetwork();
    const char* fens[] = {
        "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R b - - 0 5",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "8/5pk1/6p1/1P5p/7P/5PK1/8/8 w - - 0 40",
        "2r3k1/pp3ppp/8/3N4/3n4/8/PP3PPP/2R3K1 b - - 0 25",
    };
    // SwapColours drops castling rights, so the positions here have none to lose.
    for (const char* fen : fens)
        EXPECT_EQ(NetworkScore(FromFen(SwapColours(fen).c_str()), network),
            NetworkScore(FromFen(fen), network))
            << fen;
}

// Random legal games from starts rich in castling, en passant and promotions: the
// layers a move's changes give are the layers added up afresh, a null move included.
TEST(StrongNetwork, LayersKeptMoveByMoveAreTheLayersAddedUpAfresh)
{
    const StrongNetwork& network = *DefaultStrongNetwork();
    const char* starts[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    };
    // A fixed seed replays the same games on every run, so a failure can be reproduced.
    std::mt19937 random(20270105);
    int castles = 0, enPassants = 0, promotions = 0;
    for (const char* fen : starts) {
        for (int game = 0; game < 8; ++game) {
            Board board = FromFen(fen);
            NetworkAccumulator kept;
            Accumulate(board, network, kept);
            for (int ply = 0; ply < 60; ++ply) {
                Move legal[MoveCapacity];
                int count = LegalMoves(board, legal);
                if (count == 0)
                    break;
                Move chosen = RandomMoveFavouringSpecial(board, legal, count, random);
                ReversibleMove move(board, ply == 30 ? NullMove : chosen);
                castles += move.kind == KingsideCastle || move.kind == QueensideCastle;
                enPassants += move.kind == EnPassant;
                promotions += move.kind == Promotion;
                NetworkAccumulator next, fresh;
                // Must come before MakeMove: kept describes the board before the move, while fresh
                // is added up from the board after it.
                AccumulateMove(kept, move, network, next);
                MakeMove(board, move);
                Accumulate(board, network, fresh);
                // Compares every byte, so a wrong unit shows even where the final score would hide
                // it.
                ASSERT_EQ(std::memcmp(&next, &fresh, sizeof next), 0) << WriteFen(board);
                // Carries next forward rather than fresh, so each game tests a chain of up to 60
                // updates, not single steps from a clean start.
                kept = next;
            }
        }
    }
    // Without these counts the test could pass without having met the special moves.
    EXPECT_GT(castles, 3);
    EXPECT_GT(enPassants, 0);
    EXPECT_GT(promotions, 3);
}

// A network by hand: one hidden unit, fed by an own queen on any square; the side to
// move's unit counts 1.0 and the other side's -0.5, each 400 centipawns to 1.0.
TEST(StrongNetwork, WeighsTheSideToMovesUnitsAndTheOthersAndClipsThem)
{
    std::vector<unsigned char> file = EmptyNetworkFile();
    std::unique_ptr<StrongNetwork> network = ReadStrongNetwork(file.data(), file.size());
    ASSERT_NE(network, nullptr);
    // Each side's queen is entered from that side's own view, so an enemy queen feeds nothing.
    for (Side side : {White, Black})
        for (int sq = 0; sq < 64; ++sq)
            network->inputWeights[NetworkInput(side, MakePiece(Queen, side), sq)][0] = HiddenScale;
    network->outputWeights[0][0] = OutputScale;
    network->outputWeights[1][0] = -OutputScale / 2;
    struct Case {
        const char* fen;
        int score;
    };
    // With both queens on the board each unit is 1.0: 400 - 200 = 200. With Black to move and only
    // a white queen, just the other side's unit counts: -200.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 400},
        {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1", -200},
        {"3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", 200},
        {"4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1", 400},  // the unit is clipped at 1.0
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetworkScore(FromFen(c.fen), *network), c.score) << c.fen;
    // The bias is on the scale of a hidden value times an output weight, so a quarter of that
    // product is 400 / 4 = 100 with both units at 0.
    network->outputBias = HiddenScale * OutputScale / 4;
    EXPECT_EQ(NetworkScore(FromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), *network), 100);
}

TEST(StrongNetwork, AFileOfAnotherShapeIsRefused)
{
    std::vector<unsigned char> good = EmptyNetworkFile();
    // Shows the unchanged file loads, so each refusal below comes from the one thing altered.
    EXPECT_NE(ReadStrongNetwork(good.data(), good.size()), nullptr);
    std::vector<unsigned char> longer = good, magic = good, hidden = good, heavy = good;
    longer.push_back(0);
    magic[0] = 'X';
    // The length still fits the full count, so only the header disagrees.
    hidden[4] = NetworkHidden / 2;
    // The first output weight, 128 (past the limit the sums are safe under).
    heavy[8 + 2 * (NetworkInputs * NetworkHidden + NetworkHidden)] = 128;
    // The buffer is intact; only the stated size is one byte short.
    EXPECT_EQ(ReadStrongNetwork(good.data(), good.size() - 1), nullptr);
    EXPECT_EQ(ReadStrongNetwork(good.data(), 0), nullptr);
    EXPECT_EQ(ReadStrongNetwork(longer.data(), longer.size()), nullptr);
    EXPECT_EQ(ReadStrongNetwork(magic.data(), magic.size()), nullptr);
    EXPECT_EQ(ReadStrongNetwork(hidden.data(), hidden.size()), nullptr);
    EXPECT_EQ(ReadStrongNetwork(heavy.data(), heavy.size()), nullptr);
}
