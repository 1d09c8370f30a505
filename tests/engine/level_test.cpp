#include "engine/level.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/attack_table.h"
#include "rules/board_history.h"
#include "rules/fen.h"
#include "rules/game_result.h"
#include "rules/notation.h"
#include "tests/engine/test_host.h"
#include "tests/engine/test_position.h"

namespace {

// After a move of side, the opponent can take side's queen and come out ahead:
// the queen stands attacked, and undefended or attacked by something cheaper, and
// no check comes first.
bool QueenHangs(const Board& board, Side side)
{
    int king = board.kingSquare[Opponent(side)];
    if (AttackCount(board.attacks[king][side]) > 0)
        return false;
    for (int slot = 0; slot < PieceSlots; ++slot) {
        int q = board.pieceList[slot][side];
        if (q == InvalidSquare || TypeOf(board.squares[q]) != Queen)
            continue;
        AttackWord enemy = board.attacks[q][Opponent(side)];
        if (AttackCount(enemy) == 0)
            continue;
        if (AttackCount(board.attacks[q][side]) == 0 ||
            PieceValue[LeastValuableAttacker(enemy)] < PieceValue[Queen])
            return true;
    }
    return false;
}

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override { GameHistory().Clear(); }
    void TearDown() override { GameHistory().Clear(); }

    StrongSearch search{1};
};

TEST_F(LevelTest, EightLevelsInOrderOfStrength)
{
    const char* const names[LevelCount] = {
        "Beginner", "Novice", "Casual", "Club", "Strong club", "Original", "Expert", "Master"};
    for (int i = 0; i < LevelCount; ++i) {
        const LevelRecipe& level = LevelByIndex(i);
        EXPECT_EQ(std::string(level.name), names[i]);
        EXPECT_EQ(level.search == LevelSearch::Original, i == OriginalLevel) << level.name;
        if (level.search == LevelSearch::Strong) {
            EXPECT_TRUE(level.nodes > 0 || level.milliseconds > 0) << level.name;
        }
        // The noise can never outweigh a queen, nor the second choice lose one.
        EXPECT_LT(2 * level.noise, PieceValue[Queen] / 2) << level.name;
        EXPECT_LT(level.secondBestMargin, PieceValue[Queen] / 2) << level.name;
        if (i > 0) {
            EXPECT_GE(level.elo, LevelByIndex(i - 1).elo + 150) << level.name;
        }
        EXPECT_EQ(LevelForElo(level.elo), i);
        EXPECT_EQ(LevelForElo(level.elo + 149), i);
    }
    // Out of range: the nearest level.
    EXPECT_EQ(std::string(LevelByIndex(-3).name), "Beginner");
    EXPECT_EQ(std::string(LevelByIndex(99).name), "Master");
    EXPECT_EQ(LevelForElo(0), 0);
    EXPECT_EQ(LevelForElo(9999), LevelCount - 1);
}

TEST_F(LevelTest, EveryStrongLevelPlaysALegalMove)
{
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "4k3/8/8/8/8/8/4q3/4K3 w - - 0 1",     // one legal move
        "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",      // stalemated: no move
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",  // mate in one
    };
    LevelRandom random(7);
    for (int i = 0; i < LevelCount; ++i) {
        LevelRecipe level = LevelByIndex(i);
        if (level.search != LevelSearch::Strong)
            continue;
        // The timed level on a small budget, so that the test stays quick.
        if (level.milliseconds > 0)
            level.milliseconds = 20;
        for (const char* fen : fens) {
            Board board = FromFen(fen);
            Move move = StrongLevelMove(search, level, board, random);
            if (!HasLegalMove(board))
                EXPECT_TRUE(move.IsNull()) << level.name << " " << fen;
            else
                EXPECT_TRUE(IsLegal(board, move)) << level.name << " " << fen;
            EXPECT_EQ(GameHistory().Top(), 0);
        }
    }
    // Even the weakest mates in one when it sees it: its noise is smaller than a mate.
    Board mate = FromFen(fens[4]);
    for (int seed = 0; seed < 20; ++seed) {
        LevelRandom r(seed);
        EXPECT_EQ(StrongLevelMove(search, LevelByIndex(0), mate, r), M("d1", "d8"));
    }
}

