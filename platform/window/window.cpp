/*
 * Keeps the desktop's windows: a tree of nodes, a slot table that turns handles into windows, and
 * the focus, activation and capture they share. A message goes through Deliver to HandleMessage,
 * which picks the handler; Send takes that path at once. Marking an area invalid only records it,
 * and drawing follows when the window gets a paint message. Handlers may destroy windows, so a
 * handle is looked up again after a send before the window is used further. A destroyed window
 * leaves the tree immediately, but its object gets its final call only when no handler of it is
 * running.
 */
#include "platform/window/window.h"

#include <algorithm>

#include "platform/backend/backend.h"
#include "platform/clock/clock.h"
#include "platform/window/window_system.h"

namespace platform {

bool WindowSystem::OnDesktopThread()
{
    WindowSystem* ws = Get();
    return ws && std::this_thread::get_id() == ws->thread;
}

Window* WindowSystem::Lookup(WindowHandle handle)
{
    WindowSystem* ws = Get();
    // Neither 0 nor InputTarget names a window, so both are refused before the number is split
    // into slot and generation.
    if (!ws || handle == 0 || handle == InputTarget)
        return nullptr;
    // The low half is the slot and the high half its generation. Handle 0x0000000200000003 means
    // slot 3, generation 2; once that window is destroyed the slot has generation 3 and the old
    // handle finds nothing, even if the slot is in use again.
    std::uint32_t index = static_cast<std::uint32_t>(handle);
    std::uint32_t generation = static_cast<std::uint32_t>(handle >> 32);
    if (index >= ws->slots.size() || ws->slots[index].generation != generation)
        return nullptr;
    return ws->slots[index].window;
}

WindowNode* WindowSystem::NodeOf(WindowHandle handle)
{
    Window* w = Lookup(handle);
    return w ? w->node_ : nullptr;
}

std::int64_t WindowSystem::Deliver(Window& window, const Message& m)
{
    // While the depth is above zero, destroying the window leaves its final destruction to the
    // outermost handler. Calls nest, so only the one that brings the count back to zero finishes
    // the job.
    ++window.handlerDepth_;
    // Paint raises this counter, so comparing it afterwards shows whether the handling of a paint
    // message painted at all.
    std::uint64_t paintsBefore = Get()->paintsDone;
    std::int64_t result = window.HandleMessage(m);
    // A window whose handling of the paint neither painted nor validated would be asked
    // again for ever: it counts as painted.
    if (m.id == msg::Paint && window.node_ && Get()->paintsDone == paintsBefore)
        ClearInvalid(*window.node_);
    if (--window.handlerDepth_ == 0)
        window.HandlersDone();  // may delete the window
    return result;
}

void WindowSystem::RunTimerCallback(Window& window, std::uint32_t timerId)
{
    Timer* timer = FindTimer(window.Handle(), timerId);
    if (!timer || !timer->callback)
        return;
    // The callback may stop or restart its own timer, which drops the table's reference; this copy
    // keeps the function alive until it returns.
    std::shared_ptr<TimerCallback> callback = timer->callback;
    ++window.handlerDepth_;
    (*callback)(window, timerId);
    if (--window.handlerDepth_ == 0)
        window.HandlersDone();
}

WindowNode* WindowSystem::TopNode(WindowNode* node)
{
    while (node && node->parent)
        node = node->parent;
    return node;
}

// Adds up the places of the node and its ancestors, leaving out the top-level window, whose store
// begins at its own corner. A button at (10, 20) in a panel at (5, 5) gives (15, 25), wherever the
// top-level window stands on the desktop.
Point WindowSystem::StoreOffset(const WindowNode& node)
{
    Point p;
    for (const WindowNode* n = &node; n->parent; n = n->parent)
        p = p + n->rect.TopLeft();
    return p;
}

Rect WindowSystem::StoreClip(const WindowNode& node)
{
    // The node's own area, narrowed by every ancestor's; each offset is the child's
    // less the child's place in its parent.
    Point offset = StoreOffset(node);
    // For a child at (90, 10), 50 wide, in a top-level window 100 wide, the clip starts as 90 to
    // 140 and the parent's area cuts it to 90 to 100.
    Rect clip = Rect::FromSize(offset, node.rect.GetSize());
    for (const WindowNode* n = &node; n->parent; n = n->parent) {
        offset = offset - n->rect.TopLeft();
        clip = clip.Intersection(Rect::FromSize(offset, n->parent->rect.GetSize()));
    }
    return clip;
}

void WindowSystem::DirtyDesktop(const Rect& desktopRect)
{
    if (Get())
        Get()->desktopDirty.Add(desktopRect);
    // The flag is raised even when there is no window system to hold the rectangle.
    BackingStore::anyDamage.store(true, std::memory_order_relaxed);
}

void WindowSystem::MarkInvalid(WindowNode& node, const Rect& clientRect, bool erase)
{
    // Only windows on show wait for paint: showing one invalidates it whole anyway.
    for (const WindowNode* n = &node; n; n = n->parent)
        if (!n->visible || n->destroying)
            return;
    // Marks are in client coordinates and never reach past the window, so a rectangle wholly
    // outside it leaves no paint waiting.
    Rect r = clientRect.Intersection(Rect{0, 0, node.rect.Width(), node.rect.Height()});
    if (r.IsEmpty())
        return;
    // The counter holds the number of nodes with something invalid, not the number of marks, so it
    // rises only when the node's list was empty. ClearInvalid is the counterpart.
    if (node.invalid.IsEmpty())
        ++Get()->paintPending;
    node.invalid.Add(r);
    // A request to erase sticks until the next paint; a later mark without one does not cancel it.
    node.erase = node.erase || erase;
    // Children are drawn over their parent, so what the parent repaints they repaint too.
    for (WindowNode* child : node.children) {
        // The overlap is moved into the child's coordinates: a mark of (0, 0, 50, 50) over a child
        // whose corner is (30, 30) overlaps in (30, 30, 50, 50), which the child sees as (0, 0,
        // 20, 20).
        Rect inChild =
            r.Intersection(child->rect).Offset(Point{-child->rect.left, -child->rect.top});
        if (!inChild.IsEmpty())
            MarkInvalid(*child, inChild, erase);
    }
}

void WindowSystem::ClearInvalid(WindowNode& node)
{
    // Lowered only when something was marked, so clearing a node twice does not upset the count.
    if (!node.invalid.IsEmpty())
        --Get()->paintPending;
    node.invalid.Clear();
    node.erase = false;
}

// Used when a window is hidden: NextToPaint passes over hidden windows, so marks left below it
// would keep the pending count above zero with nothing to find.
void WindowSystem::ClearInvalidTree(WindowNode& node)
{
    ClearInvalid(node);
    for (WindowNode* child : node.children)
        ClearInvalidTree(*child);
}

namespace {

// Searches depth first and returns a parent before its children, because they are drawn over it. A
// hidden node rules out everything below it.
WindowNode* FirstInvalid(WindowNode* node)
{
    if (!node->visible)
        return nullptr;
    if (!node->invalid.IsEmpty())
        return node;
    for (WindowNode* child : node->children)
        if (WindowNode* found = FirstInvalid(child))
            return found;
    return nullptr;
}

// Lists a parent before its children. Handles are stored instead of pointers because handlers may
// run before the list is used, and a handle can be checked again.
void CollectTree(WindowNode* node, std::vector<WindowHandle>& out)
{
    out.push_back(node->window->Handle());
    for (WindowNode* child : node->children)
        CollectTree(child, out);
}

}  // namespace

WindowNode* WindowSystem::NextToPaint()
{
    // Spares the walk through every tree when nothing is marked.
    if (Get()->paintPending == 0)
        return nullptr;
    for (WindowNode* top : Get()->topLevels)
        if (WindowNode* found = FirstInvalid(top))
            return found;
    return nullptr;
}

// Gives a surface in the window's client coordinates that draws into the store of its top-level
// window. The result is a null surface when the window does not exist or the store has no bitmap.
Surface WindowSystem::SurfaceFor(Window& window, const Rect* limit)
{
    WindowNode* node = window.node_;
    if (!node)
        return Surface();
    WindowNode* top = TopNode(node);
    if (!top->store || top->store->bitmap.IsEmpty())
        return Surface();
    Point offset = StoreOffset(*node);
    // With ParentClipping the parent's clip applies in place of the window's own, so drawing may
    // pass the window's edges but not the parent's.
    Rect clip = (window.style_ & style::ParentClipping) && node->parent ? StoreClip(*node->parent)
                                                                        : StoreClip(*node);
    bool shown = window.IsVisible();
    // A hidden window still gets a real surface, but with an empty clip, so drawing on it changes
    // no pixels.
    if (!shown)
        clip = Rect{};
    // The limit comes in client coordinates, while the clip is in those of the store.
    if (limit)
        clip = clip.Intersection(limit->Offset(offset));
    Surface s(top->store->bitmap, offset, clip);
    // Only a window with OwnSurface hands over its node's private state; for the others the
    // pointer is null.
    s.AttachStore(top->store, (window.style_ & style::OwnSurface) ? &node->privateState : nullptr);
    return s;
}

void WindowSystem::Paint(Window& window)
{
    WindowNode* node = window.node_;
    if (!node)
        return;
    // The window counts as painted before its handlers run, so a paint that fails to
    // draw cannot repeat for ever.
    RectList dirty = node->invalid;
    bool erase = node->erase;
    // The marks were copied above, so anything a handler invalidates from here on counts as new
    // and leads to another paint.
    ClearInvalid(*node);
    ++Get()->paintsDone;
    // Each invalid area is painted by itself, clipped to it: two marks far apart do not
    // repaint everything between them. A window drawing with its parent's clipping
    // draws past its own rectangle, so it paints once, over the bounds.
    bool parentClip = (window.style_ & style::ParentClipping) && node->parent;
    if (parentClip && !dirty.IsEmpty())
        dirty = RectList(dirty.Bounds());
    WindowHandle self = window.Handle();
    for (const Rect& area : dirty) {
        Surface s = SurfaceFor(window, parentClip ? nullptr : &area);
        // Sent for each area, since each has a surface of its own. The pointer is good only during
        // the call, and the answer is not used: OnPaint follows either way.
        if (erase)
            window.Send(msg::EraseBackground, 0, reinterpret_cast<std::int64_t>(&s));
        // If the handler destroyed the window its node is gone, and going on would read freed
        // memory. The comparison uses only the saved handle and the pointer's value.
        if (Lookup(self) != &window)
            return;
        window.OnPaint(s, area);
        if (Lookup(self) != &window)
            return;
    }
}

// Moves the keyboard focus; null takes it from everyone. The window, when given, must exist,
// because its node is read without a check.
void WindowSystem::SetFocusTo(Window* window)
{
    WindowSystem* ws = Get();
    WindowHandle next = window ? window->Handle() : 0;
    if (ws->focus == next)
        return;
    Window* previous = Lookup(ws->focus);
    // Stored before any message goes out, so a handler that asks for the focus already sees the
    // new holder.
    ws->focus = next;
    // Each top-level window remembers its last focused window, which ActivateNode uses when it
    // becomes active again.
    if (window)
        TopNode(window->node_)->lastFocus = next;
    if (previous)
        previous->Send(msg::FocusLost, 0, static_cast<std::int64_t>(next));
    // The handler for the loss may have destroyed the window that was to gain the focus.
    if (window && Lookup(next) == window)
        window->Send(
            msg::FocusGained, 0, static_cast<std::int64_t>(previous ? previous->Handle() : 0));
}

// Raises a top-level node with what it owns, then makes it active and restores its focus; null
// leaves nothing active. The node must be in the top-level list, because raising it relies on
// finding it there.
void WindowSystem::ActivateNode(WindowNode* node)
{
    WindowSystem* ws = Get();
    Window* window = node ? node->window : nullptr;
    WindowHandle next = window ? window->Handle() : 0;
    if (node) {
        // To the top of the z-order, with the windows it owns above it.
        auto& tops = ws->topLevels;
        auto raise = [&](WindowNode* n) {
            // The last entry in the list is the topmost, so a node already there needs neither a
            // move nor a redraw.
            if (tops.back() == n)
                return;
            tops.erase(std::find(tops.begin(), tops.end(), n));
            tops.push_back(n);
            DirtyDesktop(n->rect);
        };
        raise(node);
        // Everything it owns, directly or through others, in its present order.
        auto ownedBy = [&](WindowNode* n) {
            // Follows the chain of owners upwards: if A owns B and B owns C, then C leads to B and
            // on to A. An owner that no longer exists ends the chain.
            for (WindowHandle o = n->owner; o;) {
                if (o == next)
                    return true;
                WindowNode* owner = NodeOf(o);
                o = owner ? owner->owner : 0;
            }
            return false;
        };
        // Collected before any is raised, because raising reorders the list being walked. With A
        // owning B and C, the order A, B, C, X becomes B, C, X, A after the first raise and X, A,
        // B, C at the end.
        std::vector<WindowNode*> owned;
        for (WindowNode* n : tops)
            if (ownedBy(n))
                owned.push_back(n);
        for (WindowNode* n : owned)
            raise(n);
    }
    // A window that is already active is still raised above, but gets no messages.
    if (ws->active == next)
        return;
    Window* previous = Lookup(ws->active);
    // Changed before the messages, so both handlers see the new state. The old window hears first,
    // and its handler may destroy the new one, hence the lookup that follows.
    ws->active = next;
    if (previous)
        previous->Send(msg::Activate, 0, static_cast<std::int64_t>(next));
    if (window && Lookup(next) == window) {
        window->Send(
            msg::Activate, 1, static_cast<std::int64_t>(previous ? previous->Handle() : 0));
        // The focus goes back to where it was when the window was last active.
        Window* focused = Lookup(ws->focus);
        // A handler may already have put the focus inside the window, and that choice is kept.
        if (Lookup(next) == window && (!focused || focused->TopLevel() != window)) {
            Window* last = Lookup(node->lastFocus);
            // The remembered window may have been destroyed, moved elsewhere, hidden or disabled
            // since; then the top-level window takes the focus itself.
            bool usable =
                last && last->TopLevel() == window && last->IsVisible() && last->IsEnabled();
            SetFocusTo(usable ? last : window);
        }
    }
}

void WindowSystem::ActivateSomething(WindowHandle except)
{
    WindowSystem* ws = Get();
    // Goes from the topmost window down, so the nearest one that can be used becomes active.
    // Disabled windows are passed over, which matters for the owner of a modal window.
    for (auto it = ws->topLevels.rbegin(); it != ws->topLevels.rend(); ++it) {
        WindowNode* n = *it;
        if (n->window->Handle() != except && n->visible && n->enabled && !n->destroying) {
            ActivateNode(n);
            return;
        }
    }
    ActivateNode(nullptr);
}

// Takes a window with all it owns and contains out of the system. The parameter callOwnHandlers is
// false when the destructor calls, because the derived class's part of the object is gone by then;
// children and owned windows get their handlers in both cases.
void WindowSystem::DestroyWindow(Window& window, bool callOwnHandlers)
{
    WindowSystem* ws = Get();
    WindowNode* node = window.node_;
    // A second call from inside a destroy handler ends here, so the work is done once.
    if (!node || node->destroying)
        return;
    WindowHandle self = window.Handle();

    // 1. First the windows this one owns.
    if (!node->parent) {
        for (std::size_t i = 0; i < ws->topLevels.size();) {
            WindowNode* n = ws->topLevels[i];
            if (n->owner == self && !n->destroying) {
                DestroyWindow(*n->window, true);
                // The handlers just run may have changed the list in any way, so the search starts
                // again from the beginning.
                i = 0;
            } else {
                ++i;
            }
        }
        // A handler of an owned window may have destroyed this one as well.
        if (!window.node_)
            return;
    }

    // 2. The destroy notification, the window first, then its children.
    std::vector<WindowHandle> tree;
    CollectTree(node, tree);
    // The whole tree is marked before the first handler runs. From then on its windows take no new
    // paint marks, are not chosen for activation and ignore further calls to destroy them.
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
        // The parent repaints the place left free, and through it the siblings that overlap it.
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
        // These fields are cleared directly, without a message for lost capture, focus or
        // activation: the window has already had its destroy notification.
        if (ws->capture == h)
            ws->capture = 0;
        if (ws->focus == h)
            ws->focus = 0;
        if (ws->active == h) {
            ws->active = 0;
            // Only noted here; activating another window sends messages, and those must wait until
            // the whole tree has been taken apart.
            wasActive = true;
        }
        if (ws->lastPress == h)
            ws->lastPress = 0;
        std::uint32_t index = static_cast<std::uint32_t>(h);
        ws->slots[index].window = nullptr;
        // Makes every handle to the old window stale before the slot is offered for reuse.
        ++ws->slots[index].generation;
        ws->freeSlots.push_back(index);
        delete n;
        // The object outlives its node. Without a node and handle most calls on it do nothing, and
        // Create can be used on it again.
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
        // The destructor is already running, so the final call, which could delete the object,
        // must not come.
        if (w == &window && !callOwnHandlers) {
            w->finalDestroyPending_ = false;
            continue;
        }
        // With a handler still on the stack, the last return in Deliver, RunTimerCallback or
        // RunModal makes this call instead.
        if (w->handlerDepth_ == 0)
            w->HandlersDone();
    }
}

