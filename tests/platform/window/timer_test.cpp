#include "platform/clock/clock.h"
#include "platform/window/blocking_wait.h"
#include "probe_window.h"

namespace platform::testing {
namespace {

using Timers = OffscreenTest;

int callbackTicks = 0;
void CountTick(Window&, std::uint32_t) { ++callbackTicks; }

TEST_F(Timers, TickAtTheirPeriodUntilStopped)
{
    std::vector<std::string> log;
    Probe w("w", log);
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}, 0));
    ASSERT_TRUE(w.StartTimer(1, 100));
    ASSERT_TRUE(w.StartTimer(2, 250));
    offscreen::Advance(520);
    EXPECT_EQ(Only(log, "w:timer1").size(), 5u);
    EXPECT_EQ(Only(log, "w:timer2").size(), 2u);
    EXPECT_TRUE(w.StopTimer(1));
    EXPECT_FALSE(w.StopTimer(1));
    offscreen::Advance(1000);
    EXPECT_EQ(Only(log, "w:timer1").size(), 5u);
}

TEST_F(Timers, ACallbackTakesTheTickInsteadOfTheWindow)
{
    std::vector<std::string> log;
    Probe w("w", log);
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}, 0));
    callbackTicks = 0;
    ASSERT_TRUE(w.StartTimer(3, 1000, &CountTick));
    offscreen::Advance(3000);
    EXPECT_EQ(callbackTicks, 3);
    EXPECT_TRUE(Only(log, "w:timer").empty());
}

// What a control's glow timer does: the callback reaches its own object, and a
// callback may stop or restart its own timer while it runs.
TEST_F(Timers, ACallbackCarriesItsObjectAndMayStopOrRestartItsOwnTimer)
{
    struct Glow {
        int ticks = 0;
        std::uint32_t seen = 0;
    };
    std::vector<std::string> log;
    Probe w("w", log);
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}, 0));
    Glow first, second;
    ASSERT_TRUE(w.StartTimer(1000, 70, [&first](Window& window, std::uint32_t id) {
        first.seen = id;
        if (++first.ticks == 3)
            window.StopTimer(id);
    }));
    ASSERT_TRUE(w.StartTimer(7, 100, [&second](Window& window, std::uint32_t id) {
        ++second.ticks;
        // Restarting from inside keeps the callable that is running alive.
        window.StartTimer(id, 100, [&second](Window&, std::uint32_t) { second.ticks += 10; });
    }));
    offscreen::Advance(1000);
    EXPECT_EQ(first.ticks, 3);
    EXPECT_EQ(first.seen, 1000u);
    EXPECT_EQ(second.ticks, 1 + 9 * 10);
    EXPECT_EQ(RunningTimerCount(), 1u);
    EXPECT_TRUE(Only(log, "w:timer").empty());
}

TEST_F(Timers, ATickTakenBeforeItsTimerStoppedRunsNothing)
{
    std::vector<std::string> log;
    Probe w("w", log);
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}, 0));
    int ticks = 0;
    ASSERT_TRUE(w.StartTimer(2, 50, [&ticks](Window&, std::uint32_t) { ++ticks; }));
    Message tick;
    AdvanceVirtualClock(50);
    ASSERT_TRUE(TakeMessage(tick));
    ASSERT_EQ(tick.id, msg::Timer);
    EXPECT_TRUE(w.StopTimer(2));
    Dispatch(tick);
    EXPECT_EQ(ticks, 0);
}

