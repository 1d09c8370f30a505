#include "engine/strong_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "engine/search_engine.h"
#include "engine/transposition_table.h"
#include "rules/attack_table.h"
#include "rules/fen.h"
#include "tests/engine/test_host.h"
#include "tests/engine/test_position.h"

namespace {

Board FromFen(const char* fen)
{
    Board board;
    EXPECT_TRUE(ReadFen(fen, board)) << fen;
    return board;
}

// Every move of the line is legal in turn from board.
bool LineIsLegal(Board board, const Move* line, int length)
{
    for (int i = 0; i < length; ++i) {
        if (!IsLegal(board, line[i]))
            return false;
        MakeMove(board, ReversibleMove(board, line[i]));
    }
    return true;
}

class StrongSearchTest : public ::testing::Test {
protected:
    void SetUp() override { GameHistory().Clear(); }
    void TearDown() override { GameHistory().Clear(); }

    // Smaller than the default, so that each test clears it quickly.
    StrongSearch search{8};
    StrongInfo info;
};

TEST_F(StrongSearchTest, FindsMatesAndWinsMaterial)
{
    struct Case {
        const char* fen;
        Move best;
        int mateIn;  // moves, 0 for a material win
    };
    const Case cases[] = {
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", M("h5", "f7"), 1},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", M("d1", "d8"), 1},
        {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", M("d5", "f6"), 2},
        {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", M("g3", "g6"), 2},
        {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", M("g2", "g1"), 2},
        {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", M("f8", "c5"), 3},
        {"4k3/8/8/8/8/8/4r3/R3K3 w - - 0 1", M("e1", "e2"), 0},
    };
    for (const Case& c : cases) {
        Board board = FromFen(c.fen);
        StrongLimits limits;
        limits.depth = 16;
        Move best = search.FindMove(board, limits, info);
        EXPECT_EQ(best, c.best) << c.fen;
        if (c.mateIn > 0)
            EXPECT_EQ(info.score, MateValue - (2 * c.mateIn - 1)) << c.fen;
        else
            EXPECT_GT(info.score, 4 * 64) << c.fen;
        EXPECT_TRUE(LineIsLegal(board, info.pv, info.pvLength)) << c.fen;
    }
}

TEST_F(StrongSearchTest, MatedOrStalemateRootHasNoMove)
{
    for (const char* fen : {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "7k/8/6QK/8/8/8/8/8 b - - 0 1"}) {
        Board board = FromFen(fen);
        EXPECT_TRUE(search.FindMove(board, StrongLimits{}, info).IsNull()) << fen;
    }
}

// White, a rook down, can only hope for a draw: a king move back to a position of
// the game, or any quiet move once the fifty moves are up.
TEST_F(StrongSearchTest, RepetitionAndFiftyMovesAreDrawsInsideTheSearch)
{
    const char* fen = "7k/r7/8/8/8/8/8/7K w - - 0 1";
    StrongLimits limits;
    limits.depth = 6;

    Board board = FromFen(fen);
    search.FindMove(board, limits, info);
    EXPECT_LT(info.score, -4 * 64) << "no draw in sight";

    // Kg1 Kg8 Kh1 Kh8: Kg1 now goes back to a position already reached.
    Board played = board;
    for (Move m : {M("h1", "g1"), M("h8", "g8"), M("g1", "h1"), M("g8", "h8")}) {
        ReversibleMove rm(played, m);
        MakeMove(played, rm);
        GameHistory().Push(played, rm);
    }
    search.ClearHash();
    Move best = search.FindMove(played, limits, info);
    EXPECT_EQ(best, M("h1", "g1"));
    EXPECT_EQ(info.score, 0);

    GameHistory().Clear();
    search.ClearHash();
    limits.halfmovesBefore = 99;
    search.FindMove(board, limits, info);
    EXPECT_EQ(info.score, 0);
}

// A table in which every probe finds some other position's entry: the moves it
// offers are hints only, so the search still plays, and predicts, legal moves.
TEST_F(StrongSearchTest, CollidingTableNeverLeadsToAnIllegalMove)
{
    StrongSearch colliding(1);
    colliding.Table().SetKeyMask(0);
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    };
    // Perft-style: every position two plies below each root, searched in turn
    // on the same table, so each one meets entries that the others wrote.
    int searched = 0;
    for (const char* fen : fens) {
        Board root = FromFen(fen);
        Move first[MoveCapacity];
        int n1 = MoveGenerator(root).GenerateMoves(first, false);
        for (int i = 0; i < n1; i += 5) {
            if (!KeepsKingSafe(root, first[i]))
                continue;
            Board child = root;
            MakeMove(child, ReversibleMove(child, first[i]));
            Move second[MoveCapacity];
            int n2 = MoveGenerator(child).GenerateMoves(second, false);
            for (int j = 0; j < n2; j += 9) {
                if (!KeepsKingSafe(child, second[j]))
                    continue;
                Board position = child;
                MakeMove(position, ReversibleMove(position, second[j]));
                Board before = position;
                StrongLimits limits;
                limits.depth = 3;
                Move best = colliding.FindMove(position, limits, info);
                ++searched;
                ASSERT_TRUE(IsLegal(position, best)) << WriteFen(position);
                ASSERT_TRUE(LineIsLegal(position, info.pv, info.pvLength)) << WriteFen(position);
                ASSERT_EQ(position.hash, before.hash);
                ASSERT_TRUE(position.SelfCheck());
                ASSERT_EQ(GameHistory().Top(), 0);
            }
        }
    }
    EXPECT_GT(searched, 40);
}

// The search keeps its table key move by move: random games with castling on both
// wings, en passant, promotions with and without a capture, and passes between.
TEST(SearchKey, KeptMoveByMoveIsTheKeyWorkedOutAfresh)
{
    const char* starts[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    };
    std::mt19937 random(20270104);
    int kinds[5] = {}, passes = 0;
    for (const char* fen : starts) {
        for (int game = 0; game < 12; ++game) {
            Board board = FromFen(fen);
            std::uint64_t key = SearchKey(board);
            for (int ply = 0; ply < 60; ++ply) {
                Move legal[MoveCapacity];
                int count = LegalMoves(board, legal);
                if (count == 0)
                    break;
                Move chosen = RandomMoveFavouringSpecial(board, legal, count, random);
                bool pass = ply % 7 == 6 && NotInCheck(board) != 0;
                ReversibleMove made(board, pass ? NullMove : chosen);
                MakeMove(board, made);
                key = NextSearchKey(board, made, key);
                ASSERT_EQ(key, SearchKey(board)) << WriteFen(board);
                passes += pass;
                if (!pass)
                    ++kinds[made.kind];
            }
        }
    }
    for (int kind : {KingsideCastle, QueensideCastle, EnPassant, Promotion})
        EXPECT_GT(kinds[kind], 0) << kind;
    EXPECT_GT(passes, 0);
}

TEST_F(StrongSearchTest, StopsAtTheNodeBudgetAndOnPoll)
{
    Board board;
    StrongLimits limits;
    limits.nodes = 5000;
    Move best = search.FindMove(board, limits, info);
    EXPECT_TRUE(IsLegal(board, best));
    EXPECT_LE(info.nodes, 5000 + 1);

    // Stopped before any iteration ends: still a legal move.
    int polls = 0;
    search.poll = [&polls] { return ++polls >= 1; };
    best = search.FindMove(board, StrongLimits{}, info);
    EXPECT_TRUE(IsLegal(board, best));
    EXPECT_EQ(polls, 1);
}

// The levels switch between the evaluations (the original one, the hand-written
// strong one and the network): after a switch the search is the one a fresh search
// with that evaluation makes, not one misled by kept scores of the other.
TEST_F(StrongSearchTest, AfterASwitchOfEvaluationNoKeptScoreOfTheOtherIsUsed)
{
    Board board = FromFen("r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8");
    search.poll = [] { return false; };
    StrongLimits limits;
    limits.depth = 6;
    struct Evaluation {
        bool own, network;
    };
    const Evaluation order[] = {{true, true}, {false, false}, {true, false}, {true, true}};
    for (std::size_t k = 1; k < std::size(order); ++k) {
        search.features.ownEvaluation = order[k - 1].own;
        search.features.network = order[k - 1].network;
        search.FindMove(board, limits, info);
        search.features.ownEvaluation = order[k].own;
        search.features.network = order[k].network;
        Move best = search.FindMove(board, limits, info);

        StrongSearch fresh{8};
        fresh.poll = [] { return false; };
        fresh.features.ownEvaluation = order[k].own;
        fresh.features.network = order[k].network;
        StrongInfo freshInfo;
        EXPECT_EQ(fresh.FindMove(board, limits, freshInfo), best) << k;
        EXPECT_EQ(info.score, freshInfo.score) << k;
        EXPECT_EQ(info.nodes, freshInfo.nodes) << k;
    }
}

// Fast games of the strong search, on a tiny node budget, against the original
// search at one ply, from openings of random moves: every move either plays is
// legal and the board stays consistent. A thousand games in four parts, which
// the test runner can run side by side; STRONG_SELF_PLAY_GAMES sets the games of
// each part.
class FastGames : public StrongSearchTest, public ::testing::WithParamInterface<int> { };

TEST_P(FastGames, AgainstTheOriginalSearchStayLegal)
{
    TestHost host;
    const char* count = std::getenv("STRONG_SELF_PLAY_GAMES");
    int games = count != nullptr ? std::atoi(count) : 250;
    int first = GetParam() * games;
    constexpr int MaxPlies = 120;
    SearchEngine original;
    StrongSearch strong(1);
    int decided = 0;
    for (int game = first; game < first + games; ++game) {
        std::mt19937 random(static_cast<unsigned>(game));
        Board board;
        GameHistory().Clear();
        strong.ClearHash();
        SearchResult result;
        int halfmoves = 0;
        Side strongSide = game % 2 == 0 ? White : Black;
        int ply = 0;
        for (; ply < MaxPlies; ++ply) {
            Move list[MoveCapacity];
            int n = MoveGenerator(board).GenerateMoves(list, false);
            int legal = 0;
            for (int i = 0; i < n; ++i)
                legal += KeepsKingSafe(board, list[i]) ? 1 : 0;
            if (legal == 0) {
                ++decided;
                break;
            }
            if (GameHistory().RepetitionCount(board) >= 3 || halfmoves >= 100)
                break;
            Move move;
            if (ply < 4) {
                do
                    move = list[random() % n];
                while (!KeepsKingSafe(board, move));
            } else if (board.sideToMove == strongSide) {
                StrongLimits limits;
                limits.nodes = 50 + static_cast<int>(random() % 100);
                move = strong.FindMove(board, limits, info);
            } else {
                move = original.FindMove(
                    nullptr, board, TimeControl{1, 0, FixedPly}, result, NullMove, false);
                if (move.IsNull())  // a root drawn by its material
                    break;
            }
            ASSERT_TRUE(IsLegal(board, move))
                << "game " << game << " ply " << ply << " " << WriteFen(board);
            ReversibleMove rm(board, move);
            halfmoves = rm.IsCapture() || TypeOf(rm.movedPiece) == Pawn ? 0 : halfmoves + 1;
            MakeMove(board, rm);
            GameHistory().Push(board, rm);
            ASSERT_TRUE(board.SelfCheck()) << "game " << game << " ply " << ply;
        }
    }
    // Most games end on the board, not at the ply limit.
    if (games >= 100) {
        EXPECT_GT(decided, games / 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Part, FastGames, ::testing::Range(0, 4));

}  // namespace