// ---------------------------------------------------------------------------------

Window::Window() = default;

// Does nothing for a window already destroyed. Otherwise the destruction happens here without this
// window's own handlers, so a class that needs them has to be destroyed before it is deleted.
Window::~Window()
{
    if (node_ && WindowSystem::Get())
        WindowSystem::DestroyWindow(*this, false);
}

// Builds the node, gives it a handle and links it in before the create handler runs, so the
// handler can already use the window and add children. Returns false if that handler refuses, or
// if the window is gone by the end, even when it was created at first.
bool Window::Create(
    Window* parent, const Rect& rect, std::uint32_t styleBits, int controlId, std::string_view text)
{
    WindowSystem* ws = WindowSystem::Get();
    if (!ws || !WindowSystem::OnDesktopThread() || node_)
        return false;
    bool child = (styleBits & style::Child) != 0;
    // A child cannot exist without a living parent. For a top-level window the parent is only its
    // owner, so one that does not exist is dropped and the window has no owner.
    if (child && (!parent || !parent->node_))
        return false;
    if (!child && parent && !parent->node_)
        parent = nullptr;

    auto* node = new WindowNode;
    node->window = this;
    node->rect = rect;
    node->enabled = (styleBits & style::Disabled) == 0;
    std::uint32_t index;
    // Slots of destroyed windows are used first. Their generation was raised on release, so the
    // new handle differs from the old one.
    if (!ws->freeSlots.empty()) {
        index = ws->freeSlots.back();
        ws->freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(ws->slots.size());
        ws->slots.push_back({});
    }
    ws->slots[index].window = this;
    handle_ = (static_cast<WindowHandle>(ws->slots[index].generation) << 32) | index;
    node_ = node;
    // The Visible bit stays off for now; Show sets it at the end, once creation has succeeded.
    style_ = (styleBits | ClassStyle()) & ~style::Visible;
    controlId_ = controlId;
    text_ = std::string(text);
    modalEnded_ = false;
    finalDestroyPending_ = false;
    if (child) {
        node->parent = parent->node_;
        // New windows go to the end of the list, which is the top of the z-order.
        node->parent->children.push_back(node);
    } else {
        node->owner = parent ? parent->Handle() : 0;
        node->store = std::make_shared<BackingStore>();
        // A window without width or height still gets a bitmap: 0 by 40 is allocated as 1 by 40.
        node->store->bitmap.Allocate(std::max(rect.Width(), 1), std::max(rect.Height(), 1), 32);
        ws->topLevels.push_back(node);
        // The first top-level window without an owner lends its text to the backend as title.
        // After it is destroyed, the next such window created takes over.
        if (!parent && !WindowSystem::Lookup(ws->titled)) {
            ws->titled = handle_;
            if (!text_.empty())
                ws->backend->SetTitle(text_);
        }
    }

    WindowHandle self = handle_;
    bool ok = Send(msg::Create) != 0;
    if (!ok || WindowSystem::Lookup(self) != this) {
        // A refusing handler leaves the window in place, so it is destroyed here with its
        // handlers; one that destroyed itself needs nothing more.
        if (WindowSystem::Lookup(self) == this)
            WindowSystem::DestroyWindow(*this, true);
        return false;
    }
    if (styleBits & style::Visible)
        Show(true);
    return WindowSystem::Lookup(self) == this;
}

