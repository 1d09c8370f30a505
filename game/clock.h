#pragma once
// The two chess clocks, counting a side's used time up or its time left down,
// and each side's time-control period.

#include <cstdint>
#include <functional>

#include "engine/search_host.h"
#include "engine/time_control.h"
#include "game/ports.h"
#include "rules/square.h"

// Seconds on the window layer's monotonic clock: setting the wall clock changes no
// one's time, and the offscreen desktop's virtual clock moves it in tests.
std::int64_t ClockSeconds();

class Clock : public SearchClock {
public:
    Clock() = default;

    void ResetClocks();
    // Charges the other side's turn and starts side's clock.
    void SwitchClock(Side s);
    // Shows the running clock and tests for a flag fall; once a second.
    void Tick() override;
    void SetLimit(std::int32_t seconds, Side s);
    void CountUp() { countdown = 0; }
    void StopClocks() { Stop(); }
    void PauseToggle();
    // One clock's figure without the running turn.
    void ShowSide(Side s);
    // Both clocks' figures as they stand now, the running turn included.
    void Repaint();

    std::int32_t SecondsUsed(int s) override { return elapsed[s & 1]; }
    // Seconds side s has used, the running turn included; fresh clocks (before the
    // first move of a game) have nobody's turn running.
    std::int32_t UsedNow(Side s) const;

    void SetDisplay(ClockDisplayPort* port) { display = port; }
    // Runs when a flag falls, after the clocks have stopped; the game's command 1047.
    void SetFlagFallHandler(std::function<void()> handler) { onFlagFall = std::move(handler); }

    bool running = true;
    bool fresh = false;
    bool flagFell = false;
    std::int32_t elapsed[2] = {0, 0};
    std::int64_t turnStart[2] = {0, 0};
    std::int32_t limit[2] = {0, 0};
    Side side = White;
    std::int32_t countdown = 0;
    // When running last went to 0: the turn is charged up to here, not to now.
    std::int64_t stoppedAt = 0;

private:
    void Stop();
    std::int32_t Shown(std::int32_t used, Side s) const;

    ClockDisplayPort* display = nullptr;
    std::function<void()> onFlagFall;
};

struct PeriodState {
    TimeControl control{2, 0, FixedPly};
    std::int32_t period = 0;     // 0 while the primary control is in force
    std::int32_t firstMove = 0;  // the side's move count when the period began
    std::int32_t carried = 0;    // seconds left over from the previous period
};

// The clock mode of side's period: counting up, or down from its limit.
void ApplyPeriod(Clock& clock, const PeriodState& period, Side s);
// Both sides back to primary, their periods counted from the moves already made
// (historyEntries half-moves from the start), so a control set in mid-game or a new
// game counts its moves from now.
void ResetPeriods(
    Clock& clock, PeriodState (&periods)[2], const TimeControl& primary, int historyEntries);
// After a move that ends nothing: the mover's period bookkeeping, then the clock of
// the side to move starts.
void EndOfMove(Clock& clock, PeriodState (&periods)[2], const TimeControl& secondary,
    int historyEntries, Side sideToMove);