TEST_F(Timers, TheTableIsBoundedAndAWindowsTimersDieWithIt)
{
    std::vector<std::string> log;
    Probe a("a", log), b("b", log);
    ASSERT_TRUE(a.Create(nullptr, {0, 0, 10, 10}, 0));
    ASSERT_TRUE(b.Create(nullptr, {0, 0, 10, 10}, 0));
    SetTimerCapacity(2);
    ASSERT_TRUE(a.StartTimer(1, 100));
    ASSERT_TRUE(a.StartTimer(2, 100));
    EXPECT_FALSE(b.StartTimer(1, 100));  // "Too many clocks or timers!"
    EXPECT_TRUE(a.StartTimer(2, 50));    // restarting one is no new timer
    a.Destroy();
    EXPECT_EQ(RunningTimerCount(), 0u);
    EXPECT_TRUE(b.StartTimer(1, 100));
    EXPECT_FALSE(a.StartTimer(1, 100));  // no window, no timer
}

TEST_F(Timers, TicksComeOnlyWhenNothingElseWaitsAndMissedOnesAreNotMadeUp)
{
    std::vector<std::string> log;
    Probe w("w", log);
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}, style::Visible));
    ProcessPending();
    ASSERT_TRUE(w.StartTimer(1, 100));
    AdvanceVirtualClock(1000);  // ten periods pass without a loop running
    w.Post(msg::ProgramMessage);
    w.Invalidate();
    Message m;
    ASSERT_TRUE(TakeMessage(m));
    EXPECT_EQ(m.id, msg::ProgramMessage);
    ASSERT_TRUE(TakeMessage(m));
    EXPECT_EQ(m.id, msg::Paint);
    Dispatch(m);
    ASSERT_TRUE(TakeMessage(m));
    EXPECT_EQ(m.id, msg::Timer);
    EXPECT_FALSE(TakeMessage(m));  // one tick, not ten
}

TEST_F(Timers, AdvancingStopsAtAQuitAndLeavesItForTheLoop)
{
    std::vector<std::string> log;
    Probe w("w", log);
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}, 0));
    ASSERT_TRUE(w.StartTimer(1, 100));
    w.onTimer = [](std::uint32_t) { PostQuit(4); };
    offscreen::Advance(1000);
    EXPECT_EQ(Only(log, "w:timer1").size(), 1u);
    Message m;
    EXPECT_FALSE(NextMessage(m));
    EXPECT_EQ(m.first, 4u);
}

TEST_F(Timers, AnIdleLoopSleepsUntilTheNextTickOnTheVirtualClock)
{
    std::vector<std::string> log;
    Probe w("w", log);
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}, 0));
    std::int64_t wallBefore = WallClockSeconds();
    std::uint64_t before = TickCount64();
    ASSERT_TRUE(w.StartTimer(1, 5000));
    w.onTimer = [](std::uint32_t) { PostQuit(0); };
    RunLoop();
    EXPECT_GE(TickCount64() - before, 5000u);
    EXPECT_EQ(WallClockSeconds() - wallBefore, 5);
}

// The waits of "show the computer's move" and of saving a game hold the thread and
// handle nothing; on the virtual clock they move it on, so tests neither wait nor hang.
TEST_F(Timers, BlockingWaitsMoveTheClockOnAndHandleNothingMeanwhile)
{
    std::vector<std::string> log;
    Probe w("w", log);
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}, style::Visible));
    offscreen::Advance(1500);  // half way through a second
    ASSERT_TRUE(w.StartTimer(1, 100));
    ASSERT_TRUE(w.Post(msg::ProgramMessage + 1));
    log.clear();

    const std::int64_t seconds = WallClockSeconds();
    const std::uint64_t ticks = TickCount64();
    BlockForWallSeconds(2);  // from x.5 s to the start of x + 2
    EXPECT_EQ(WallClockSeconds() - seconds, 2);
    EXPECT_EQ(TickCount64() - ticks, 1500u);
    BlockFor(3000);
    EXPECT_EQ(TickCount64() - ticks, 4500u);
    EXPECT_TRUE(log.empty());

    // Afterwards the loop catches up: the posted message, and one tick, not 45.
    ProcessPending();
    EXPECT_EQ(Only(log, "w:user").size(), 1u);
    EXPECT_EQ(Only(log, "w:timer1").size(), 1u);
}

}  // namespace
}  // namespace platform::testing
