/*
 * Creates windows and changes their place, size, visibility and enabled state in the window tree.
 * A window without a node does not exist on the desktop, and the queries then give null, false or
 * an empty rectangle. Children draw in the store of their top-level, so a change to a child
 * invalidates parent areas, while a change to a top-level dirties the desktop and may need a new
 * store. State is changed before the message about it is sent. Because a handler may destroy the
 * window, Create, Move and Show keep the handle in a local and look it up again before going on.
 */
#include "platform/window/window.h"

#include <algorithm>

#include "platform/window/backend.h"
#include "platform/window/window_system.h"

namespace platform {

// Null gives null, which TopLevel relies on for a window without a node.
WindowNode* WindowSystem::TopNode(WindowNode* node)
{
    while (node && node->parent)
        node = node->parent;
    return node;
}

Window::Window() = default;

// Fails off the desktop thread, for a window that already has a node, and for a child whose parent
// has none. It also returns false when the msg::Create handler answers 0, or when the window is
// gone by the time creation or the first Show ends.
bool Window::Create(
    Window* parent, const Rect& rect, std::uint32_t styleBits, int controlId, std::string_view text)
{
    WindowSystem* ws = WindowSystem::Get();
    if (!ws || !WindowSystem::OnDesktopThread() || node_)
        return false;
    bool child = (styleBits & style::Child) != 0;
    if (child && (!parent || !parent->node_))
        return false;
    // A window that is not a child can do without its owner, so a parent that was not created is
    // dropped instead of failing the call.
    if (!child && parent && !parent->node_)
        parent = nullptr;

    auto* node = new WindowNode;
    node->window = this;
    node->rect = rect;
    node->enabled = (styleBits & style::Disabled) == 0;
    handle_ = WindowSystem::NewHandle(*this);
    node_ = node;
    // Visible stays out of the style until Show sets it together with node->visible; the two would
    // disagree while the Create handler runs.
    style_ = (styleBits | ClassStyle()) & ~style::Visible;
    controlId_ = controlId;
    text_ = std::string(text);
    modalEnded_ = false;
    finalDestroyPending_ = false;
    if (child) {
        node->parent = parent->node_;
        // The back of the list is the top of the z-order, so a new window starts above its
        // siblings.
        node->parent->children.push_back(node);
    } else {
        node->owner = parent ? parent->Handle() : 0;
        node->store = std::make_shared<BackingStore>();
        // At least one pixel each way: a rectangle 0 wide and 20 high gets a 1x20 bitmap.
        node->store->bitmap.Allocate(std::max(rect.Width(), 1), std::max(rect.Height(), 1), 32);
        ws->topLevels.push_back(node);
    }

    // The copy outlives a destroy inside the handler. Its generation also tells this creation from
    // a later one of the same object, which comparing with handle_ could not.
    WindowHandle self = handle_;
    bool ok = Send(msg::Create) != 0;
    if (!ok || WindowSystem::Lookup(self) != this) {
        // A refused window is destroyed here only if the handler has not done so itself.
        if (WindowSystem::Lookup(self) == this)
            WindowSystem::DestroyWindow(*this, true);
        return false;
    }
    if (styleBits & style::Visible)
        Show(true);
    return WindowSystem::Lookup(self) == this;
}

Window* Window::Parent() const { return node_ && node_->parent ? node_->parent->window : nullptr; }
// The owner is kept as a handle, so one that no longer exists reads as null, not as a dangling
// pointer.
Window* Window::Owner() const { return node_ ? WindowSystem::Lookup(node_->owner) : nullptr; }
Window* Window::TopLevel()
{
    WindowNode* top = WindowSystem::TopNode(node_);
    return top ? top->window : nullptr;
}
bool Window::IsChild() const { return node_ && node_->parent; }
// The walk starts at the parent: a window is not its own descendant, and owners do not count.
bool Window::IsDescendantOf(const Window* ancestor) const
{
    if (!node_ || !ancestor)
        return false;
    for (WindowNode* n = node_->parent; n; n = n->parent)
        if (n->window == ancestor)
            return true;
    return false;
}

Window* Window::FirstChild() const
{
    return node_ && !node_->children.empty() ? node_->children.front()->window : nullptr;
}

// Goes one step up the z-order; starting at FirstChild, the bottom one, it visits all the
// siblings. Top-levels follow one another in the topLevels list.
Window* Window::NextSibling() const
{
    if (!node_)
        return nullptr;
    const auto& list = node_->parent ? node_->parent->children : WindowSystem::Get()->topLevels;
    auto it = std::find(list.begin(), list.end(), node_);
    if (it == list.end() || ++it == list.end())
        return nullptr;
    return (*it)->window;
}

// Looks at direct children only. If several share an id, the lowest in the z-order is found.
Window* Window::ChildWithId(int controlId) const
{
    if (!node_)
        return nullptr;
    for (WindowNode* child : node_->children)
        if (child->window->controlId_ == controlId)
            return child->window;
    return nullptr;
}

// Top-levels go through ActivateNode, since coming to the top also concerns activation. A child
// only moves to the end of its parent's list and is redrawn, as siblings may have covered parts of
// it.
void Window::BringToTop()
{
    if (!node_)
        return;
    if (!node_->parent) {
        WindowSystem::ActivateNode(node_);
        return;
    }
    auto& siblings = node_->parent->children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), node_));
    siblings.push_back(node_);
    Invalidate();
}

