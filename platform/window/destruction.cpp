#include "platform/window/window.h"

#include <algorithm>
#include <vector>

#include "platform/window/window_system.h"

namespace platform {

namespace {

void CollectTree(WindowNode* node, std::vector<WindowHandle>& out)
{
    out.push_back(node->window->Handle());
    for (WindowNode* child : node->children)
        CollectTree(child, out);
}

}  // namespace

void WindowSystem::DestroyWindow(Window& window, bool callOwnHandlers)
{
    WindowSystem* ws = Get();
    WindowNode* node = window.node_;
    if (!node || node->destroying)
        return;
    WindowHandle self = window.Handle();
    if (window.InModalLoop())
        ws->loopEndRequested = true;  // its loop ends, even when a wait destroyed it

    // 1. First the windows this one owns.
    if (!node->parent) {
        for (std::size_t i = 0; i < ws->topLevels.size();) {
            WindowNode* n = ws->topLevels[i];
            if (n->owner == self && !n->destroying) {
                DestroyWindow(*n->window, true);
                i = 0;
            } else {
                ++i;
            }
        }
        if (!window.node_)
            return;
    }

    // 2. The destroy notification, the window first, then its children.
    std::vector<WindowHandle> tree;
    CollectTree(node, tree);
    for (WindowHandle h : tree)
        if (WindowNode* n = NodeOf(h))
            n->destroying = true;
    for (WindowHandle h : tree) {
        Window* w = Lookup(h);
        if (!w || (w == &window && !callOwnHandlers))
            continue;
        w->Send(msg::Destroy);
    }

    // 3. Out of the tree.
    Rect screen = window.ScreenRect();
    if (node->parent) {
        auto& siblings = node->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
        MarkInvalid(*node->parent, node->rect, true);
    } else {
        ws->topLevels.erase(
            std::remove(ws->topLevels.begin(), ws->topLevels.end(), node), ws->topLevels.end());
        DirtyDesktop(screen);
    }

    // 4. Children before parents: the state that names them goes, and their messages.
    std::vector<Window*> gone;
    gone.reserve(tree.size());
    bool wasActive = false;
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        WindowHandle h = *it;
        Window* w = Lookup(h);
        if (!w)
            continue;
        WindowNode* n = w->node_;
        ClearInvalid(*n);
        StopTimersOf(h);
        ws->queue->DropMessagesFor(h);
        if (ws->capture == h)
            ws->capture = 0;
        if (ws->focus == h)
            ws->focus = 0;
        if (ws->active == h) {
            ws->active = 0;
            wasActive = true;
        }
        if (ws->lastPress == h)
            ws->lastPress = 0;
        FreeHandle(h);
        delete n;
        w->node_ = nullptr;
        w->handle_ = 0;
        w->finalDestroyPending_ = true;
        gone.push_back(w);
    }
    if (wasActive)
        ActivateSomething(0);

    // 5. Final destruction, children first. A window whose handlers still run gets it
    // when the outermost one returns; one being deleted gets none.
    for (Window* w : gone) {
        if (w == &window && !callOwnHandlers) {
            w->finalDestroyPending_ = false;
            continue;
        }
        if (w->handlerDepth_ == 0)
            w->HandlersDone();
    }
}

Window::~Window()
{
    if (node_ && WindowSystem::Get())
        WindowSystem::DestroyWindow(*this, false);
}

void Window::Destroy()
{
    if (node_ && WindowSystem::Get())
        WindowSystem::DestroyWindow(*this, true);
}

void Window::DestroyAndDelete(std::unique_ptr<Window> window)
{
    if (!window)
        return;
    Window* w = window.release();
    w->deleteWhenGone_ = true;
    if (w->node_ && WindowSystem::Get()) {
        WindowSystem::DestroyWindow(*w, true);  // deletes it now or when its handlers return
        return;
    }
    if (w->handlerDepth_ == 0)
        delete w;
}

void Window::HandlersDone()
{
    const bool owned = deleteWhenGone_;
    if (finalDestroyPending_) {
        finalDestroyPending_ = false;
        OnFinalDestroy();  // may delete the window itself
        if (owned)
            delete this;
        return;
    }
    if (owned && !node_)
        delete this;
}

}  // namespace platform
