#include "app/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/window/window.h"

namespace {

constexpr int Signals[] = {SIGTERM, SIGINT};

// What the handler may touch: the pipe's write end and nothing else.
int pipeWriteEnd = -1;
std::atomic<bool> requested = false;
struct sigaction previous[std::size(Signals)];

extern "C" void OnStopSignal(int signal)
{
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    // A full pipe already holds a request; the byte is not needed then.
    [[maybe_unused]] ssize_t written = ::write(pipeWriteEnd, &byte, 1);
    errno = saved;
}

}  // namespace

bool StopSignals::Start()
{
    if (started_ || pipeWriteEnd >= 0)
        return false;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    pipeWriteEnd = ends[1];
    wakeEnd_ = ends[1];
    requested = false;
    watcher_ = std::thread([this, readEnd = ends[0]] { WatchPipe(readEnd); });
    // Taken once: the handler goes back to the default action as it runs, so that a
    // second signal ends a program that does not manage to end by itself.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        ::sigaction(Signals[i], &action, &previous[i]);
    started_ = true;
    return true;
}

void StopSignals::Stop()
{
    if (!started_)
        return;
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        ::sigaction(Signals[i], &previous[i], nullptr);
    // A zero byte ends the watcher, after any signal byte before it.
    const char end = 0;
    while (::write(wakeEnd_, &end, 1) < 0 && errno == EINTR) { }
    watcher_.join();
    ::close(wakeEnd_);
    wakeEnd_ = -1;
    pipeWriteEnd = -1;
    window_ = 0;
    started_ = false;
}

void StopSignals::Watch(platform::WindowHandle window)
{
    window_ = window;
    if (requested)
        PostClose();
}

bool StopSignals::Requested() { return requested; }

void StopSignals::WatchPipe(int readEnd)
{
    for (;;) {
        char byte = 0;
        const ssize_t n = ::read(readEnd, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || byte == 0)
            break;
        requested = true;
        PostClose();
    }
    ::close(readEnd);
}

void StopSignals::PostClose()
{
    if (const platform::WindowHandle window = window_)
        platform::PostToWindow(window, platform::msg::Close);
}
