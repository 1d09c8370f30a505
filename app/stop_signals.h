#pragma once
// SIGTERM and SIGINT (a logout, a kill, Ctrl+C in a terminal) end the program as a
// confirmed exit does, without the exit dialog: the settings are written and the
// sound thread is joined on the way out.
//
// The handler only writes a byte to a pipe, which is safe inside a signal handler. A
// thread of our own waits on the pipe and posts a close to the main window from
// there; the window's close handler asks Requested() and ends the program's loop
// instead of asking. A running search takes that close as any close: it unwinds
// first and the close comes back. A second signal, once the first has been taken,
// ends the program at once, as it would without us (for a program that is stuck).

#include <atomic>
#include <thread>

#include "platform/window/message.h"

class StopSignals {
public:
    StopSignals() = default;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    ~StopSignals() { Stop(); }

    // Installs the handlers (one watcher for the process). False when the pipe or
    // the thread cannot be had; the signals then keep what they did before.
    bool Start();
    // The handlers that were there before are back and the watcher has ended.
    void Stop();
    // The window the close goes to; a signal that came before there was one is
    // passed on at once.
    void Watch(platform::WindowHandle window);

    // A stop signal has come since Start.
    static bool Requested();

private:
    void WatchPipe(int readEnd);
    void PostClose();

    std::thread watcher_;
    int wakeEnd_ = -1;  // written to end the watcher
    std::atomic<platform::WindowHandle> window_{0};
    bool started_ = false;
};
