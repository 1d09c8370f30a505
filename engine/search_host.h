#pragma once
// The engine's view of the program around it. The search needs a repeating
// one-second timer, a way to take and dispatch one waiting window message between
// moves, a close request to the main window, one warning box and the wall clock.
// The game provides these over the platform layer, the engine console and the
// tests provide their own. Everything here runs on the thread of the search.

#include <cstdint>

// A window as the host knows it; the engine only hands it back.
using HostWindow = void*;

// Called once a second with the identifier the timer was started with.
using HostTimerCallback = void (*)(std::uint32_t timerId);

enum class PumpResult {
    Idle,          // no message was waiting
    Dispatched,    // one message was taken and handled
    CloseRequest,  // a quit, destroy or system close request was taken and not handled
};

class SearchHost {
public:
    virtual ~SearchHost() = default;

    // Starts a repeating one-second timer on window; returns timerId, or 0 when no
    // timer is available.
    virtual std::uint32_t StartTimer(
        HostWindow window, std::uint32_t timerId, HostTimerCallback callback) = 0;
    virtual void StopTimer(HostWindow window, std::uint32_t timerId) = 0;

    // Takes at most one waiting message. Anything but a close request is offered to
    // the application's pre-translation and otherwise translated and dispatched.
    // The search calls this after every move it searches: it must be cheap when
    // nothing waits.
    virtual PumpResult PumpOneMessage() = 0;

    // Posts a close request to the main window, handled once the search has unwound.
    virtual void PostCloseToMainWindow() = 0;

    // A message box on window with the warning icon.
    virtual void ShowWarning(HostWindow window, const char* text, const char* caption) = 0;

    // Wall-clock seconds, counted as the C library's time() counts them.
    virtual std::int64_t Now() = 0;
};

// The game clock. While the engine searches, the clock's own timer is stopped and
// the search timer ticks it instead.
class SearchClock {
public:
    virtual ~SearchClock() = default;
    virtual void Tick() = 0;
    // Seconds side has used up to the start of its current turn.
    virtual std::int32_t SecondsUsed(int side) = 0;
};

// The host in use. Until one is set a plain host serves: timers start but never
// fire, no message ever waits, nothing is closed, warnings go to the standard error
// stream and the time is the C library's.
SearchHost& CurrentSearchHost();
void SetSearchHost(SearchHost* host);  // nullptr restores the plain host

// The clock the search timer ticks; none until the game sets one.
SearchClock* CurrentSearchClock();
void SetSearchClock(SearchClock* clock);
