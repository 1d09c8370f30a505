/*
 * Decides which window gets each piece of desktop input. QueueInput stores raw events under the
 * placeholder InputTarget, and ResolveInput picks the receiver only when the event is taken, so
 * capture, focus and window layout count as they are at that moment. Pointer input without a
 * capture is placed by walking the windows from front to back and asking them with HitTest.
 * Handlers run during this work and may destroy the target, so its handle is checked again after
 * them.
 */
#include "platform/window/window.h"

#include <cstdlib>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/window/window_system.h"

namespace platform {

namespace {

bool IsMouse(std::uint32_t id)
{
    return id == msg::MouseMove || id == msg::MouseDown || id == msg::MouseUp ||
        id == msg::MouseDoubleClick;
}

std::uint32_t HeldBit(MouseButton b)
{
    // Left shares the return after the switch with a value outside the enum.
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

// Delivers HitTest directly, without the queue, and waits for the answer. The point stays in
// desktop coordinates here, unlike in the mouse messages.
HitArea AskHitTest(Window& w, Point desktop)
{
    Message m;
    m.window = w.Handle();
    m.id = msg::HitTest;
    m.point = desktop;
    return static_cast<HitArea>(WindowSystem::Deliver(w, m));
}

}  // namespace

void WindowSystem::QueueInput(const Message& raw, bool mergeMove)
{
    if (!Get())
        return;
    Message m = raw;
    m.window = InputTarget;
    if (m.time == 0)
        m.time = TickCount();
    // A merged move may replace a move still waiting at the end of the queue, so a slow program
    // does not work through a long trail of old positions.
    if (m.id == msg::MouseMove && mergeMove)
        Get()->queue->PostMouseMove(m);
    else
        Get()->queue->Post(m);
}

namespace {

// Finds the innermost window that accepts the point. Each level subtracts the node's corner: with
// the node at (100, 50), the point (130, 70) becomes (30, 20) for its children. A null result
// means this window and its children let the point through, and the caller tries what lies below.
// The area is written only for the window returned.
Window* DeepestAt(WindowNode* node, Point inParent, HitArea* area)
{
    Point local = inParent - node->rect.TopLeft();
    // Later children lie on top, so they are asked first.
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
        WindowNode* child = *it;
        // A disabled child is passed over, so the point falls to a sibling below it or to the
        // parent.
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
        // If the whole window is transparent at this point, the search goes on with the next one
        // down.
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
        // Unlike WindowAt, which finds nothing here, a disabled window still counts as covering
        // the point.
        if (!top->enabled)
            return HitArea::Client;
        HitArea area = HitArea::Client;
        if (DeepestAt(top, desktop, &area))
            return area;
    }
    return HitArea::Nowhere;
}

// Fills in the receiver and turns the point into its client coordinates. False means there is
// nothing to dispatch, and TakeFromDesktop goes on to the next message.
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
        // The held buttons are updated before a target is sought, so a press or release over no
        // window counts too. Left and right together give 1 | 2 = 3.
        if (m.id == msg::MouseDown)
            ws->buttonsHeld |= HeldBit(button);
        if (m.id == msg::MouseUp)
            ws->buttonsHeld &= ~HeldBit(button);
        Window* target = Lookup(ws->capture);
        bool captured = target != nullptr;
        // Stays Client under capture, so a captured press or release gets through even over a
        // caption.
        HitArea area = HitArea::Client;
        if (!target)
            target = WindowAt(m.point, &area);
        if (!target)
            return false;
        // The caption belongs to the desktop, which drags the window by it.
        if (area == HitArea::Caption && m.id != msg::MouseMove)
            return false;
        WindowHandle handle = target->Handle();
        // Only a press without capture asks about activation. The question and the activation both
        // run handlers, so the target is confirmed after each.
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
            // The press is dropped before the double-click record below, so it cannot become the
            // first half of a double click.
            if (answer == MouseActivation::ActivateAndSwallow ||
                answer == MouseActivation::NoActivateAndSwallow)
                return false;
        }
        if (m.id == msg::MouseDown) {
            Point d = m.point - ws->lastPressPoint;
            // The same window and button must be pressed again, soon and close by on both axes,
            // and the window must have asked for double clicks.
            bool second = (target->Style() & style::DoubleClicks) && ws->lastPress == handle &&
                ws->lastPressButton == button &&
                m.time - ws->lastPressTime <= DoubleClickInterval &&
                std::abs(d.x) <= DoubleClickDistance && std::abs(d.y) <= DoubleClickDistance;
            if (second) {
                m.id = msg::MouseDoubleClick;
                // Forgetting the press makes a third quick one start over: four fast presses
                // arrive as down, double click, down, double click.
                ws->lastPress = 0;
            } else {
                ws->lastPress = handle;
                ws->lastPressButton = button;
                ws->lastPressTime = m.time;
                ws->lastPressPoint = m.point;
            }
        }
        // Until here first was read as a button, which means nothing for a move. The receiver gets
        // the set of held buttons instead.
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
        // Keys fall back to the active window when nothing has the focus.
        Window* target = Lookup(ws->focus);
        if (!target)
            target = Lookup(ws->active);
        if (!target)
            return false;
        Window* top = target->TopLevel();
        // The top-level window is checked as well, so a control inside a disabled window gets no
        // keys though it is enabled itself.
        if (!top->IsEnabled() || !target->IsEnabled())
            return false;
        m.window = target->Handle();
        return true;
    }
    case msg::ActivateApp: {
        // The handles are copied because a handler may create or destroy windows and so change
        // topLevels during the walk. The messages are sent right here, hence the false at the end.
        std::vector<WindowHandle> tops;
        for (WindowNode* n : ws->topLevels)
            tops.push_back(n->window->Handle());
        for (WindowHandle h : tops)
            if (Window* w = Lookup(h))
                w->Send(msg::ActivateApp, m.first);
        return false;
    }
    case msg::SystemCommand: {
        // The desktop's close: to the program's main window (the first without owner
        // shown; before one shows, the first without owner), or the active one while
        // the main window is disabled by a modal window. A hidden helper window made
        // before the main one never gets it: the main window closing would end the
        // helper while its own handler ran.
        Window* target = Lookup(ws->titled);
        for (auto n = ws->topLevels.begin(); !target && n != ws->topLevels.end(); ++n)
            if (!(*n)->owner)
                target = (*n)->window;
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

void Window::CaptureMouse()
{
    WindowSystem* ws = WindowSystem::Get();
    if (!node_ || !ws)
        return;
    WindowHandle previous = ws->capture;
    // Stored before the loser is told, so its handler already sees the new holder. Capturing again
    // for the same window sends nothing.
    ws->capture = handle_;
    if (previous != handle_)
        if (Window* p = WindowSystem::Lookup(previous))
            p->Send(msg::CaptureLost);
}

void Window::ReleaseMouse()
{
    WindowSystem* ws = WindowSystem::Get();
    if (!ws || ws->capture == 0)
        return;
    Window* p = WindowSystem::Lookup(ws->capture);
    // Cleared before the message goes out, so a CaptureLost handler that calls ReleaseMouse
    // returns at once instead of sending again.
    ws->capture = 0;
    if (p)
        p->Send(msg::CaptureLost);
}

void Window::RepostMousePress(MouseButton button, Point desktop)
{
    WindowSystem* ws = WindowSystem::Get();
    if (!ws)
        return;
    Message m;
    m.window = InputTarget;
    m.id = msg::MouseDown;
    m.first = static_cast<std::uint64_t>(button);
    m.point = desktop;
    m.time = TickCount();
    // Goes ahead of all waiting messages and is resolved afresh as InputTarget, so the press
    // follows the capture and window layout found when it is taken.
    ws->queue->PostFront(m);
}

Window* Window::MouseCapture()
{
    WindowSystem* ws = WindowSystem::Get();
    return ws ? WindowSystem::Lookup(ws->capture) : nullptr;
}

}  // namespace platform
