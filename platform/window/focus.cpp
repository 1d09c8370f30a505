/*
 * Moves activation and keyboard focus between windows, both kept as handles in the shared window
 * system. Activating a top-level node raises it with its owned windows, tells the old and the new
 * window, and then brings the focus back to where that node last had it. The new state is stored
 * before messages go out, and the handle of the gaining window is looked up again afterwards,
 * because handlers may destroy windows or call back in here.
 */
#include "platform/window/window.h"

#include <algorithm>
#include <vector>

#include "platform/window/window_system.h"

namespace platform {

void WindowSystem::SetFocusTo(Window* window)
{
    WindowSystem* ws = Get();
    WindowHandle next = window ? window->Handle() : 0;
    if (ws->focus == next)
        return;
    // The old window is looked up before the field changes. A handler that asks for the focus
    // during FocusLost then already gets the new one.
    Window* previous = Lookup(ws->focus);
    ws->focus = next;
    if (window)
        TopNode(window->node_)->lastFocus = next;
    if (previous)
        previous->Send(msg::FocusLost, 0, static_cast<std::int64_t>(next));
    // The FocusLost handler may have destroyed the window, so the pointer is only compared until
    // the handle confirms it.
    if (window && Lookup(next) == window)
        window->Send(
            msg::FocusGained, 0, static_cast<std::int64_t>(previous ? previous->Handle() : 0));
}

void WindowSystem::ActivateNode(WindowNode* node)
{
    WindowSystem* ws = Get();
    Window* window = node ? node->window : nullptr;
    WindowHandle next = window ? window->Handle() : 0;
    if (node) {
        // To the top of the z-order, with the windows it owns above it.
        auto& tops = ws->topLevels;
        auto raise = [&](WindowNode* n) {
            if (tops.back() == n)
                return;
            // The node must be in topLevels, as the result of find is erased unchecked. The back
            // of the list is the top of the z-order.
            tops.erase(std::find(tops.begin(), tops.end(), n));
            tops.push_back(n);
            DirtyDesktop(n->rect);
        };
        raise(node);
        // Everything it owns, directly or through others, in its present order.
        auto ownedBy = [&](WindowNode* n) {
            // Owners are followed by handle, so a chain whose owner is gone simply ends.
            for (WindowHandle o = n->owner; o;) {
                if (o == next)
                    return true;
                WindowNode* owner = NodeOf(o);
                o = owner ? owner->owner : 0;
            }
            return false;
        };
        // Collected first, since raise reorders the list being walked. With A owning B and D, the
        // order A B C D becomes B C D A, then C D A B, then C A B D.
        std::vector<WindowNode*> owned;
        for (WindowNode* n : tops)
            if (ownedBy(n))
                owned.push_back(n);
        for (WindowNode* n : owned)
            raise(n);
    }
    if (ws->active == next)
        return;
    Window* previous = Lookup(ws->active);
    ws->active = next;
    if (previous)
        previous->Send(msg::Activate, 0, static_cast<std::int64_t>(next));
    if (window && Lookup(next) == window) {
        window->Send(
            msg::Activate, 1, static_cast<std::int64_t>(previous ? previous->Handle() : 0));
        // The focus goes back to where it was when the window was last active.
        Window* focused = Lookup(ws->focus);
        // A focus the Activate handler already set inside this window is left alone.
        if (Lookup(next) == window && (!focused || focused->TopLevel() != window)) {
            Window* last = Lookup(node->lastFocus);
            bool usable =
                last && last->TopLevel() == window && last->IsVisible() && last->IsEnabled();
            SetFocusTo(usable ? last : window);
        }
    }
}

void WindowSystem::ActivateSomething(WindowHandle except)
{
    WindowSystem* ws = Get();
    // Goes from the top of the z-order down. If no window qualifies, the null node below leaves
    // nothing active.
    for (auto it = ws->topLevels.rbegin(); it != ws->topLevels.rend(); ++it) {
        WindowNode* n = *it;
        if (n->window->Handle() != except && n->visible && n->enabled && !n->destroying) {
            ActivateNode(n);
            return;
        }
    }
    ActivateNode(nullptr);
}

void Window::TakeFocus()
{
    if (!node_)
        return;
    WindowNode* top = WindowSystem::TopNode(node_);
    // Activation comes first because it may restore an older focus, which the call below then
    // replaces. It also runs handlers, hence the second look at node_.
    if (WindowSystem::Get()->active != top->window->Handle())
        WindowSystem::ActivateNode(top);
    if (node_)
        WindowSystem::SetFocusTo(this);
}

Window* Window::Focus()
{
    WindowSystem* ws = WindowSystem::Get();
    return ws ? WindowSystem::Lookup(ws->focus) : nullptr;
}

void Window::Activate()
{
    if (!node_)
        return;
    WindowSystem::ActivateNode(WindowSystem::TopNode(node_));
}

Window* Window::ActiveWindow()
{
    WindowSystem* ws = WindowSystem::Get();
    return ws ? WindowSystem::Lookup(ws->active) : nullptr;
}

}  // namespace platform
