#include "game/clock.h"

#include "platform/clock/clock.h"

std::int64_t ClockSeconds() { return static_cast<std::int64_t>(platform::TickCount64() / 1000); }

std::int32_t Clock::Shown(std::int32_t used, Side s) const
{
    if (!countdown)
        return used;
    return limit[s] > used ? limit[s] - used : 0;
}

void Clock::ShowSide(Side s)
{
    if (display != nullptr)
        display->ShowTime(Shown(elapsed[s], s), s);
}

void Clock::Repaint()
{
    // The running turn included: a repaint between two ticks must not show the time
    // the running side had when its turn began.
    for (Side s : {White, Black})
        if (display != nullptr)
            display->ShowTime(Shown(UsedNow(s), s), s);
}

std::int32_t Clock::UsedNow(Side s) const
{
    // Fresh clocks charge nobody for the first turn, so nobody's time runs; after a
    // flag fall the fallen side's time is already in elapsed.
    if (s != side || fresh || flagFell)
        return elapsed[s];
    std::int64_t end = running ? ClockSeconds() : stoppedAt;
    return elapsed[s] + static_cast<std::int32_t>(end - turnStart[s]);
}

void Clock::ResetClocks()
{
    elapsed[Black] = elapsed[White] = 0;
    turnStart[White] = ClockSeconds();
    ShowSide(White);
    ShowSide(Black);
    flagFell = false;
    fresh = true;
    running = true;
}

void Clock::SwitchClock(Side s)
{
    Side o = Opponent(s);
    // The other side's turn ends now, or when the clocks stopped: a stopped clock
    // charges nobody for the time it stood.
    if (!fresh) {
        std::int64_t end = running ? ClockSeconds() : stoppedAt;
        elapsed[o] += static_cast<std::int32_t>(end - turnStart[o]);
        ShowSide(o);
    }
    // The side's turn starts now, and the clocks run.
    fresh = false;
    turnStart[s] = ClockSeconds();
    side = s;
    running = true;
}

void Clock::Tick()
{
    if (!running)
        return;
    std::int32_t total = UsedNow(side);
    std::int32_t shown = Shown(total, side);
    if (display != nullptr)
        display->ShowTime(shown, side);
    if (countdown && shown == 0 && !flagFell) {
        flagFell = true;
        elapsed[side] = total;
        Stop();
        if (onFlagFall)
            onFlagFall();
    }
}

void Clock::SetLimit(std::int32_t seconds, Side s)
{
    countdown = 1;
    limit[s] = seconds;
    elapsed[s] = 0;
}

void Clock::Stop()
{
    if (running)
        stoppedAt = ClockSeconds();
    running = false;
}

void Clock::PauseToggle()
{
    if (running) {
        Stop();
        return;
    }
    // The running turn resumes where it stood.
    turnStart[side] += ClockSeconds() - stoppedAt;
    running = true;
}

void ApplyPeriod(Clock& clock, const PeriodState& p, Side s)
{
    switch (p.control.type) {
    case FixedPly:
    case FixedTimePerMove:
        clock.CountUp();
        break;
    case GameInFixedTime:
    case Tournament:
        clock.SetLimit(p.carried + 60 * p.control.minutes, s);
        break;
    default:
        break;
    }
}

namespace {

// Moves side has made after historyEntries half-moves from the start, White first.
int MovesMade(int historyEntries, Side s)
{
    return s == White ? (historyEntries + 1) / 2 : historyEntries / 2;
}

}  // namespace

void ResetPeriods(
    Clock& clock, PeriodState (&periods)[2], const TimeControl& primary, int historyEntries)
{
    for (Side s : {Black, White}) {
        periods[s].control = primary;
        periods[s].period = 0;
        periods[s].carried = 0;
        periods[s].firstMove = MovesMade(historyEntries, s);
    }
    ApplyPeriod(clock, periods[White], White);
    ApplyPeriod(clock, periods[Black], Black);
    // A new mode or limit shows on both clocks at once, not at the waiting side's turn.
    clock.Repaint();
}

void EndOfMove(Clock& clock, PeriodState (&periods)[2], const TimeControl& secondary,
    int historyEntries, Side sideToMove)
{
    // After a flag fall moves neither switch nor restart the clocks.
    if (clock.flagFell)
        return;
    // The period of the side that just moved, and its move number.
    Side m = Opponent(sideToMove);
    PeriodState& p = periods[m];
    int n = (historyEntries - 1) / 2 + 1;
    // The period's moves are made: the time left carries into the next one, and
    // the move just made is charged to it at the switch below.
    if (p.control.type == Tournament && n - p.firstMove == p.control.value) {
        p.carried = clock.limit[m] - clock.elapsed[m];
        ++p.period;
        if (p.period < 2 && secondary.type != NoSearchType)
            p.control = secondary;
        p.firstMove = n;
        ApplyPeriod(clock, p, m);
    }
    // The side to move's clock starts.
    clock.SwitchClock(sideToMove);
}
