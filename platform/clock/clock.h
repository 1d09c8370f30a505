#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

// The one seam for time. On the desktop these are the real clocks; on the offscreen
// desktop (and in tests that ask for it) a virtual clock drives them, moved only by
// AdvanceVirtualClock, so timers, the game clocks and the wall clock stay in step.

// Wall-clock seconds since the epoch (what the C library's time() gives).
std::int64_t WallClockSeconds();
// Local calendar time of a wall-clock value.
std::tm LocalTime(std::int64_t seconds);
// Milliseconds since the platform started; wraps after about 49 days.
std::uint32_t TickCount();
std::uint64_t TickCount64();
// The same clock read cheaply, to a few milliseconds: for checks made very often.
std::uint64_t TickCountCoarse64();

// Switches to the virtual clock, starting at the given wall-clock second; ticks keep
// counting from where they were.
void UseVirtualClock(std::int64_t wallSeconds = 1767225600);  // 2026-01-01 00:00:00 UTC
void UseRealClock();
bool IsVirtualClock();
// Moves the virtual clock on (wall clock and ticks together). Ignored on the real clock.
void AdvanceVirtualClock(std::uint32_t ms);

}  // namespace platform
