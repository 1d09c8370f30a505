/*
 * Records what has to be drawn again. Each node keeps its own invalid region, and paintPending
 * counts the nodes whose region is not empty, which tells the message loop whether to look for a
 * window to paint. DirtyDesktop works in desktop coordinates instead and flags damage to be
 * presented.
 */
#include "platform/window/window.h"

#include "platform/window/window_system.h"

namespace platform {

void WindowSystem::DirtyDesktop(const Rect& desktopRect)
{
    if (Get())
        Get()->desktopDirty.Add(desktopRect);
    BackingStore::anyDamage.store(true, std::memory_order_relaxed);
}

void WindowSystem::MarkInvalid(WindowNode& node, const Rect& clientRect, bool erase)
{
    // Only windows on show wait for paint: showing one invalidates it whole anyway.
    for (const WindowNode* n = &node; n; n = n->parent)
        if (!n->visible || n->destroying)
            return;
    Rect r = clientRect.Intersection(Rect{0, 0, node.rect.Width(), node.rect.Height()});
    if (r.IsEmpty())
        return;
    // Counted only when the region goes from empty to filled. A second rectangle must not count
    // the node twice, as ClearInvalid takes off just one.
    if (node.invalid.IsEmpty())
        ++Get()->paintPending;
    node.invalid.Add(r);
    node.erase = node.erase || erase;
    // Children are drawn over their parent, so what the parent repaints they repaint too.
    for (WindowNode* child : node.children) {
        // For r = (0, 0, 50, 50) and a child at (40, 30, 100, 80), the overlap (40, 30, 50, 50)
        // becomes (0, 0, 10, 20) in the child.
        Rect inChild =
            r.Intersection(child->rect).Offset(Point{-child->rect.left, -child->rect.top});
        if (!inChild.IsEmpty())
            MarkInvalid(*child, inChild, erase);
    }
}

void WindowSystem::ClearInvalid(WindowNode& node)
{
    // An empty region was never counted, so clearing twice does no harm to the count.
    if (!node.invalid.IsEmpty())
        --Get()->paintPending;
    node.invalid.Clear();
    node.erase = false;
}

void WindowSystem::ClearInvalidTree(WindowNode& node)
{
    ClearInvalid(node);
    for (WindowNode* child : node.children)
        ClearInvalidTree(*child);
}

void Window::Invalidate(bool erase) { Invalidate(ClientRect(), erase); }

void Window::Invalidate(const Rect& rect, bool erase)
{
    if (node_)
        WindowSystem::MarkInvalid(*node_, rect, erase);
}

void Window::Validate()
{
    if (node_)
        WindowSystem::ClearInvalid(*node_);
}

bool Window::NeedsPaint() const { return node_ && !node_->invalid.IsEmpty(); }

}  // namespace platform