void Window::Destroy()
{
    if (node_ && WindowSystem::Get())
        WindowSystem::DestroyWindow(*this, true);
}

// Hands the object over to itself: from here on it is deleted when it is destroyed and its last
// handler has returned. A window may therefore pass itself in from one of its own handlers.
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
    // A window without a node has nothing to destroy. If one of its handlers is running,
    // HandlersDone deletes it later.
    if (w->handlerDepth_ == 0)
        delete w;
}

// Called when the last running handler has returned, or straight from DestroyWindow when none was
// running. The object may be gone afterwards, so callers must not use it again.
void Window::HandlersDone()
{
    // Read first, because the object may no longer exist after OnFinalDestroy. When this is true
    // the deletion happens here, so OnFinalDestroy must not delete it too.
    const bool owned = deleteWhenGone_;
    if (finalDestroyPending_) {
        // Cleared before the call, so that the final notification comes once for each destruction.
        finalDestroyPending_ = false;
        OnFinalDestroy();  // may delete the window itself
        if (owned)
            delete this;
        return;
    }
    if (owned && !node_)
        delete this;
}

Window* Window::FromHandle(WindowHandle handle) { return WindowSystem::Lookup(handle); }

Window* Window::Parent() const { return node_ && node_->parent ? node_->parent->window : nullptr; }
// Looked up by handle, so an owner that has been destroyed gives null and not a dangling pointer.
Window* Window::Owner() const { return node_ ? WindowSystem::Lookup(node_->owner) : nullptr; }
Window* Window::TopLevel()
{
    WindowNode* top = WindowSystem::TopNode(node_);
    return top ? top->window : nullptr;
}
bool Window::IsChild() const { return node_ && node_->parent; }
bool Window::IsDescendantOf(const Window* ancestor) const
{
    if (!node_ || !ancestor)
        return false;
    // Starts at the parent: a window is not its own descendant.
    for (WindowNode* n = node_->parent; n; n = n->parent)
        if (n->window == ancestor)
            return true;
    return false;
}

