#include "game/clock.h"

#include <gtest/gtest.h>

#include "platform/clock/clock.h"

namespace {

struct Faces : ClockDisplayPort {
    int shown[2] = {-1, -1};
    void ShowTime(int seconds, int side) override { shown[side] = seconds; }
};

// The clocks of a game on the virtual clock: half-moves are made by time passing
// (one tick a second) and EndOfMove, as the game does after each move.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::UseVirtualClock();
        clock.SetDisplay(&faces);
        clock.SetFlagFallHandler([this] { flagFalls.push_back(clock.side); });
    }
    void TearDown() override { platform::UseRealClock(); }

    void Start(const TimeControl& primary, const TimeControl& second = {2, 0, NoSearchType})
    {
        secondary = second;
        ResetPeriods(clock, periods, primary, 0);
        clock.ResetClocks();
        clock.SwitchClock(White);
        halfMoves = 0;
    }
    void Wait(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            platform::AdvanceVirtualClock(1000);
            clock.Tick();
        }
    }
    // The side to move thinks for seconds, then moves.
    void Move(int seconds)
    {
        Wait(seconds);
        ++halfMoves;
        EndOfMove(clock, periods, secondary, halfMoves, halfMoves % 2 == 0 ? White : Black);
    }

    Clock clock;
    Faces faces;
    PeriodState periods[2];
    TimeControl secondary;
    std::vector<Side> flagFalls;
    int halfMoves = 0;
};

}  // namespace

TEST_F(ClockTest, GameInFiveMinutesFlagFallsOnceAndMovesDoNotRestart)
{
    Start({0, 5, GameInFixedTime});
    Move(100);  // White
    Move(10);   // Black
    Wait(199);
    EXPECT_EQ(faces.shown[White], 1);
    EXPECT_TRUE(flagFalls.empty());
    Wait(1);
    EXPECT_EQ(faces.shown[White], 0);
    ASSERT_EQ(flagFalls, std::vector<Side>{White});
    EXPECT_EQ(clock.running, 0);
    Move(30);
    Wait(30);
    EXPECT_EQ(clock.running, 0);
    EXPECT_EQ(flagFalls.size(), 1u);
}

TEST_F(ClockTest, TournamentPeriodsCarryTheTimeLeft)
{
    struct Case {
        TimeControl secondary;
        TimeControl controlAfter;
        int limitAfter;  // White's limit after the 40th move
    } cases[] = {
        // 40 moves of 60 s: 7200 - 39 * 60 = 4860 left before the 40th move.
        {{0, 30, GameInFixedTime}, {0, 30, GameInFixedTime}, 4860 + 1800},
        {{2, 0, NoSearchType}, {40, 120, Tournament}, 4860 + 7200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.secondary));
        Start({40, 120, Tournament}, c.secondary);
        for (int move = 1; move <= 39; ++move) {
            Move(60);
            Move(5);
        }
        Move(60);  // White's 40th: its 60 s are charged to the new period
        EXPECT_EQ(periods[White].period, 1);
        EXPECT_EQ(periods[White].control, c.controlAfter);
        EXPECT_EQ(periods[White].carried, 4860);
        EXPECT_EQ(clock.limit[White], c.limitAfter);
        EXPECT_EQ(clock.elapsed[White], 60);
        EXPECT_EQ(periods[Black].period, 0);
        EXPECT_EQ(clock.elapsed[Black], 39 * 5);
        EXPECT_TRUE(flagFalls.empty());
    }
}

TEST_F(ClockTest, PauseStopsTheClockForReal)
{
    Start({0, 5, GameInFixedTime});
    Wait(10);
    clock.PauseToggle();
    Wait(60);
    EXPECT_EQ(faces.shown[White], 290);
    clock.PauseToggle();
    Wait(1);
    EXPECT_EQ(faces.shown[White], 289);
    Move(0);
    EXPECT_EQ(clock.elapsed[White], 11);
    // Paused and then switched by a move: the pause is not charged either.
    Wait(5);
    clock.PauseToggle();
    Wait(100);
    Move(0);
    EXPECT_EQ(clock.elapsed[Black], 5);
    EXPECT_EQ(clock.running, 1);
}

