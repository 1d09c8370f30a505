/*
 * Takes messages for the calling thread and brings them to their windows. On the desktop thread
 * queued messages come first, then paints, then due timers, while other threads only read their
 * own queue. The loops offer each message to PreTranslate, and if no window consumes it,
 * TranslateKeys and Dispatch follow. RunLoop waits until Quit, whereas ProcessPending handles what
 * is there and leaves Quit for the loop outside.
 */
#include "platform/window/window.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "platform/clock/clock.h"
#include "platform/window/backend.h"
#include "platform/window/desktop_services.h"
#include "platform/window/window_system.h"

namespace platform {

namespace {

// Desktop events are fetched at most this often while a loop keeps taking messages.
constexpr std::uint64_t PollIntervalMs = 2;
// ProcessPending stops after this many messages, so a message that keeps posting
// itself cannot hang the caller.
constexpr int ProcessLimit = 100000;

// Gives the character a key press stands for, or 0 if there is none to add. Ctrl with a letter
// gives the control codes 1 to 26: Ctrl+C is 67 - 65 + 1 = 3.
std::uint32_t CharOfKey(Key key, std::uint32_t modifiers)
{
    switch (key) {
    case Key::Enter:
        return 13;
    case Key::Escape:
        return 27;
    case Key::Backspace:
        return 8;
    case Key::Tab:
        return 9;
    default:
        break;
    }
    auto k = static_cast<std::uint32_t>(key);
    if ((modifiers & modifier::Ctrl) && k >= 'A' && k <= 'Z')
        return k - 'A' + 1;
    return 0;
}

// The queue of the calling thread: on the desktop thread, the desktop's.
MessageQueue& ThreadQueue()
{
    if (WindowSystem::OnDesktopThread())
        return *WindowSystem::Get()->queue;
    return *MessageQueue::Current();  // kept alive by the thread
}

}  // namespace

void WindowSystem::PollBackend(bool force)
{
    WindowSystem* ws = Get();
    std::uint64_t now = TickCountCoarse64();
    // The coarse clock keeps this check cheap for loops that call it for every message.
    if (!force && now - ws->lastPoll < PollIntervalMs)
        return;
    ws->lastPoll = now;
    ws->backend->Poll();
    if (!ws->offscreen && BackingStore::anyDamage.load(std::memory_order_relaxed))
        PresentNow();
}

bool WindowSystem::TakeFromDesktop(Message& out)
{
    WindowSystem* ws = Get();
    std::uint64_t now = TickCountCoarse64();
    if (now - ws->lastPoll >= PollIntervalMs)
        PollBackend(true);
    while (ws->queue->Take(out)) {
        // Raw input gets its receiver only now. Input that finds none is dropped and the next
        // message is tried.
        if (out.window == InputTarget && !ResolveInput(out))
            continue;
        return true;
    }
    // Paint is never queued but made up once the queue is empty, so many invalidations end in one
    // paint. If no node is ready for it, the timers still get their turn.
    if (ws->paintPending) {
        if (WindowNode* n = NextToPaint()) {
            out = Message{};
            out.window = n->window->Handle();
            out.id = msg::Paint;
            out.time = static_cast<std::uint32_t>(now);
            return true;
        }
    }
    if (ws->runningTimers && now >= ws->nextDue)
        return TakeTimer(out, now);
    return false;
}

// Blocks until there is a message and returns false only for Quit, which stays in out for its exit
// code.
bool WindowSystem::WaitOnDesktop(Message& out)
{
    WindowSystem* ws = Get();
    // A request left from before this wait must not end it.
    ws->loopEndRequested = false;
    for (;;) {
        if (TakeFromDesktop(out))
            return out.id != msg::Quit;
        std::uint64_t now = TickCountCoarse64();
        // A tick due at 1500 gives 20 at time 1480 and 0 once it has passed. Never stands for no
        // running timer.
        std::uint64_t wait =
            ws->runningTimers ? (ws->nextDue > now ? ws->nextDue - now : 0) : Never;
        if (ws->offscreen) {
            // The idle handler may have produced input, so the queue is tried again before any
            // time passes.
            if (ws->backend->RunIdleHandler()) {
                // An empty message: the waiting loop looks at its end flag again.
                if (ws->loopEndRequested) {
                    ws->loopEndRequested = false;
                    out = Message{};
                    return true;
                }
                continue;
            }
            // Offscreen the clock is moved forward instead of sleeping. It moves by at least 1, so
            // the loop gets on even when the wait is 0.
            if (ws->runningTimers) {
                AdvanceVirtualClock(static_cast<std::uint32_t>(std::max<std::uint64_t>(wait, 1)));
                continue;
            }
            // Another thread may still post; beyond that nothing can ever wake the loop.
            if (ws->queue->WaitFor(2000))
                continue;
            std::fprintf(stderr,
                "offscreen desktop: the program waits for input, but no input, timer or "
                "message can come\n");
            std::abort();
        }
        if (BackingStore::anyDamage.load(std::memory_order_relaxed))
            PresentNow();
        // Something may have been posted since the queue was last found empty. Sleeping now would
        // delay it.
        if (ws->queue->HasWaiting())
            continue;
        // Sleeps until the next tick is due (at most a second; posts and events wake it).
        std::uint64_t timeout = wait == Never ? 1000 : std::min<std::uint64_t>(wait + 1, 1000);
        ws->backend->WaitForEvents(static_cast<std::uint32_t>(timeout));
        // Forced, because the wake may come before the poll interval is over.
        PollBackend(true);
    }
}

bool TakeMessage(Message& out)
{
    if (WindowSystem::OnDesktopThread())
        return WindowSystem::TakeFromDesktop(out);
    return MessageQueue::Current()->Take(out);
}

bool NextMessage(Message& out)
{
    if (WindowSystem::OnDesktopThread())
        return WindowSystem::WaitOnDesktop(out);
    return MessageQueue::Current()->Wait(out);
}

// Puts a Char at the head of the queue, so it comes right after its KeyDown and before later
// input. The copy keeps the resolved window, so it goes there even if the KeyDown handler moves
// the focus.
void TranslateKeys(const Message& m)
{
    if (m.id != msg::KeyDown)
        return;
    std::uint32_t ch = CharOfKey(static_cast<Key>(m.first), static_cast<std::uint32_t>(m.second));
    if (ch == 0)
        return;
    Message c = m;
    c.id = msg::Char;
    c.first = ch;
    ThreadQueue().PostFront(c);
}

std::int64_t Dispatch(const Message& m)
{
    if (!WindowSystem::OnDesktopThread())
        return 0;
    // The window may have gone while the message waited, and then the message is dropped with
    // result 0.
    Window* w = WindowSystem::Lookup(m.window);
    if (!w)
        return 0;
    // A nonzero second marks a timer with a callback, which runs instead of the window's handler.
    if (m.id == msg::Timer && m.second != 0) {
        WindowSystem::RunTimerCallback(*w, static_cast<std::uint32_t>(m.first));
        return 0;
    }
    return WindowSystem::Deliver(*w, m);
}

// Offers the message to its window and then to each parent until one consumes it. The parent's
// handle is taken beforehand, since the filter may destroy the window.
bool PreTranslate(const Message& m)
{
    if (!WindowSystem::OnDesktopThread())
        return false;
    for (Window* w = WindowSystem::Lookup(m.window); w;) {
        Window* up = w->Parent();
        WindowHandle parent = up ? up->Handle() : 0;
        if (w->FilterMessage(m))
            return true;
        w = WindowSystem::Lookup(parent);
    }
    return false;
}

void PostQuit(int exitCode) { ThreadQueue().PostQuit(exitCode); }

bool PostToWindow(WindowHandle window, std::uint32_t id, std::uint64_t first, std::int64_t second)
{
    if (msg::CarriesPointer(id)) {
        // What it points at may be gone by the time the message is taken.
        std::fprintf(stderr,
            "pallomar: message %u carries a pointer and can only be sent; the post is refused\n",
            static_cast<unsigned>(id));
        assert(!"a message that carries a pointer is sent, never posted");
        return false;
    }
    // InputTarget is kept for raw input. Posted here, the message would be sent through
    // ResolveInput.
    if (window == 0 || window == InputTarget)
        return false;
    // Lookup reads the slot table without a lock, so other threads skip this check. Dispatch drops
    // their message if the window is gone.
    if (WindowSystem::OnDesktopThread() && !WindowSystem::Lookup(window))
        return false;
    // The shared pointer keeps the queue alive during the post, even if the desktop lets go of it
    // meanwhile.
    std::shared_ptr<MessageQueue> queue = DesktopQueue();
    if (!queue)
        return false;
    Message m;
    m.window = window;
    m.id = id;
    m.first = first;
    m.second = second;
    return queue->Post(m);
}

int RunLoop()
{
    Message m;
    while (NextMessage(m)) {
        if (PreTranslate(m))
            continue;
        TranslateKeys(m);
        Dispatch(m);
    }
    // The loop ends with Quit still in m, whose first holds the exit code.
    return static_cast<int>(static_cast<std::int64_t>(m.first));
}

// Returns how many messages were handled. Those a filter consumed count, Quit does not.
int ProcessPending()
{
    int handled = 0;
    Message m;
    while (handled < ProcessLimit && TakeMessage(m)) {
        if (m.id == msg::Quit) {
            // Left for the loop that owns the program's end.
            ThreadQueue().PostFront(m);
            break;
        }
        ++handled;
        if (PreTranslate(m))
            continue;
        TranslateKeys(m);
        Dispatch(m);
    }
    return handled;
}

}  // namespace platform