Window* Window::FirstChild() const
{
    return node_ && !node_->children.empty() ? node_->children.front()->window : nullptr;
}

Window* Window::NextSibling() const
{
    if (!node_)
        return nullptr;
    // The siblings of a top-level window are the other top-level windows. The walk goes from the
    // bottom of the z-order to the top.
    const auto& list = node_->parent ? node_->parent->children : WindowSystem::Get()->topLevels;
    auto it = std::find(list.begin(), list.end(), node_);
    if (it == list.end() || ++it == list.end())
        return nullptr;
    return (*it)->window;
}

Window* Window::ChildWithId(int controlId) const
{
    if (!node_)
        return nullptr;
    // Looks at direct children only; if several share the id, the lowest in the z-order is
    // returned.
    for (WindowNode* child : node_->children)
        if (child->window->controlId_ == controlId)
            return child->window;
    return nullptr;
}

void Window::BringToTop()
{
    if (!node_)
        return;
    if (!node_->parent) {
        WindowSystem::ActivateNode(node_);
        return;
    }
    // For a child only the order changes, without activation or focus. It is repainted whole,
    // because parts that siblings covered may now show.
    auto& siblings = node_->parent->children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), node_));
    siblings.push_back(node_);
    Invalidate();
}

void Window::SetText(std::string_view text)
{
    text_ = std::string(text);
    // The text is stored in any case, but only the window that gave the title changes it. No
    // repaint is asked for; a window that draws its text has to invalidate itself.
    if (WindowSystem* ws = WindowSystem::Get(); ws && node_ && ws->titled == handle_)
        ws->backend->SetTitle(text_);
}

