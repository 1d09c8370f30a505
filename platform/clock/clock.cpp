/*
 * Gives ticks and wall time either from the system's clocks or from a virtual clock that moves
 * only when told. Each reading function first checks one shared flag and then takes the matching
 * source. The state is atomic, but ticks and wall time are separate values, so a reader can catch
 * them between two updates.
 */
#include "platform/clock/clock.h"

#include <atomic>
#include <chrono>
#include <time.h>

namespace platform {

namespace {

using Steady = std::chrono::steady_clock;

const Steady::time_point startTime = Steady::now();

std::atomic<bool> virtualOn{false};
std::atomic<std::uint64_t> virtualTicks{0};
// Kept in milliseconds so that short advances add up: ten of 100 make one second.
std::atomic<std::int64_t> virtualWallMs{0};

std::uint64_t RealTicks()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - startTime).count());
}

}  // namespace

std::int64_t WallClockSeconds()
{
    if (virtualOn.load(std::memory_order_acquire))
        return virtualWallMs.load() / 1000;
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::tm LocalTime(std::int64_t seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

std::uint64_t TickCount64()
{
    if (virtualOn.load(std::memory_order_acquire))
        return virtualTicks.load(std::memory_order_acquire);
    return RealTicks();
}

std::uint64_t TickCountCoarse64()
{
    if (virtualOn.load(std::memory_order_acquire))
        return virtualTicks.load(std::memory_order_acquire);
    // The steady clock is the monotonic clock; its coarse reading shares the same zero.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    std::int64_t ns = static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    std::int64_t start =
        std::chrono::duration_cast<std::chrono::nanoseconds>(startTime.time_since_epoch()).count();
    // The coarse clock lags a little and can read earlier than startTime; zero avoids a huge
    // unsigned result.
    return ns > start ? static_cast<std::uint64_t>((ns - start) / 1000000) : 0;
}

std::uint32_t TickCount() { return static_cast<std::uint32_t>(TickCount64()); }

void UseVirtualClock(std::int64_t wallSeconds)
{
    // Only the switch itself takes over the real ticks; a repeated call resets the wall time and
    // leaves the ticks alone.
    if (!virtualOn.load())
        virtualTicks.store(RealTicks());
    virtualWallMs.store(wallSeconds * 1000);
    // Stored last, with release order, so a reader that sees the flag also sees the values above.
    virtualOn.store(true, std::memory_order_release);
}

void UseRealClock() { virtualOn.store(false, std::memory_order_release); }

bool IsVirtualClock() { return virtualOn.load(std::memory_order_acquire); }

void AdvanceVirtualClock(std::uint32_t ms)
{
    if (!virtualOn.load())
        return;
    virtualTicks.fetch_add(ms, std::memory_order_acq_rel);
    virtualWallMs.fetch_add(ms, std::memory_order_acq_rel);
}

}  // namespace platform
