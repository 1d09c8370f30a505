/*
 * Integer points, sizes and rectangles, with the arithmetic that drawing and clipping build on.
 * Every function returns a new value and changes none of its operands. Emptiness is judged by
 * comparing edges, so a reversed rectangle counts as empty too, and Intersection turns each empty
 * result into the same zero rectangle, which keeps == meaningful.
 */
#pragma once

#include <algorithm>

namespace platform {

struct Point {
    int x = 0;
    int y = 0;

    friend constexpr bool operator==(Point, Point) = default;
    friend constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
};

struct Size {
    int width = 0;
    int height = 0;

    friend constexpr bool operator==(Size, Size) = default;
};

// Left, top, right, bottom; right and bottom are exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // A negative width or height is not corrected; it gives a rectangle that IsEmpty.
    static constexpr Rect FromSize(Point topLeft, Size size)
    {
        return {topLeft.x, topLeft.y, topLeft.x + size.width, topLeft.y + size.height};
    }

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr Size GetSize() const { return {Width(), Height()}; }
    constexpr Point TopLeft() const { return {left, top}; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(Point p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // Sharing an edge is not enough: {0, 0, 10, 10} and {10, 0, 20, 10} meet at x = 10, where left
    // equals right, so nothing is left.
    constexpr bool Intersects(const Rect& o) const { return !Intersection(o).IsEmpty(); }
    constexpr Rect Intersection(const Rect& o) const
    {
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
        return r.IsEmpty() ? Rect{} : r;
    }
    // The smallest rectangle holding both; an empty side does not count.
    constexpr Rect Union(const Rect& o) const
    {
        // Without these two tests a zero rectangle would drag the result to the origin.
        if (IsEmpty())
            return o;
        if (o.IsEmpty())
            return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
    }
    constexpr Rect Offset(Point d) const
    {
        return {left + d.x, top + d.y, right + d.x, bottom + d.y};
    }
    constexpr Rect Offset(int dx, int dy) const { return Offset(Point{dx, dy}); }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace platform