Rect Window::RectInParent() const { return node_ ? node_->rect : Rect{}; }

Rect Window::ScreenRect() const
{
    if (!node_)
        return {};
    // Unlike StoreOffset this counts the top-level window's place too. With that window at (300,
    // 200), a child at (15, 25) begins at (315, 225) on the desktop.
    Point p = node_->rect.TopLeft();
    for (WindowNode* n = node_->parent; n; n = n->parent)
        p = p + n->rect.TopLeft();
    return Rect::FromSize(p, node_->rect.GetSize());
}

Rect Window::ClientRect() const
{
    return node_ ? Rect{0, 0, node_->rect.Width(), node_->rect.Height()} : Rect{};
}

Point Window::ClientToDesktop(Point p) const { return p + ScreenRect().TopLeft(); }
Point Window::DesktopToClient(Point p) const { return p - ScreenRect().TopLeft(); }

void Window::Move(const Rect& rectInParent, bool repaint)
{
    if (!node_)
        return;
    Rect old = node_->rect;
    // An unchanged rectangle sends no messages and repaints nothing.
    if (old == rectInParent)
        return;
    bool resized = old.GetSize() != rectInParent.GetSize();
    if (node_->parent) {
        node_->rect = rectInParent;
        if (repaint && node_->visible) {
            // The parent repaints both the place left and the place taken. The child's rectangle
            // is already the new one, so the second mark reaches the child as well.
            WindowSystem::MarkInvalid(*node_->parent, old, true);
            WindowSystem::MarkInvalid(*node_->parent, rectInParent, true);
        }
    } else {
        Rect oldScreen = old;
        node_->rect = rectInParent;
        if (resized) {
            // A new store: surfaces still using the old one keep it until they end.
            auto store = std::make_shared<BackingStore>();
            store->bitmap.Allocate(
                std::max(rectInParent.Width(), 1), std::max(rectInParent.Height(), 1), 32);
            node_->store = store;
            // Areas waiting to be painted were measured in the old size, so the whole new client
            // area replaces them. The node was already counted as pending, so the count stays as
            // it is.
            if (!node_->invalid.IsEmpty())
                node_->invalid = RectList(ClientRect());
        }
        if (node_->visible) {
            WindowSystem::DirtyDesktop(oldScreen.Union(rectInParent));
            // After a mere move the store still holds the right pixels and only the desktop needs
            // redrawing. A new store is blank to the window, so a resize repaints even when the
            // caller asked for none.
            if (resized || repaint)
                WindowSystem::MarkInvalid(*node_, ClientRect(), true);
        }
    }
    WindowHandle self = handle_;
    // Sent for a change of size alone as well; the size message follows if the window survived
    // this one.
    Send(msg::Move);
    if (resized && WindowSystem::Lookup(self) == this)
        Send(msg::Size, 0, 0);
}

void Window::Show(bool visible)
{
    if (!node_ || node_->visible == visible)
        return;
    node_->visible = visible;
    WindowHandle self = handle_;
    WindowSystem* ws = WindowSystem::Get();
    if (visible) {
        style_ |= style::Visible;
        if (!node_->parent)
            WindowSystem::DirtyDesktop(node_->rect);
        WindowSystem::MarkInvalid(*node_, ClientRect(), true);
        // A disabled window appears without becoming active.
        if (!node_->parent && node_->enabled)
            WindowSystem::ActivateNode(node_);
    } else {
        style_ &= ~style::Visible;
        WindowSystem::ClearInvalidTree(*node_);
        // A window that cannot be seen must not keep the mouse or the focus, nor may anything
        // inside it. The focus passes to the parent, or to nobody for a top-level window.
        if (Window* c = WindowSystem::Lookup(ws->capture);
            c && (c == this || c->IsDescendantOf(this)))
            ReleaseMouse();
        if (Window* f = WindowSystem::Lookup(ws->focus);
            f && (f == this || f->IsDescendantOf(this)))
            WindowSystem::SetFocusTo(node_->parent ? node_->parent->window : nullptr);
        // The handlers for lost capture and focus may have destroyed the window, so the node is
        // checked again.
        if (node_ && node_->parent) {
            WindowSystem::MarkInvalid(*node_->parent, node_->rect, true);
        } else if (node_) {
            WindowSystem::DirtyDesktop(node_->rect);
            if (ws->active == self)
                WindowSystem::ActivateSomething(self);
        }
    }
    if (WindowSystem::Lookup(self) == this)
        Send(msg::Show, visible ? 1 : 0);
}

// Tells only the window's own flag; a child with it set is still out of sight when an ancestor is
// hidden, which IsVisible takes into account.
bool Window::IsShownFlag() const { return node_ && node_->visible; }

bool Window::IsVisible() const
{
    if (!node_)
        return false;
    for (WindowNode* n = node_; n; n = n->parent)
        if (!n->visible)
            return false;
    return true;
}

