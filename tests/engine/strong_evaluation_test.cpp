#include "engine/strong_evaluation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "tests/engine/test_position.h"

namespace {

const char* const Positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R b - - 0 5",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/5pk1/6p1/1P5p/7P/5PK1/8/8 w - - 0 40",
    "2r3k1/pp3ppp/8/3N4/3n4/8/PP3PPP/2R3K1 b - - 0 25",
    "8/8/3k4/8/2B5/4K3/8/5b2 w - - 0 50",
    "8/3k4/8/8/8/8/3K4/3R4 w - - 0 60",
    "6k1/8/8/8/8/8/8/KBN5 b - - 0 60",
    "r3k2r/1pq2ppp/p1n1pn2/3p4/1b1P4/2NBPN2/PPQ2PPP/R3K2R w - - 0 11",
    "4k3/4P3/4K3/8/8/8/8/8 b - - 0 70",
};

}  // namespace

TEST(StrongEvaluation, IsTheSameForBothColoursAndBothWings)
{
    for (const char* fen : Positions) {
        int value = StrongEvaluate(FromFen(fen));
        EXPECT_EQ(StrongEvaluate(FromFen(SwapColours(fen).c_str())), value) << fen;
        EXPECT_EQ(StrongEvaluate(FromFen(MirrorFiles(fen).c_str())), value) << fen;
    }
}

TEST(StrongEvaluation, PrefersWhatPlayersPrefer)
{
    // Each row: a position better for White than the second one, White to move.
    struct Case {
        const char* better;
        const char* worse;
        const char* why;
    };
    const Case cases[] = {
        {"4k3/8/2P5/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/2P5/8/4K3 w - - 0 1",
            "a passed pawn nearer promotion"},
        {"4k3/pp6/8/8/8/8/PP6/2BBK3 w - - 0 1", "4k3/pp6/8/8/8/8/PP6/2BNK3 w - - 0 1",
            "the bishop pair"},
        {"6k1/5ppp/8/8/8/8/2P2PPP/3R2K1 w - - 0 1", "6k1/5ppp/8/8/8/8/3P1PPP/3R2K1 w - - 0 1",
            "a rook on an open file rather than behind its pawn"},
        {"rq4k1/5ppp/8/8/8/8/5PPP/RQ4K1 w - - 0 1", "rq4k1/5ppp/8/8/8/8/PPP5/RQ4K1 w - - 0 1",
            "the king's shelter"},
        {"3k4/8/8/8/8/8/8/4K2Q w - - 0 1", "8/8/8/8/3k4/8/8/4K2Q w - - 0 1",
            "the bare king driven to the edge"},
        {"k7/8/2K5/8/2N5/8/8/7B w - - 0 1", "7k/8/5K2/8/5N2/8/8/7B w - - 0 1",
            "king, bishop and knight mate in the bishop's corner"},
    };
    for (const Case& c : cases)
        EXPECT_GT(StrongEvaluate(FromFen(c.better)), StrongEvaluate(FromFen(c.worse))) << c.why;
}

TEST(StrongEvaluation, EndingsThatMaterialDoesNotWinStayNearEven)
{
    // A piece up without pawns, and bishops of opposite colours with a pawn more.
    const char* fens[] = {
        "8/8/3k4/8/2B5/4K3/8/8 w - - 0 1",
        "8/8/4k3/8/2N5/4K3/8/8 w - - 0 1",
        "8/3k4/8/8/3b4/8/3RK3/8 w - - 0 1",
    };
    for (const char* fen : fens)
        EXPECT_LT(std::abs(StrongEvaluate(FromFen(fen))), PieceValue[Pawn]) << fen;
    int opposite = StrongEvaluate(FromFen("8/4k3/8/4b3/8/2PB4/2P1K3/8 w - - 0 1"));
    int same = StrongEvaluate(FromFen("8/4k3/8/3b4/8/2PB4/2P1K3/8 w - - 0 1"));
    EXPECT_GT(opposite, 0);
    EXPECT_LT(opposite, same);
}

