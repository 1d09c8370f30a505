#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "platform/backend/backend.h"
#include "platform/backend/desktop.h"
#include "platform/clock/clock.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"

namespace platform {

std::shared_ptr<MessageQueue> DesktopQueue();  // desktop.cpp

namespace {

// Desktop events are fetched at most this often while a loop keeps taking messages.
constexpr std::uint64_t PollIntervalMs = 2;
// ProcessPending stops after this many messages, so a message that keeps posting
// itself cannot hang the caller.
constexpr int ProcessLimit = 100000;

constexpr std::uint64_t Never = ~std::uint64_t{0};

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

bool IsMouse(std::uint32_t id)
{
    return id == msg::MouseMove || id == msg::MouseDown || id == msg::MouseUp ||
        id == msg::MouseDoubleClick;
}

std::uint32_t HeldBit(MouseButton b)
{
    switch (b) {
    case MouseButton::Right:
        return mouse::RightHeld;
    case MouseButton::Middle:
        return mouse::MiddleHeld;
    case MouseButton::Left:
        break;
    }
    return mouse::LeftHeld;
}

// The queue of the calling thread: on the desktop thread, the desktop's.
MessageQueue& ThreadQueue()
{
    if (WindowSystem::OnDesktopThread())
        return *WindowSystem::Get()->queue;
    return *MessageQueue::Current();  // kept alive by the thread
}

HitArea AskHitTest(Window& w, Point desktop)
{
    Message m;
    m.window = w.Handle();
    m.id = msg::HitTest;
    m.point = desktop;
    return static_cast<HitArea>(WindowSystem::Deliver(w, m));
}

}  // namespace

// --- timers ------------------------------------------------------------------------

bool Window::StartTimer(std::uint32_t timerId, std::uint32_t periodMs, TimerCallback callback)
{
    WindowSystem* ws = WindowSystem::Get();
    if (!ws || !node_)
        return false;
    std::uint32_t period = std::max<std::uint32_t>(periodMs, 1);
    std::uint64_t due = TickCountCoarse64() + period;
    Timer* slot = WindowSystem::FindTimer(handle_, timerId);
    if (!slot) {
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
    out.second = due->callback ? 1 : 0;
    out.time = static_cast<std::uint32_t>(now);
    RecomputeNextDue();
    return true;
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

// --- input ------------------------------------------------------------------------

void WindowSystem::QueueInput(const Message& raw)
{
    if (!Get())
        return;
    Message m = raw;
    m.window = InputTarget;
    if (m.time == 0)
        m.time = TickCount();
    if (m.id == msg::MouseMove)
        Get()->queue->PostMouseMove(m);
    else
        Get()->queue->Post(m);
}

namespace {

Window* DeepestAt(WindowNode* node, Point inParent, HitArea* area)
{
    Point local = inParent - node->rect.TopLeft();
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
        WindowNode* child = *it;
        if (!child->visible || !child->enabled || !child->rect.Contains(local))
            continue;
        if (Window* w = DeepestAt(child, local, area))
            return w;
    }
    Window* w = node->window;
    HitArea hit = AskHitTest(*w, w->ClientToDesktop(local));
    if (hit == HitArea::Transparent)
        return nullptr;
    if (area)
        *area = hit;
    return w;
}

}  // namespace

Window* WindowSystem::WindowAt(Point desktop, HitArea* area)
{
    WindowSystem* ws = Get();
    for (auto it = ws->topLevels.rbegin(); it != ws->topLevels.rend(); ++it) {
        WindowNode* top = *it;
        if (!top->visible || !top->rect.Contains(desktop))
            continue;
        // A disabled window (the owner of a modal one) takes no input at all.
        if (!top->enabled)
            return nullptr;
        if (Window* w = DeepestAt(top, desktop, area))
            return w;
    }
    return nullptr;
}

HitArea WindowSystem::HitTestAt(Point desktop)
{
    WindowSystem* ws = Get();
    if (!ws)
        return HitArea::Nowhere;
    for (auto it = ws->topLevels.rbegin(); it != ws->topLevels.rend(); ++it) {
        WindowNode* top = *it;
        if (!top->visible || !top->rect.Contains(desktop))
            continue;
        if (!top->enabled)
            return HitArea::Client;
        HitArea area = HitArea::Client;
        if (DeepestAt(top, desktop, &area))
            return area;
    }
    return HitArea::Nowhere;
}

bool WindowSystem::ResolveInput(Message& m)
{
    WindowSystem* ws = Get();
    if (m.id == msg::MouseWheel) {
        // To the window under the pointer, whoever holds the capture.
        Window* target = WindowAt(m.point);
        if (!target)
            return false;
        m.window = target->Handle();
        m.point = target->DesktopToClient(m.point);
        return true;
    }
    if (IsMouse(m.id)) {
        auto button = static_cast<MouseButton>(m.first);
        if (m.id == msg::MouseDown)
            ws->buttonsHeld |= HeldBit(button);
        if (m.id == msg::MouseUp)
            ws->buttonsHeld &= ~HeldBit(button);
        Window* target = Lookup(ws->capture);
        bool captured = target != nullptr;
        HitArea area = HitArea::Client;
        if (!target)
            target = WindowAt(m.point, &area);
        if (!target)
            return false;
        // The caption belongs to the desktop, which drags the window by it.
        if (area == HitArea::Caption && m.id != msg::MouseMove)
            return false;
        WindowHandle handle = target->Handle();
        if (m.id == msg::MouseDown && !captured) {
            Window* top = target->TopLevel();
            auto answer = static_cast<MouseActivation>(
                target->Send(msg::MouseActivate, 0, static_cast<std::int64_t>(top->Handle())));
            if (Lookup(handle) != target)
                return false;
            if ((answer == MouseActivation::Activate ||
                    answer == MouseActivation::ActivateAndSwallow) &&
                ws->active != top->Handle())
                top->Activate();
            if (Lookup(handle) != target)
                return false;
            if (answer == MouseActivation::ActivateAndSwallow ||
                answer == MouseActivation::NoActivateAndSwallow)
                return false;
        }
        if (m.id == msg::MouseDown) {
            Point d = m.point - ws->lastPressPoint;
            bool second = (target->Style() & style::DoubleClicks) && ws->lastPress == handle &&
                ws->lastPressButton == button &&
                m.time - ws->lastPressTime <= DoubleClickInterval &&
                std::abs(d.x) <= DoubleClickDistance && std::abs(d.y) <= DoubleClickDistance;
            if (second) {
                m.id = msg::MouseDoubleClick;
                ws->lastPress = 0;
            } else {
                ws->lastPress = handle;
                ws->lastPressButton = button;
                ws->lastPressTime = m.time;
                ws->lastPressPoint = m.point;
            }
        }
        if (m.id == msg::MouseMove)
            m.first = ws->buttonsHeld;
        m.window = handle;
        m.point = target->DesktopToClient(m.point);
        return true;
    }
    switch (m.id) {
    case msg::KeyDown:
    case msg::KeyUp:
    case msg::Char: {
        Window* target = Lookup(ws->focus);
        if (!target)
            target = Lookup(ws->active);
        if (!target)
            return false;
        Window* top = target->TopLevel();
        if (!top->IsEnabled() || !target->IsEnabled())
            return false;
        m.window = target->Handle();
        return true;
    }
    case msg::ActivateApp: {
        std::vector<WindowHandle> tops;
        for (WindowNode* n : ws->topLevels)
            tops.push_back(n->window->Handle());
        for (WindowHandle h : tops)
            if (Window* w = Lookup(h))
                w->Send(msg::ActivateApp, m.first);
        return false;
    }
    case msg::SystemCommand: {
        // The desktop's close: to the first window of the program, or the active one
        // while that first one is disabled by a modal window.
        Window* target = nullptr;
        for (WindowNode* n : ws->topLevels)
            if (!n->owner) {
                target = n->window;
                break;
            }
        if (target && !target->IsEnabled())
            target = Lookup(ws->active);
        if (!target)
            return false;
        m.window = target->Handle();
        return true;
    }
    default:
        break;
    }
    return false;
}

// --- the loop ------------------------------------------------------------------------

void WindowSystem::PollBackend(bool force)
{
    WindowSystem* ws = Get();
    std::uint64_t now = TickCountCoarse64();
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
        if (out.window == InputTarget && !ResolveInput(out))
            continue;
        return true;
    }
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

bool WindowSystem::WaitOnDesktop(Message& out)
{
    WindowSystem* ws = Get();
    for (;;) {
        if (TakeFromDesktop(out))
            return out.id != msg::Quit;
        std::uint64_t now = TickCountCoarse64();
        std::uint64_t wait =
            ws->runningTimers ? (ws->nextDue > now ? ws->nextDue - now : 0) : Never;
        if (ws->offscreen) {
            if (RunOffscreenIdleHandler())
                continue;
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
        if (ws->queue->HasWaiting())
            continue;
        // Sleeps until the next tick is due (at most a second; posts and events wake it).
        std::uint64_t timeout = wait == Never ? 1000 : std::min<std::uint64_t>(wait + 1, 1000);
        ws->backend->WaitForEvents(static_cast<std::uint32_t>(timeout));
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
    Window* w = WindowSystem::Lookup(m.window);
    if (!w)
        return 0;
    if (m.id == msg::Timer && m.second != 0) {
        WindowSystem::RunTimerCallback(*w, static_cast<std::uint32_t>(m.first));
        return 0;
    }
    return WindowSystem::Deliver(*w, m);
}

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
    if (window == 0 || window == InputTarget)
        return false;
    if (WindowSystem::OnDesktopThread() && !WindowSystem::Lookup(window))
        return false;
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
    return static_cast<int>(static_cast<std::int64_t>(m.first));
}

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