void Window::Enable(bool enabled)
{
    if (!node_ || node_->enabled == enabled)
        return;
    node_->enabled = enabled;
    if (enabled)
        style_ &= ~style::Disabled;
    else
        style_ |= style::Disabled;
    // Disabling takes the mouse away but leaves the focus where it is.
    if (!enabled && WindowSystem::Get()->capture == handle_)
        ReleaseMouse();
    Send(msg::Enable, enabled ? 1 : 0);
}

bool Window::IsEnabled() const { return node_ && node_->enabled; }

// Runs the handler before returning, without the queue. A window without a node answers 0, the
// same as a handler with nothing to say. The handler may destroy the window, so callers that go on
// using it check its handle first.
std::int64_t Window::Send(std::uint32_t id, std::uint64_t first, std::int64_t second)
{
    if (!node_)
        return 0;
    Message m;
    m.window = handle_;
    m.id = id;
    m.first = first;
    m.second = second;
    m.time = TickCount();
    return WindowSystem::Deliver(*this, m);
}

bool Window::Post(std::uint32_t id, std::uint64_t first, std::int64_t second)
{
    // An id that carries a pointer goes on to PostToWindow even when the window is gone, and the
    // answer from there is returned.
    if (!node_ && !msg::CarriesPointer(id))
        return false;
    return PostToWindow(handle_, id, first, second);
}

bool Window::SendCommand(int commandId, int code, Window* from)
{
    return Send(msg::Command, CommandParam(commandId, code),
               static_cast<std::int64_t>(from ? from->Handle() : 0)) != 0;
}

bool Window::PostCommand(int commandId, int code)
{
    return Post(msg::Command, CommandParam(commandId, code));
}

void Window::Invalidate(bool erase) { Invalidate(ClientRect(), erase); }

void Window::Invalidate(const Rect& rect, bool erase)
{
    if (node_)
        WindowSystem::MarkInvalid(*node_, rect, erase);
}

void Window::Validate()
{
    // Clears this window's marks only; its children stay marked and still paint.
    if (node_)
        WindowSystem::ClearInvalid(*node_);
}

bool Window::NeedsPaint() const { return node_ && !node_->invalid.IsEmpty(); }

namespace {

// Paints the window, then its children, at once. Handlers may change the tree while
// they paint, so every step looks the window up again (and allocates nothing).
void PaintTreeNow(WindowHandle handle)
{
    Window* w = Window::FromHandle(handle);
    if (!w || !w->IsVisible())
        return;
    if (w->NeedsPaint())
        w->Send(msg::Paint);
    for (Window* child = Window::FromHandle(handle) ? w->FirstChild() : nullptr; child;) {
        // The next sibling is noted before the child paints, since painting may destroy the child
        // or change the list.
        Window* sibling = child->NextSibling();
        WindowHandle next = sibling ? sibling->Handle() : 0;
        PaintTreeNow(child->Handle());
        // If that sibling was destroyed meanwhile, the loop ends early. Windows not reached keep
        // their marks and are found by NextToPaint later.
        child = Window::FromHandle(next);
        if (!Window::FromHandle(handle))
            break;
    }
}

}  // namespace

// Paints what is marked in this window and below it before returning. Areas not marked are left
// alone, and a hidden window does nothing.
void Window::UpdateNow()
{
    if (node_ && IsVisible())
        PaintTreeNow(handle_);
}

// Gives a surface for drawing outside a paint message. The excluded areas are fixed when it is
// made, so a later change in the windows above does not alter them.
Surface Window::GetSurface()
{
    Surface s = WindowSystem::SurfaceFor(*this, nullptr);
    if (s.IsNull() || !node_)
        return s;
    // What is drawn now is not painted over again afterwards, so what lies above the
    // window keeps its pixels: its children, and the siblings above it and above each
    // of its ancestors.
    const Point origin = WindowSystem::StoreOffset(*node_);
    const auto exclude = [&](const WindowNode& above, Point parentOffset) {
        // Turns a rectangle in its parent's coordinates into this window's. With this window at
        // (20, 20) and a sibling at (50, 30) in the same top-level window, the excluded area
        // begins at (30, 10).
        if (above.visible)
            s.ExcludeClip(above.rect.Offset(parentOffset - origin));
    };
    for (const WindowNode* child : node_->children)
        exclude(*child, origin);
    for (const WindowNode* n = node_; n->parent; n = n->parent) {
        const std::vector<WindowNode*>& siblings = n->parent->children;
        const Point parentOffset = WindowSystem::StoreOffset(*n->parent);
        // Later in the list means higher, so the search starts just after the node itself; lower
        // siblings are not excluded.
        for (auto it = std::find(siblings.begin(), siblings.end(), n) + 1; it < siblings.end();
             ++it)
            exclude(**it, parentOffset);
    }
    return s;
}

void Window::CaptureMouse()
{
    WindowSystem* ws = WindowSystem::Get();
    if (!node_ || !ws)
        return;
    WindowHandle previous = ws->capture;
    // Changed before the old holder is told, so its handler already sees the new one. Capturing
    // again with the same window sends nothing.
    ws->capture = handle_;
    if (previous != handle_)
        if (Window* p = WindowSystem::Lookup(previous))
            p->Send(msg::CaptureLost);
}

// Frees the mouse whoever holds it, not only this window.
void Window::ReleaseMouse()
{
    WindowSystem* ws = WindowSystem::Get();
    if (!ws || ws->capture == 0)
        return;
    Window* p = WindowSystem::Lookup(ws->capture);
    // Cleared before the message, so that a call to release the mouse from its handler returns at
    // once.
    ws->capture = 0;
    if (p)
        p->Send(msg::CaptureLost);
}

Window* Window::MouseCapture()
{
    WindowSystem* ws = WindowSystem::Get();
    return ws ? WindowSystem::Lookup(ws->capture) : nullptr;
}

