/*
 * Checks the stack of past positions used to count repetitions, and how its storage grows. A move
 * is made first and pushed afterwards, so an entry describes the position after its move; taking
 * back runs the other way, with an unmake and a pop for each move. Counting goes back from the
 * newest entry to the last irreversible move and compares hash and castling status.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rules/board_history.h"
#include "rules_test_util.h"

namespace {

// Plays the moves on board and pushes each, as the game does.
void PlayAndPush(
    Board& board, BoardHistory& history, std::vector<ReversibleMove>& made, const char* moves)
{
    for (const std::string& san : Split(moves)) {
        Move move = ParseMove(board, board.sideToMove, san.c_str());
        // A failed ASSERT leaves only this helper, so the calling test goes on with the moves
        // played so far.
        ASSERT_NE(move.start, InvalidSquare) << san;
        // The move is stored before it is made, because UnmakeMove later needs the same object
        // that MakeMove worked on.
        made.emplace_back(board, move);
        MakeMove(board, made.back());
        history.Push(board, made.back());
    }
}

}  // namespace

TEST(BoardHistory, CountsRepetitionsSinceTheLastIrreversibleMove)
{
    Board board;
    BoardHistory history;
    std::vector<ReversibleMove> made;
    EXPECT_EQ(history.RepetitionCount(board), 0);
    PlayAndPush(board, history, made, "Nf3 Nf6 Ng1 Ng8");
    // The start position itself was never pushed.
    EXPECT_EQ(history.RepetitionCount(board), 1);
    PlayAndPush(board, history, made, "Nf3 Nf6 Ng1 Ng8");
    EXPECT_EQ(history.RepetitionCount(board), 2);
    PlayAndPush(board, history, made, "Nf3 Nf6 Ng1 Ng8");
    EXPECT_EQ(history.RepetitionCount(board), 3);
    EXPECT_EQ(history.Top(), 12);

    // Taking moves back pops their entries.
    for (int i = 0; i < 4; ++i) {
        // Moves are taken back newest first. Four half-moves are one full knight tour, so the
        // board is at the start position again with 8 entries left.
        UnmakeMove(board, made.back());
        made.pop_back();
        history.Pop();
    }
    EXPECT_EQ(history.RepetitionCount(board), 2);
}

TEST(BoardHistory, APawnMoveOrCaptureEndsTheScanButIsStillCompared)
{
    Board board;
    BoardHistory history;
    std::vector<ReversibleMove> made;
    PlayAndPush(board, history, made, "Nf3 Nf6 Ng1 Ng8 e3 e6 Nf3 Nf6 Ng1 Ng8");
    EXPECT_EQ(history.RepetitionCount(board), 2);  // now and right after e6

    // Entries that all show this board: the scan stops at the first irreversible one.
    struct Case {
        const char* name;
        Move move;
    };
    const Board start;
    // The moves need not be legal here, since the queen's way to d7 is blocked. Only the kind of
    // move and the captured piece matter to the scan.
    const Case cases[] = {
        {"pawn move", {Sq("e2"), Sq("e4")}},
        {"capture", {Sq("d1"), Sq("d7")}},
        {"castling", {Sq("e1"), Sq("g1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHistory stack;
        ExtendedMove quiet(start, Sq("g1"), Sq("f3"));
        stack.Push(start, quiet);
        stack.Push(start, quiet);
        stack.Push(start, ExtendedMove(start, c.move));
        stack.Push(start, quiet);
        // The newest entry counts one and the irreversible entry below it counts two; the two
        // quiet entries further down are not reached, or the result would be 4.
        EXPECT_EQ(stack.RepetitionCount(start), 2);
    }
}

TEST(BoardHistory, DifferentCastleStatusesAreDifferentPositions)
{
    Board board = FromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    BoardHistory history;
    std::vector<ReversibleMove> made;
    // The rook goes and comes back: same squares, but White's kingside right is gone.
    PlayAndPush(board, history, made, "Rh2 Kd8 Rh1 Ke8");
    EXPECT_EQ(board.castleStatus[White], QueensideOnly);
    PlayAndPush(board, history, made, "Kd1 Kd8 Ke1 Ke8");
    // Only the newest entry matches: after the first Ke8 the squares were the same, but White
    // could still castle queenside.
    EXPECT_EQ(history.RepetitionCount(board), 1);
}

TEST(BoardHistory, PopOnAnEmptyHistoryDoesNothing)
{
    BoardHistory history;
    history.Pop();
    EXPECT_EQ(history.Top(), 0);
    EXPECT_EQ(history.RepetitionCount(Board()), 0);
}

TEST(BoardHistory, GrowsByATenthAndTen)
{
    Board board;
    BoardHistory history;
    // Null moves let the test push one unchanged board repeatedly, so all entries share a hash.
    ExtendedMove pass(board, Move());
    EXPECT_EQ(history.Capacity(), 100);
    struct Step {
        int pushes;
        int capacity;
    };
    // A full stack grows by a tenth of its capacity plus ten: 100 + 10 + 10 = 120, then 120 + 12 +
    // 10 = 142. Exactly 100 entries still fit without growing.
    for (Step step : {Step{100, 100}, Step{101, 120}, Step{120, 120}, Step{121, 142}}) {
        while (history.Top() < step.pushes)
            history.Push(board, pass);
        EXPECT_EQ(history.Capacity(), step.capacity) << step.pushes;
    }
    EXPECT_EQ(history.Bucket(board.hash), 121u);
    EXPECT_EQ(history.Entry(120).hash, board.hash);
    for (int i = 0; i < 121; ++i)
        history.Pop();
    EXPECT_EQ(history.Bucket(board.hash), 0u);
    // Popping everything empties the bucket but does not shrink the storage.
    EXPECT_EQ(history.Capacity(), 142);
}