TEST(StrongEvaluation, CountsTheChecksTheEnemyCanGiveFromUnguardedSquares)
{
    // Only the weight of one kind of safe check is set, a pawn's worth against each
    // side's king, every other weight zero: the score for White is the checks against
    // Black's king less those against White's, in pawns.
    struct Case {
        const char* fen;
        PieceType type;
        int checks;
        const char* why;
    };
    const Case cases[] = {
        {"6k1/5ppp/8/6n1/8/8/5P1P/6K1 w - - 0 1", Knight, -2,
            "f3 and h3, which no pawn of White's guards since g2 went"},
        {"6k1/5ppp/8/6n1/8/8/5PPP/6K1 w - - 0 1", Knight, 0, "the g-pawn guards both"},
        {"3r2k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", Rook, -1,
            "along the back rank; the squares beside the king it guards itself"},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", Rook, 1, "the same for White's rook"},
        {"3r2k1/5ppp/8/8/8/8/5PPP/2R3K1 w - - 0 1", Rook, 0, "White's own rook guards d1"},
        {"6k1/5ppp/8/8/8/1q6/6PP/6K1 w - - 0 1", Queen, -4,
            "e3 and b6 on the open diagonal, d1 and b1 on the back rank"},
    };
    for (const Case& c : cases) {
        StrongWeights weights{};
        weights.safeCheck[c.type] = {-100, -100};
        EXPECT_EQ(StrongEvaluate(FromFen(c.fen), weights), c.checks * PieceValue[Pawn]) << c.why;
    }
}

TEST(StrongEvaluation, CountsThePiecesThatAreLostUnlessTheyMove)
{
    // Only the threat weights are set: a pawn against each threatened piece of the
    // side to move, two against each of the other side's, three more for two of the
    // side to move's at once. The score is for the side to move, in pawns.
    struct Case {
        const char* fen;
        int pawns;
        const char* why;
    };
    const Case cases[] = {
        {"4k3/p7/8/3p4/4N3/8/P7/4K3 w - - 0 1", -1, "the knight attacked by a pawn can move away"},
        {"4k3/p7/8/3p4/4N3/8/P7/4K3 b - - 0 1", 2, "the pawn takes it now"},
        {"4k3/p7/8/3n4/8/4N3/3P4/4K3 w - - 0 1", 2,
            "a knight attacked by a knight counts when nothing defends it, not otherwise"},
        {"4k3/p7/8/4p3/3N1B2/8/P7/4K3 w - - 0 1", -5, "a pawn forking two pieces"},
    };
    for (const Case& c : cases) {
        StrongWeights weights{};
        for (PieceType type = Knight; type <= Queen; ++type) {
            weights.threatToMover[type] = {-100, -100};
            weights.threatToWaiting[type] = {-200, -200};
        }
        weights.doubleThreat = {-300, -300};
        EXPECT_EQ(StrongEvaluate(FromFen(c.fen), weights), c.pawns * PieceValue[Pawn]) << c.why;
    }
}

TEST(StrongEvaluation, CountsTheOwnPawnsOnTheBishopsColour)
{
    // Only that weight is set, a pawn against each; White's bishop stands on d2.
    StrongWeights weights{};
    weights.bishopPawns = {-100, -100};
    EXPECT_EQ(StrongEvaluate(FromFen("4k3/p7/8/8/8/2P1P3/3B4/4K3 w - - 0 1"), weights),
        -2 * PieceValue[Pawn]);
    EXPECT_EQ(StrongEvaluate(FromFen("4k3/p7/8/8/8/2PP4/3B4/4K3 w - - 0 1"), weights),
        -1 * PieceValue[Pawn]);
}