void Window::SetText(std::string_view text)
{
    text_ = std::string(text);
    if (WindowSystem* ws = WindowSystem::Get(); ws && node_ && ws->titled == handle_)
        ws->backend->SetTitle(text_);
}

void Window::SetIcon(const Bitmap& icon)
{
    icon_ = icon;
    WindowSystem* ws = WindowSystem::Get();
    // An empty icon is stored but not passed on, so the backend keeps the one it has.
    if (ws && node_ && ws->titled == handle_ && !icon_.IsEmpty())
        ws->backend->SetIcon(icon_);
}

Rect Window::RectInParent() const { return node_ ? node_->rect : Rect{}; }

// Adds up the offsets of the ancestors: a child at (5,5) in a parent at (10,20) in a top-level at
// (100,100) lies at (115,125). The result is not clipped to the ancestors.
Rect Window::ScreenRect() const
{
    if (!node_)
        return {};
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
    if (old == rectInParent)
        return;
    bool resized = old.GetSize() != rectInParent.GetSize();
    if (node_->parent) {
        node_->rect = rectInParent;
        if (repaint && node_->visible) {
            // The old place must show what lay behind the child and the new one must show the
            // child, so both are invalidated in the parent.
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
            // The old invalid areas were measured against the old size and the new bitmap has no
            // content yet, so the whole new client area replaces them.
            if (!node_->invalid.IsEmpty())
                node_->invalid = RectList(ClientRect());
        }
        if (node_->visible) {
            // Old and new places are composed again. With the size unchanged and repaint false the
            // store still holds the right picture, so no painting is asked for.
            WindowSystem::DirtyDesktop(oldScreen.Union(rectInParent));
            if (resized || repaint)
                WindowSystem::MarkInvalid(*node_, ClientRect(), true);
        }
    }
    WindowHandle self = handle_;
    Send(msg::Move);
    if (resized && WindowSystem::Lookup(self) == this)
        Send(msg::Size, 0, 0);
}

void Window::Show(bool visible)
{
    if (!node_ || node_->visible == visible)
        return;
    // Set before anything else is called, so a nested Show with the same value returns at the test
    // above.
    node_->visible = visible;
    WindowHandle self = handle_;
    WindowSystem* ws = WindowSystem::Get();
    if (visible) {
        style_ |= style::Visible;
        if (!node_->parent)
            WindowSystem::DirtyDesktop(node_->rect);
        // The first window without owner to show is the program's main window: the
        // desktop titles the program with its text (hidden helper windows made before
        // it do not count).
        if (!node_->parent && !node_->owner && !WindowSystem::Lookup(ws->titled)) {
            ws->titled = handle_;
            if (!text_.empty())
                ws->backend->SetTitle(text_);
            if (!icon_.IsEmpty())
                ws->backend->SetIcon(icon_);
        }
        WindowSystem::MarkInvalid(*node_, ClientRect(), true);
        if (!node_->parent && node_->enabled)
            WindowSystem::ActivateNode(node_);
    } else {
        style_ &= ~style::Visible;
        // A hidden window has nothing to paint, so pending areas of the whole subtree are dropped.
        WindowSystem::ClearInvalidTree(*node_);
        if (Window* c = WindowSystem::Lookup(ws->capture);
            c && (c == this || c->IsDescendantOf(this)))
            ReleaseMouse();
        // Focus inside the hidden subtree moves to the parent, or to no window when a top-level is
        // hidden.
        if (Window* f = WindowSystem::Lookup(ws->focus);
            f && (f == this || f->IsDescendantOf(this)))
            WindowSystem::SetFocusTo(node_->parent ? node_->parent->window : nullptr);
        // node_ is tested again in case the window was destroyed during the calls above.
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

bool Window::IsShownFlag() const { return node_ && node_->visible; }

// Needs the flag of each ancestor too, unlike IsShownFlag: a child shown inside a hidden parent is
// not visible.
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
    if (!enabled && WindowSystem::Get()->capture == handle_)
        ReleaseMouse();
    Send(msg::Enable, enabled ? 1 : 0);
}

bool Window::IsEnabled() const { return node_ && node_->enabled; }

}  // namespace platform