void Window::TakeFocus()
{
    if (!node_)
        return;
    WindowNode* top = WindowSystem::TopNode(node_);
    // Activation comes first because it may restore an older focus within the top-level window,
    // which this window then takes over.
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
    // Activation belongs to top-level windows, so a call on a child activates the one it lies in.
    WindowSystem::ActivateNode(WindowSystem::TopNode(node_));
}

Window* Window::ActiveWindow()
{
    WindowSystem* ws = WindowSystem::Get();
    return ws ? WindowSystem::Lookup(ws->active) : nullptr;
}

// Blocks the caller while still handling messages for the other windows. Returns the value given
// to EndModal, or -1 if the window was destroyed, the quit message came, or the window did not
// exist to begin with.
int Window::RunModal()
{
    if (!node_)
        return -1;
    // The loop counts as a running handler: a window that deletes itself when destroyed
    // waits until the loop has let go of it.
    ++handlerDepth_;
    WindowHandle self = handle_;
    Window* owner = Owner();
    // Kept as a handle because the owner may be destroyed while the loop runs.
    WindowHandle ownerHandle = owner ? owner->Handle() : 0;
    bool disabledOwner = false;
    // An owner that is already disabled, perhaps by another modal loop, is left so and is not
    // enabled at the end.
    if (owner && owner->IsEnabled()) {
        owner->Enable(false);
        disabledOwner = true;
    }
    ++modalDepth_;
    if (WindowSystem::Lookup(self) == this) {
        Show(true);
        Activate();
    }
    int result = -1;
    for (;;) {
        // Checked before the members are used and before each wait: after destruction no result is
        // taken, even if one was set.
        if (WindowSystem::Lookup(self) != this)
            break;
        if (modalEnded_) {
            result = modalResult_;
            break;
        }
        Message m;
        if (!NextMessage(m)) {
            // This loop has used up the quit message, so it is posted again with its exit code for
            // the loop outside.
            PostQuit(static_cast<int>(static_cast<std::int64_t>(m.first)));
            break;
        }
        if (!PreTranslate(m)) {
            TranslateKeys(m);
            Dispatch(m);
        }
    }
    --modalDepth_;
    // Reset so that the next modal run of the same window does not end before its first message.
    modalEnded_ = false;
    // Done before hiding, since hiding the active window activates another that is enabled, and
    // the owner should qualify.
    if (Window* o = WindowSystem::Lookup(ownerHandle); o && disabledOwner)
        o->Enable(true);
    if (WindowSystem::Lookup(self) == this)
        Show(false);
    if (Window* o = WindowSystem::Lookup(ownerHandle))
        o->Activate();
    // Gives up the hold taken at the start; a window destroyed during the loop gets its final call
    // here and may be deleted. The result is in a local variable for that reason.
    if (--handlerDepth_ == 0)
        HandlersDone();
    return result;
}

void Window::EndModal(int result)
{
    modalResult_ = result;
    // The loop reads this after the current message has been handled, so the caller's handler
    // finishes first. Set before the first message, for example while the window is being shown,
    // it ends the loop at once.
    modalEnded_ = true;
}

bool Window::FilterMessage(const Message&) { return false; }

// --- the dispatch point ----------------------------------------------------------

std::int64_t Window::HandleMessage(const Message& m)
{
    auto asButton = [](std::uint64_t v) { return static_cast<MouseButton>(v); };
    // Meaningful for mouse and key messages only; in others the second value holds a handle or a
    // pointer.
    auto mods = static_cast<std::uint32_t>(m.second);
    switch (m.id) {
    case msg::Create:
        // The answer 0 makes Create undo the window and fail.
        return OnCreate() ? 1 : 0;
    case msg::Destroy:
        OnDestroy();
        return 0;
    case msg::Paint:
        WindowSystem::Paint(*this);
        return 0;
    case msg::EraseBackground: {
        // The message holds the address of a surface owned by the sender, so it has to be sent and
        // not posted.
        auto* s = reinterpret_cast<Surface*>(m.second);
        return s && OnEraseBackground(*s) ? 1 : 0;
    }
    case msg::MouseDown:
        OnMouseDown(asButton(m.first), m.point, mods);
        return 0;
    case msg::MouseUp:
        OnMouseUp(asButton(m.first), m.point, mods);
        return 0;
    case msg::MouseDoubleClick:
        OnMouseDoubleClick(asButton(m.first), m.point, mods);
        return 0;
    case msg::MouseMove:
        OnMouseMove(m.point, static_cast<std::uint32_t>(m.first), mods);
        return 0;
    case msg::MouseWheel:
        // The wheel's movement is signed and travels in an unsigned field; the two casts bring a
        // negative value back.
        OnMouseWheel(m.point, static_cast<int>(static_cast<std::int64_t>(m.first)), mods);
        return 0;
    case msg::KeyDown:
        OnKeyDown(static_cast<Key>(m.first), mods);
        return 0;
    case msg::KeyUp:
        OnKeyUp(static_cast<Key>(m.first), mods);
        return 0;
    case msg::Char:
        OnChar(static_cast<char32_t>(m.first), mods);
        return 0;
    case msg::Timer:
        OnTimer(static_cast<std::uint32_t>(m.first));
        return 0;
    case msg::Command:
        return OnCommand(CommandId(m.first), CommandCode(m.first),
                   FromHandle(static_cast<WindowHandle>(m.second)))
            ? 1
            : 0;
    case msg::SystemCommand:
        OnSystemCommand(static_cast<SystemCommandKind>(m.first));
        return 0;
    case msg::Close:
        OnClose();
        return 0;
    case msg::Activate:
        OnActivate(m.first != 0, FromHandle(static_cast<WindowHandle>(m.second)));
        return 0;
    case msg::ActivateApp:
        OnApplicationActivate(m.first != 0);
        return 0;
    case msg::MouseActivate:
        return static_cast<std::int64_t>(
            OnMouseActivate(FromHandle(static_cast<WindowHandle>(m.second))));
    case msg::HitTest:
        return static_cast<std::int64_t>(OnHitTest(m.point));
    case msg::FocusGained:
        OnFocusGained(FromHandle(static_cast<WindowHandle>(m.second)));
        return 0;
    case msg::FocusLost:
        OnFocusLost(FromHandle(static_cast<WindowHandle>(m.second)));
        return 0;
    case msg::CaptureLost:
        OnCaptureLost();
        return 0;
    case msg::Move:
        OnMove();
        return 0;
    case msg::Size:
        OnSize(ClientRect().GetSize());
        return 0;
    case msg::Show:
        OnShow(m.first != 0);
        return 0;
    case msg::Enable:
        OnEnable(m.first != 0);
        return 0;
    case msg::VScroll:
    case msg::HScroll: {
        // The code is in the low half and the position in the high half: 0x0000002800000005 is
        // code 5 at position 40. Casting through 32 bits keeps a negative position negative.
        int code = static_cast<int>(static_cast<std::uint32_t>(m.first));
        int position = static_cast<int>(static_cast<std::uint32_t>(m.first >> 32));
        Window* bar = FromHandle(static_cast<WindowHandle>(m.second));
        if (m.id == msg::VScroll)
            OnVScroll(code, position, bar);
        else
            OnHScroll(code, position, bar);
        return 0;
    }
    case msg::DrawItem:
        if (auto* info = reinterpret_cast<DrawItemInfo*>(m.second))
            OnDrawItem(*info);
        return 1;
    case msg::MeasureItem:
        if (auto* info = reinterpret_cast<MeasureItemInfo*>(m.second))
            OnMeasureItem(*info);
        return 1;
    case msg::ControlColor: {
        auto* info = reinterpret_cast<ControlColorInfo*>(m.second);
        return info && OnControlColor(*info) ? 1 : 0;
    }
    default:
        break;
    }
    // Ids from ProgramMessage upwards belong to the program; a lower id without a case above goes
    // to DefaultHandling.
    if (m.id >= msg::ProgramMessage)
        return OnProgramMessage(m.id, m.first, m.second);
    return DefaultHandling(m);
}