TEST_F(ClockTest, SettingTheWallClockChangesNoOnesTime)
{
    Start({2, 0, FixedPly});
    Wait(20);
    platform::UseVirtualClock(100);  // the wall clock set back by decades
    Wait(5);
    platform::UseVirtualClock(4000000000);
    Move(5);
    EXPECT_EQ(clock.elapsed[White], 30);
}

TEST_F(ClockTest, CountUpControlsNeverFall)
{
    for (TimeControl tc : {TimeControl{3, 0, FixedPly}, TimeControl{5, 0, FixedTimePerMove}}) {
        Start(tc);
        Move(4000);
        Move(7);
        EXPECT_EQ(clock.countdown, 0);
        EXPECT_EQ(faces.shown[White], 4000);
        EXPECT_EQ(faces.shown[Black], 7);
    }
    EXPECT_TRUE(flagFalls.empty());
}

TEST_F(ClockTest, AfterAResetNobodysTimeRunsUntilTheFirstMove)
{
    // The way the game starts its clocks: no switch to White first.
    ResetPeriods(clock, periods, {2, 0, FixedPly}, 0);
    clock.ResetClocks();
    Wait(20);
    EXPECT_EQ(faces.shown[White], 0);
    Move(0);  // White's first move, charged to nobody
    EXPECT_EQ(clock.elapsed[White], 0);
    EXPECT_EQ(faces.shown[White], 0);
    Wait(3);
    EXPECT_EQ(faces.shown[Black], 3);

    // A reset in the middle of Black's turn: Black's old turn start counts no more.
    Wait(17);
    clock.ResetClocks();
    Wait(1);
    EXPECT_EQ(faces.shown[Black], 0);
    EXPECT_EQ(faces.shown[White], 0);
    Move(5);
    EXPECT_EQ(clock.elapsed[Black], 0);
    Wait(2);
    EXPECT_EQ(faces.shown[White], 2);
}

// What the clocks show the moment something other than a tick changes them.
TEST_F(ClockTest, BothClocksShowTheirTrueFigureAtOnce)
{
    Start({2, 0, FixedPly});
    Move(17);  // White
    Wait(4);   // Black thinks
    // A game in one minute set on Black's turn: White's clock has a minute, not 17 s,
    // and Black's running turn counts already.
    ResetPeriods(clock, periods, {0, 1, GameInFixedTime}, 1);
    EXPECT_EQ(faces.shown[White], 60);
    EXPECT_EQ(faces.shown[Black], 60 - 4);
    // A repaint between ticks shows the running turn too.
    platform::AdvanceVirtualClock(3000);
    faces.shown[Black] = -1;
    clock.Repaint();
    EXPECT_EQ(faces.shown[Black], 60 - 7);
    EXPECT_EQ(faces.shown[White], 60);
    // Back to counting up: both clocks show time used.
    ResetPeriods(clock, periods, {3, 0, FixedPly}, 1);
    EXPECT_EQ(faces.shown[White], 0);
    EXPECT_EQ(faces.shown[Black], 7);
}

TEST_F(ClockTest, AFallenFlagShowsTheTimeItFellAt)
{
    Start({0, 1, GameInFixedTime});
    Wait(61);
    ASSERT_EQ(flagFalls, std::vector<Side>{White});
    EXPECT_EQ(clock.UsedNow(White), 60);
    platform::AdvanceVirtualClock(5000);
    clock.Repaint();
    EXPECT_EQ(faces.shown[White], 0);
    EXPECT_EQ(clock.UsedNow(White), 60);
}

TEST_F(ClockTest, NewGameCountsTournamentMovesFromItsStart)
{
    Start({2, 40, Tournament});
    Move(1);
    Move(1);
    Move(1);  // White's second move ends its period
    EXPECT_EQ(periods[White].firstMove, 2);
    Start({2, 40, Tournament});
    EXPECT_EQ(periods[White].firstMove, 0);
    Move(1);
    Move(1);
    EXPECT_EQ(periods[White].period, 0);
    Move(1);
    EXPECT_EQ(periods[White].period, 1);
    // A control set in mid-game counts from the moves already made.
    ResetPeriods(clock, periods, {2, 40, Tournament}, 5);
    EXPECT_EQ(periods[White].firstMove, 3);
    EXPECT_EQ(periods[Black].firstMove, 2);
}
