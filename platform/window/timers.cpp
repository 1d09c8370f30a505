/*
 * Keeps a table of timers, each named by window handle and id, and turns the one that is due into
 * a timer message. StartTimer and StopTimer change the table; TakeTimer picks an entry, moves its
 * due time on and fills the message, and RunTimerCallback finds the entry again by handle and id.
 * The fields nextDue and runningTimers summarise the table, so a change to an entry's running
 * state has to update both.
 */
#include "platform/window/window.h"

#include <algorithm>

#include "platform/clock/clock.h"
#include "platform/window/window_system.h"

namespace platform {

bool Window::StartTimer(std::uint32_t timerId, std::uint32_t periodMs, TimerCallback callback)
{
    WindowSystem* ws = WindowSystem::Get();
    if (!ws || !node_)
        return false;
    // A period of 0 becomes 1; otherwise the timer would be due again at the very time it was
    // taken.
    std::uint32_t period = std::max<std::uint32_t>(periodMs, 1);
    std::uint64_t due = TickCountCoarse64() + period;
    Timer* slot = WindowSystem::FindTimer(handle_, timerId);
    if (!slot) {
        // The capacity limits new timers only: starting a running id again reuses its entry and
        // cannot fail here.
        if (ws->runningTimers >= ws->timerCapacity)
            return false;
        for (Timer& t : ws->timers)
            if (!t.running) {
                slot = &t;
                break;
            }
        if (!slot)
            slot = &ws->timers.emplace_back();
        ++ws->runningTimers;
    }
    std::shared_ptr<TimerCallback> shared;
    if (callback)
        shared = std::make_shared<TimerCallback>(std::move(callback));
    *slot = Timer{handle_, timerId, period, due, std::move(shared), true};
    ws->nextDue = std::min(ws->nextDue, due);
    return true;
}

bool Window::StopTimer(std::uint32_t timerId)
{
    WindowSystem* ws = WindowSystem::Get();
    if (!ws || !node_)
        return false;
    Timer* t = WindowSystem::FindTimer(handle_, timerId);
    if (!t)
        return false;
    // The entry stays in the table, marked as not running, for StartTimer to fill again.
    t->running = false;
    t->callback.reset();
    --ws->runningTimers;
    WindowSystem::RecomputeNextDue();
    return true;
}

Timer* WindowSystem::FindTimer(WindowHandle window, std::uint32_t timerId)
{
    for (Timer& t : Get()->timers)
        if (t.running && t.window == window && t.id == timerId)
            return &t;
    return nullptr;
}

void WindowSystem::StopTimersOf(WindowHandle window)
{
    bool any = false;
    for (Timer& t : Get()->timers)
        if (t.running && t.window == window) {
            t.running = false;
            t.callback.reset();
            --Get()->runningTimers;
            any = true;
        }
    if (any)
        RecomputeNextDue();
}

void WindowSystem::RecomputeNextDue()
{
    std::uint64_t next = Never;
    for (const Timer& t : Get()->timers)
        if (t.running)
            next = std::min(next, t.due);
    Get()->nextDue = next;
}

bool WindowSystem::TakeTimer(Message& out, std::uint64_t now)
{
    Timer* due = nullptr;
    // Of several due timers the one waiting longest wins: with due times 90 and 95 at time 100,
    // the first is taken.
    for (Timer& t : Get()->timers)
        if (t.running && t.due <= now && (!due || t.due < due->due))
            due = &t;
    if (!due)
        return false;
    // Missed periods are not made up: the next tick is one period from now.
    due->due = now + due->period;
    out = Message{};
    out.window = due->window;
    out.id = msg::Timer;
    out.first = due->id;
    // Only the presence of a callback travels in the message; the callback itself stays in the
    // table.
    out.second = due->callback ? 1 : 0;
    out.time = static_cast<std::uint32_t>(now);
    RecomputeNextDue();
    return true;
}

void WindowSystem::RunTimerCallback(Window& window, std::uint32_t timerId)
{
    Timer* timer = FindTimer(window.Handle(), timerId);
    if (!timer || !timer->callback)
        return;
    // This copy keeps the callback alive if it stops or restarts its own timer while it runs.
    std::shared_ptr<TimerCallback> callback = timer->callback;
    ++window.handlerDepth_;
    (*callback)(window, timerId);
    if (--window.handlerDepth_ == 0)
        window.HandlersDone();
}

void SetTimerCapacity(std::size_t capacity)
{
    if (WindowSystem* ws = WindowSystem::Get())
        ws->timerCapacity = capacity;
}

std::size_t RunningTimerCount()
{
    WindowSystem* ws = WindowSystem::Get();
    return ws ? ws->runningTimers : 0;
}

}  // namespace platform