std::int64_t Window::DefaultHandling(const Message&) { return 0; }

bool Window::OnEraseBackground(Surface& surface)
{
    // Without a background colour nothing is filled, and the old pixels stay until OnPaint covers
    // them.
    if (!background_)
        return false;
    // Fills the whole client area by its coordinates, but during a paint the surface's clip
    // confines it to the area being painted.
    surface.Fill(ClientRect(), *background_);
    return true;
}

void Window::OnPaint(Surface&, const Rect&) { }
void Window::OnMouseDown(MouseButton, Point, std::uint32_t) { }
void Window::OnMouseUp(MouseButton, Point, std::uint32_t) { }
void Window::OnMouseDoubleClick(MouseButton, Point, std::uint32_t) { }
void Window::OnMouseMove(Point, std::uint32_t, std::uint32_t) { }
void Window::OnMouseWheel(Point, int, std::uint32_t) { }
void Window::OnKeyDown(Key, std::uint32_t) { }
void Window::OnKeyUp(Key, std::uint32_t) { }
void Window::OnChar(char32_t, std::uint32_t) { }
void Window::OnTimer(std::uint32_t) { }
bool Window::OnCommand(int, int, Window*) { return false; }

void Window::OnSystemCommand(SystemCommandKind kind)
{
    // Goes through the close message, so a class that overrides OnClose decides here too. Other
    // kinds do nothing.
    if (kind == SystemCommandKind::Close)
        Send(msg::Close);
}

// Closing destroys the window unless a derived class overrides this, for instance to ask first.
void Window::OnClose() { Destroy(); }
void Window::OnActivate(bool, Window*) { }
void Window::OnApplicationActivate(bool) { }

MouseActivation Window::OnMouseActivate(Window* topLevel)
{
    // The question climbs from parent to parent until a window answers for itself; at the top the
    // default is to activate.
    if (Window* parent = Parent())
        return static_cast<MouseActivation>(parent->Send(
            msg::MouseActivate, 0, static_cast<std::int64_t>(topLevel ? topLevel->Handle() : 0)));
    return MouseActivation::Activate;
}

HitArea Window::OnHitTest(Point) { return HitArea::Client; }
void Window::OnFocusGained(Window*) { }
void Window::OnFocusLost(Window*) { }
void Window::OnCaptureLost() { }
void Window::OnMove() { }
void Window::OnSize(Size) { }
void Window::OnShow(bool) { }
void Window::OnEnable(bool) { }
void Window::OnVScroll(int, int, Window*) { }
void Window::OnHScroll(int, int, Window*) { }

void Window::OnDrawItem(DrawItemInfo& info)
{
    // Passes the request back to the control it is about, so a control can draw itself without
    // help from its parent. The test against this window stops it from reflecting to itself.
    if (info.control && info.control != this)
        info.control->OnReflectedDrawItem(info);
}
void Window::OnMeasureItem(MeasureItemInfo& info)
{
    if (info.control && info.control != this)
        info.control->OnReflectedMeasureItem(info);
}
bool Window::OnControlColor(ControlColorInfo& info)
{
    // False means that no colours were chosen, which is also the answer when no control is named.
    return info.control && info.control != this && info.control->OnReflectedControlColor(info);
}
void Window::OnReflectedDrawItem(DrawItemInfo&) { }
void Window::OnReflectedMeasureItem(MeasureItemInfo&) { }
bool Window::OnReflectedControlColor(ControlColorInfo&) { return false; }

std::int64_t Window::OnProgramMessage(std::uint32_t, std::uint64_t, std::int64_t) { return 0; }

}  // namespace platform
