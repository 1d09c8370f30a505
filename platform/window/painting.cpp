#include "platform/window/window.h"

#include <algorithm>

#include "platform/window/window_system.h"

namespace platform {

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
    Rect clip = Rect::FromSize(offset, node.rect.GetSize());
    for (const WindowNode* n = &node; n->parent; n = n->parent) {
        offset = offset - n->rect.TopLeft();
        clip = clip.Intersection(Rect::FromSize(offset, n->parent->rect.GetSize()));
    }
    return clip;
}

void WindowSystem::ExcludeSiblingsAbove(Surface& s, const WindowNode& node)
{
    const Point origin = StoreOffset(node);
    for (const WindowNode* n = &node; n->parent; n = n->parent) {
        const std::vector<WindowNode*>& siblings = n->parent->children;
        const Point parentOffset = StoreOffset(*n->parent);
        for (auto it = std::find(siblings.begin(), siblings.end(), n) + 1; it < siblings.end();
             ++it)
            if ((*it)->visible)
                s.ExcludeClip((*it)->rect.Offset(parentOffset - origin));
    }
}

namespace {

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

}  // namespace

WindowNode* WindowSystem::NextToPaint()
{
    if (Get()->paintPending == 0)
        return nullptr;
    for (WindowNode* top : Get()->topLevels)
        if (WindowNode* found = FirstInvalid(top))
            return found;
    return nullptr;
}

Surface WindowSystem::SurfaceFor(Window& window, const Rect* limit)
{
    WindowNode* node = window.node_;
    if (!node)
        return Surface();
    WindowNode* top = TopNode(node);
    if (!top->store || top->store->bitmap.IsEmpty())
        return Surface();
    Point offset = StoreOffset(*node);
    Rect clip = (window.style_ & style::ParentClipping) && node->parent ? StoreClip(*node->parent)
                                                                        : StoreClip(*node);
    bool shown = window.IsVisible();
    if (!shown)
        clip = Rect{};
    if (limit)
        clip = clip.Intersection(limit->Offset(offset));
    Surface s(top->store->bitmap, offset, clip);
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
        // A sibling above keeps its pixels: they are drawn already or it paints them
        // itself. The children paint after the window, over it.
        ExcludeSiblingsAbove(s, *node);
        if (erase)
            window.Send(msg::EraseBackground, 0, reinterpret_cast<std::int64_t>(&s));
        if (Lookup(self) != &window)
            return;
        window.OnPaint(s, area);
        if (Lookup(self) != &window)
            return;
    }
}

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
        Window* sibling = child->NextSibling();
        WindowHandle next = sibling ? sibling->Handle() : 0;
        PaintTreeNow(child->Handle());
        child = Window::FromHandle(next);
        if (!Window::FromHandle(handle))
            break;
    }
}

}  // namespace

void Window::UpdateNow()
{
    if (node_ && IsVisible())
        PaintTreeNow(handle_);
}

Surface Window::GetSurface()
{
    Surface s = WindowSystem::SurfaceFor(*this, nullptr);
    if (s.IsNull() || !node_)
        return s;
    // What is drawn now is not painted over again afterwards, so its children keep
    // their pixels as well.
    for (const WindowNode* child : node_->children)
        if (child->visible)
            s.ExcludeClip(child->rect);
    WindowSystem::ExcludeSiblingsAbove(s, *node_);
    return s;
}

}  // namespace platform
