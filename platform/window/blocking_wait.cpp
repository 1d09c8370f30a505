#include "platform/window/blocking_wait.h"

#include <chrono>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/window/desktop_services.h"
#include "platform/window/window_system.h"

namespace platform {

namespace {

// How often a wait on whole seconds looks at the clock.
constexpr std::uint32_t StepMs = 5;

// Only the desktop thread may compose; a worker that waits just waits.
void ShowWhatWasDrawn()
{
    if (WindowSystem::OnDesktopThread())
        PresentNow();
}

void Pass(std::uint32_t ms)
{
    if (IsVirtualClock())
        AdvanceVirtualClock(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

void BlockFor(std::uint32_t ms)
{
    ShowWhatWasDrawn();
    Pass(ms);
}

void BlockForWallSeconds(int seconds)
{
    ShowWhatWasDrawn();
    const std::int64_t start = WallClockSeconds();
    while (WallClockSeconds() - start < seconds)
        Pass(StepMs);
}

}  // namespace platform
