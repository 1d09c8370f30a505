#pragma once

#include <array>
#include <atomic>
#include <cstddef>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/geometry.h"

namespace platform {

// A few disjoint-ish rectangles: what a window must repaint, what a store has had
// drawn on, what the desktop must put on the screen. Two marks far apart stay two
// areas instead of their bounding box. Rectangles that overlap (or sit side by side
// along a whole edge) become one; when the list is full the two whose union wastes
// the fewest pixels merge. The rectangles never overlap one another.
class RectList {
public:
    static constexpr std::size_t Capacity = 8;

    RectList() = default;
    explicit RectList(const Rect& r) { Add(r); }

    bool IsEmpty() const { return count_ == 0; }
    std::size_t Count() const { return count_; }
    const Rect* begin() const { return rects_.data(); }
    const Rect* end() const { return rects_.data() + count_; }
    const Rect& operator[](std::size_t i) const { return rects_[i]; }
    void Clear() { count_ = 0; }

    Rect Bounds() const
    {
        Rect b;
        for (const Rect& r : *this)
            b = b.Union(r);
        return b;
    }

    void Add(Rect r)
    {
        if (r.IsEmpty())
            return;
        // Most drawing lands inside an area already marked.
        for (const Rect& in : *this)
            if (in.Intersection(r) == r)
                return;
        // Whatever the new rectangle touches joins it, until it touches nothing.
        for (std::size_t i = 0; i < count_;) {
            if (Joins(rects_[i], r)) {
                r = r.Union(rects_[i]);
                Remove(i);
                i = 0;
            } else {
                ++i;
            }
        }
        if (count_ < Capacity) {
            rects_[count_++] = r;
            return;
        }
        // Full: the pair (r among them, as index Capacity) whose union adds the fewest
        // pixels merges, and what comes of it is added again.
        std::size_t bestI = 0, bestJ = 1;
        long long best = -1;
        auto at = [&](std::size_t i) -> const Rect& { return i == Capacity ? r : rects_[i]; };
        for (std::size_t i = 0; i < Capacity; ++i)
            for (std::size_t j = i + 1; j <= Capacity; ++j) {
                long long waste = Area(at(i).Union(at(j))) - Area(at(i)) - Area(at(j));
                if (best < 0 || waste < best) {
                    best = waste;
                    bestI = i;
                    bestJ = j;
                }
            }
        Rect merged = at(bestI).Union(at(bestJ));
        if (bestJ == Capacity) {
            Remove(bestI);
            Add(merged);
        } else {
            Remove(bestJ);  // the higher index first, so that bestI still names its rectangle
            Remove(bestI);
            Add(merged);
            Add(r);
        }
    }

    void Add(const RectList& other)
    {
        for (const Rect& r : other)
            Add(r);
    }

    // The list moved by d, or narrowed to clip.
    RectList Offset(Point d) const
    {
        RectList out = *this;
        for (std::size_t i = 0; i < count_; ++i)
            out.rects_[i] = rects_[i].Offset(d);
        return out;
    }
    RectList Intersection(const Rect& clip) const
    {
        RectList out;
        for (const Rect& r : *this)
            out.Add(r.Intersection(clip));
        return out;
    }

private:
    static long long Area(const Rect& r)
    {
        return r.IsEmpty() ? 0 : static_cast<long long>(r.Width()) * r.Height();
    }
    static bool Joins(const Rect& a, const Rect& b)
    {
        return a.Intersects(b) || Area(a.Union(b)) == Area(a) + Area(b);
    }

    void Remove(std::size_t i) { rects_[i] = rects_[--count_]; }

    std::array<Rect, Capacity> rects_{};
    std::size_t count_ = 0;
};

// The pixels of one top-level window and the parts of them drawn since the desktop
// last composed them. Surfaces of the window and its children draw here.
struct BackingStore {
    Bitmap bitmap;
    RectList damage;  // store coordinates
    // Set whenever any store is drawn on; the desktop clears it when it composes.
    static inline std::atomic<bool> anyDamage{false};
};

}  // namespace platform