TEST_F(LevelTest, TheWeakestLevelsNeverGiveTheQueenAway)
{
    // Positions where some legal moves leave the queen to be taken: attacked by a
    // pawn, able to take a defended pawn, or pinned-looking lines. And the first
    // move of a game.
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnb1kbnr/pppp1ppp/8/4p3/3qP3/2P5/PP1P1PPP/RNBQKBNR b KQkq - 0 3",
        "rnbqkbnr/ppp2ppp/8/3pp3/4P3/5Q2/PPPP1PPP/RNB1KBNR w KQkq - 0 3",
        "r1bqkbnr/pppp1ppp/2n5/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR w KQkq - 2 3",
        "rnb1kbnr/pppp1ppp/8/4p1q1/4P3/3P4/PPP2PPP/RNBQKBNR b KQkq - 0 3",
    };
    for (int i = 0; i < 2; ++i) {
        const LevelRecipe& level = LevelByIndex(i);
        for (const char* fen : fens) {
            Board board = FromFen(fen);
            Side side = board.sideToMove;
            for (int seed = 0; seed < 20; ++seed) {
                LevelRandom random(seed);
                Move move = StrongLevelMove(search, level, board, random);
                ASSERT_TRUE(IsLegal(board, move)) << level.name << " " << fen;
                Board after = board;
                MakeMove(after, ReversibleMove(after, move));
                EXPECT_FALSE(QueenHangs(after, side))
                    << level.name << " seed " << seed << ": " << fen << " "
                    << MoveImage(move);
            }
        }
    }
}

TEST_F(LevelTest, NoiseAndSecondChoicesVaryThePlay)
{
    // The weakest level does not always play the same move in a quiet position;
    // a level without noise does.
    Board board = FromFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    int differentWeak = 0, differentPlain = 0;
    Move firstWeak, firstPlain;
    for (int seed = 0; seed < 12; ++seed) {
        LevelRandom random(seed);
        Move weak = StrongLevelMove(search, LevelByIndex(0), board, random);
        search.ClearHash();
        Move plain = StrongLevelMove(search, LevelByIndex(OriginalLevel + 1), board, random);
        search.ClearHash();
        if (seed == 0) {
            firstWeak = weak;
            firstPlain = plain;
        }
        differentWeak += weak == firstWeak ? 0 : 1;
        differentPlain += plain == firstPlain ? 0 : 1;
    }
    EXPECT_GT(differentWeak, 0);
    EXPECT_EQ(differentPlain, 0);
}

TEST_F(LevelTest, StoppedLevelStillHasALegalMove)
{
    Board board = FromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    search.poll = [] { return true; };
    for (int i : {0, 3, OriginalLevel + 1}) {
        LevelRandom random(1);
        Move move = StrongLevelMove(search, LevelByIndex(i), board, random);
        EXPECT_TRUE(IsLegal(board, move)) << LevelByIndex(i).name;
        EXPECT_EQ(GameHistory().Top(), 0);
    }
}

// The levels keep the strength they were measured at: all but the strongest play
// the strong search as it was then, with the original evaluation and none of the
// techniques added since, node for node; the strongest plays it as it is now.
TEST_F(LevelTest, LevelsPlayTheSearchTheyWereMeasuredWith)
{
    Board board = FromFen("r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8");
    const LevelRecipe& expert = LevelByIndex(LevelCount - 2);
    ASSERT_FALSE(expert.latestSearch);
    ASSERT_TRUE(LevelByIndex(LevelCount - 1).latestSearch);
    LevelRandom random(1);
    StrongSearch level{8};
    level.poll = [] { return false; };
    StrongInfo info;
    Move move = StrongLevelMove(level, expert, board, random, 0, &info);
    EXPECT_TRUE(level.features.ownEvaluation);  // the level's choice lasts one move

    StrongSearch measured{8};
    measured.poll = [] { return false; };
    StrongFeatures& f = measured.features;
    f.ownEvaluation = f.internalReduction = f.quietExchange = f.razoring = f.deepFutility =
        f.historyPruning = f.singular = f.improving = f.multiCut = f.cutNode = f.continuation =
            f.counterMove = f.correction = false;
    StrongLimits limits;
    limits.nodes = expert.nodes;
    StrongInfo measuredInfo;
    EXPECT_EQ(measured.FindMove(board, limits, measuredInfo), move);
    EXPECT_EQ(measuredInfo.nodes, info.nodes);
    EXPECT_EQ(measuredInfo.score, info.score);
}

TEST_F(LevelTest, PlayerUsesTheOriginalEngineForOriginal)
{
    TestHost host;
    SearchEngine original;
    LevelPlayer player(original, 3);
    Board board = FromFen("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    SearchResult result;
    for (int i : {0, OriginalLevel, LevelCount - 2}) {
        player.SetLevel(i);
        EXPECT_EQ(std::string(player.Recipe().name), LevelByIndex(i).name);
        Move move = player.FindMove(nullptr, board, OriginalLevelControl, result, NullMove);
        EXPECT_EQ(move, M("d1", "d8")) << LevelByIndex(i).name;
    }
    // The original engine's result tells it searched: mate in one at the root.
    player.SetLevel(OriginalLevel);
    result.Clear();
    player.FindMove(nullptr, board, OriginalLevelControl, result, NullMove);
    EXPECT_EQ(result.code, ResultMateInOne);
}

}  // namespace
