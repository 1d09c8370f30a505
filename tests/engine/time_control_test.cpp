#include "engine/time_control.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TimeControlTest, DefaultIsTwoPlies)
{
    TimeControl control;
    EXPECT_EQ(control, (TimeControl{2, 0, FixedPly}));
}

TEST(TimeControlTest, DescribeWritesEachTypeIntoOneSharedBuffer)
{
    struct Case {
        TimeControl control;
        const char* text;
    };
    const Case cases[] = {
        {{6, 0, FixedPly}, "6 ply"},
        {{10, 0, FixedTimePerMove}, "10 seconds/move"},
        {{0, 5, GameInFixedTime}, "game in 5 minutes"},
        {{40, 10, Tournament}, "40 moves/10 minutes"},
        {{40, 10, NoSearchType}, "none"},
        {{1, 1, 17}, "none"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Describe(c.control), c.text);
    const char* first = Describe({3, 0, FixedPly});
    const char* second = Describe({4, 0, FixedPly});
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "4 ply");
}

TEST(TimeControlTest, MoveBudget)
{
    struct Case {
        TimeControl control;
        int gameLength;  // half-moves
        int secondsUsed;
        unsigned budget;
    };
    const Case cases[] = {
        {{2, 0, FixedPly}, 10, 0, 0},
        {{7, 0, FixedTimePerMove}, 10, 999, 7},
        // Game in 5 minutes: 300 / 60 at move 0; (300 - 200) / 20 at move 40.
        {{0, 5, GameInFixedTime}, 0, 0, 5},
        {{0, 5, GameInFixedTime}, 81, 200, 5},
        // Move 50: 65 moves expected, 15 to go.
        {{0, 5, GameInFixedTime}, 100, 0, 20},
        // Move 78: one move to go takes all that is left.
        {{0, 5, GameInFixedTime}, 156, 290, 10},
        // From move 79 the expected length lies behind: share over 20 moves.
        {{0, 5, GameInFixedTime}, 158, 0, 15},
        {{0, 5, GameInFixedTime}, 400, 100, 10},
        // Time spent or nearly spent: still one second, never zero.
        {{0, 5, GameInFixedTime}, 20, 300, 1},
        {{0, 5, GameInFixedTime}, 20, 5000, 1},
        {{0, 5, GameInFixedTime}, 20, 299, 1},
        // Tournament 40 moves in 10 minutes: 48 * 10 / 40.
        {{40, 10, Tournament}, 30, 500, 12},
        // Malformed controls from a stored preference.
        {{0, 10, Tournament}, 0, 0, 5},
        {{-3, 10, Tournament}, 0, 0, 5},
        {{-4, 0, FixedTimePerMove}, 0, 0, 0},
        {{40, 10, NoSearchType}, 0, 0, 5},
        {{40, 10, -1}, 0, 0, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MoveBudget(c.control, c.gameLength, c.secondsUsed), c.budget)
            << Describe(c.control) << " at half-move " << c.gameLength << " with " << c.secondsUsed
            << " s used";
    }
}

TEST(TimeControlTest, MaximumDepth)
{
    EXPECT_EQ(MaximumDepth({0, 0, FixedPly}), 0);
    EXPECT_EQ(MaximumDepth({7, 0, FixedPly}), 7);
    EXPECT_EQ(MaximumDepth({25, 0, FixedPly}), 20);
    EXPECT_EQ(MaximumDepth({-3, 0, FixedPly}), 0);
    EXPECT_EQ(MaximumDepth({1, 0, FixedTimePerMove}), 20);
    EXPECT_EQ(MaximumDepth({40, 10, NoSearchType}), 20);
}

}  // namespace