TEST(StrongEvaluation, CountsDefendedMinorsAndTheKingsWeakSurroundings)
{
    // Each row sets one weight, a pawn (for White's side of the board); the score is
    // for White, to move, in pawns.
    struct Case {
        PhaseWeight StrongWeights::*weight;
        const char* fen;
        int pawns;
        const char* why;
    };
    const Case cases[] = {
        {&StrongWeights::minorDefended, "4k3/p7/8/8/3N4/4P3/8/4K3 w - - 0 1", 1,
            "the knight on d4 defended by the e3 pawn"},
        {&StrongWeights::minorDefended, "4k3/p7/8/8/3N4/3P4/8/4K3 w - - 0 1", 0,
            "the pawn in front of the knight does not defend it"},
        {&StrongWeights::weakKingRing, "4k3/p7/8/8/8/8/r6P/4K3 w - - 0 1", 3,
            "the rook on the second rank attacks d2, e2 and f2, which only the king guards"},
        {&StrongWeights::pawnlessFlank, "4k3/3p4/8/8/8/8/P7/6K1 w - - 0 1", 1,
            "no pawn on the f-, g- or h-file; the d-pawn stands by Black's king"},
    };
    for (const Case& c : cases) {
        StrongWeights weights{};
        weights.*c.weight = {100, 100};
        EXPECT_EQ(StrongEvaluate(FromFen(c.fen), weights), c.pawns * PieceValue[Pawn]) << c.why;
    }
}

TEST(StrongEvaluation, ReadsThePieceSquareByTheOwnersRankAndTheFilesDistanceFromTheEdge)
{
    // Only a knight's weight on its fourth rank on the d- or e-file is set, a pawn.
    StrongWeights weights{};
    weights.square[Knight - Pawn][(4 - 1) * 4 + 3] = {100, 100};
    EXPECT_EQ(StrongEvaluate(FromFen("4k3/p7/8/8/3N4/8/P7/4K3 w - - 0 1"), weights),
        1 * PieceValue[Pawn]);
    EXPECT_EQ(StrongEvaluate(FromFen("4k3/p7/8/8/2N5/8/P7/4K3 w - - 0 1"), weights), 0);
    EXPECT_EQ(StrongEvaluate(FromFen("4k3/p7/8/4n3/3N4/8/P7/4K3 w - - 0 1"), weights), 0)
        << "Black's knight on e5 stands on its own fourth rank";
}

TEST(StrongEvaluation, KeptPawnTermsGiveTheValueComputedAfresh)
{
    // A copy of the default weights is never cached, so it scores every term anew.
    // Random legal games from each start: the cache meets the same pawns with other
    // pieces, pawns that captured and pawns that promoted, and other pawns on the
    // same entry.
    const StrongWeights fresh = DefaultStrongWeights();
    const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    auto pawnsOf = [](const Board& board) {
        std::pair<std::uint64_t, std::uint64_t> pawns{0, 0};
        for (int sq = 0; sq < 64; ++sq) {
            if (board.squares[sq] == MakePiece(Pawn, White))
                pawns.first |= std::uint64_t{1} << sq;
            if (board.squares[sq] == MakePiece(Pawn, Black))
                pawns.second |= std::uint64_t{1} << sq;
        }
        return pawns;
    };
    std::mt19937 random(20270104);
    std::set<std::pair<std::uint64_t, std::uint64_t>> seenPawns;
    int positions = 0, samePawns = 0, pawnCaptures = 0, promotions = 0;
    for (const char* fen : starts) {
        for (int game = 0; game < 4; ++game) {
            Board board = FromFen(fen);
            for (int ply = 0; ply < 80; ++ply) {
                ASSERT_EQ(StrongEvaluate(board), StrongEvaluate(board, fresh)) << WriteFen(board);
                ++positions;
                samePawns += !seenPawns.insert(pawnsOf(board)).second;
                Move legal[MoveCapacity];
                int count = LegalMoves(board, legal);
                if (count == 0)
                    break;
                ReversibleMove move(board, legal[random() % count]);
                pawnCaptures += TypeOf(move.movedPiece) == Pawn && move.IsCapture();
                promotions += move.kind == Promotion;
                MakeMove(board, move);
            }
        }
    }
    EXPECT_GT(positions, 500);
    EXPECT_GT(samePawns, 100);
    EXPECT_GT(pawnCaptures, 10);
    EXPECT_GT(promotions, 3);
}
