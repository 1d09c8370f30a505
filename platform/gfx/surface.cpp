/*
 * Draws fills, copies, stretches, blends and coverage masks into a Bitmap, in coordinates shifted
 * by origin_ and limited by clip_. A call that draws an area is checked, run once per piece when
 * the clip is not a plain rectangle, cut to the clip, carried out row by row, and reported to
 * Touch, which records damage in the attached store. The row loops are templates, picked once per
 * call for the pixel sizes at hand. Between calls clipPieces_ is either empty, with clip_ the
 * exact clip, or holds two or more disjoint rectangles with clip_ as their bounding box.
 */
#include "platform/gfx/surface.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gfx/backing_store.h"

namespace platform {

namespace {

// x / 255 rounded to nearest, exact for 0 <= x <= 255 * 255.
inline unsigned Div255(unsigned x)
{
    // Adding 128 rounds to nearest, and adding the high byte makes up for shifting by 256 instead
    // of dividing by 255. 12800 becomes 12928, plus 50 is 12978, which shifts down to 50; 12800 /
    // 255 is 50.2.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Op is a template argument, so the choice is made at compile time and the row loops carry no test
// for it.
template <RasterOp Op> inline std::uint8_t Combine(std::uint8_t d, std::uint8_t s)
{
    if constexpr (Op == RasterOp::Copy)
        return s;
    if constexpr (Op == RasterOp::And)
        return static_cast<std::uint8_t>(d & s);
    return static_cast<std::uint8_t>(d | s);
}

// One row of a one-to-one copy: n pixels from s to d.
template <int SrcBytes, int DstBytes, RasterOp Op>
void CopyRow(std::uint8_t* d, const std::uint8_t* s, int n)
{
    // memcpy needs rows that do not overlap. This is one reason why surfaces sharing a bitmap copy
    // their source out first.
    if constexpr (SrcBytes == DstBytes && Op == RasterOp::Copy) {
        std::memcpy(d, s, static_cast<std::size_t>(n) * SrcBytes);
    } else {
        for (int i = 0; i < n; ++i, d += DstBytes, s += SrcBytes) {
            d[0] = Combine<Op>(d[0], s[0]);
            d[1] = Combine<Op>(d[1], s[1]);
            d[2] = Combine<Op>(d[2], s[2]);
            // A 24-bit source has no alpha: a plain copy makes the pixel opaque, while And and Or
            // leave the destination's fourth byte as it was.
            if constexpr (DstBytes == 4) {
                if constexpr (SrcBytes == 4)
                    d[3] = Combine<Op>(d[3], s[3]);
                else if constexpr (Op == RasterOp::Copy)
                    d[3] = 255;
            }
        }
    }
}

using RowCopier = void (*)(std::uint8_t*, const std::uint8_t*, int);

template <RasterOp Op> RowCopier PickCopier(int srcBytes, int dstBytes)
{
    // Any size other than 3 is treated as 4 bytes, so callers must pass pictures of 24 or 32 bits.
    if (srcBytes == 3)
        return dstBytes == 3 ? &CopyRow<3, 3, Op> : &CopyRow<3, 4, Op>;
    return dstBytes == 3 ? &CopyRow<4, 3, Op> : &CopyRow<4, 4, Op>;
}

RowCopier PickCopier(RasterOp op, int srcBytes, int dstBytes)
{
    switch (op) {
    case RasterOp::And:
        return PickCopier<RasterOp::And>(srcBytes, dstBytes);
    case RasterOp::Or:
        return PickCopier<RasterOp::Or>(srcBytes, dstBytes);
    case RasterOp::Copy:
        break;
    }
    return PickCopier<RasterOp::Copy>(srcBytes, dstBytes);
}

// Where, along one axis, destination pixel i of n lands in a source span of m.
inline int StretchIndex(int i, int n, int m)
{
    // The product is taken in 64 bits because two large spans could overflow an int, and the
    // division rounds down. Four pixels from two give 0, 0, 1, 1; three from six give 0, 2, 4.
    return static_cast<int>((static_cast<long long>(i) * m) / n);
}

bool SizesOk(const Rect& r) { return r.right > r.left && r.bottom > r.top; }

// A copy of part of a bitmap, for sources that overlap the destination.
Bitmap CopyRegion(const Bitmap& from, const Rect& region)
{
    Bitmap out;
    // The copy begins at the first pixel of the region that exists, and the caller has to shift
    // its source point to match. Nothing left, or no memory, gives an empty bitmap.
    Rect r = region.Intersection(Rect{0, 0, from.Width(), from.Height()});
    if (r.IsEmpty() || !out.Allocate(r.Width(), r.Height(), from.BitsPerPixel()))
        return out;
    int bpp = from.Info().BytesPerPixel();
    // Row by row, since from may be bottom-up while out is top-down, and their strides may differ.
    for (int y = 0; y < r.Height(); ++y)
        std::memcpy(out.Row(y), from.Row(r.top + y) + r.left * bpp,
            static_cast<std::size_t>(r.Width()) * bpp);
    return out;
}

// Four bytes at once, two in each half of a 32-bit word: each byte times f / 255,
// rounded exactly as Div255 does (the 16-bit lanes cannot overflow).
inline std::uint32_t ScaleBytes(std::uint32_t v, unsigned f)
{
    // Bytes 0 and 2 sit in 16-bit lanes with room for the product: 255 * 255 + 128 is 65153, and
    // adding its own high byte stays below 65536. The inner mask keeps bits of the upper lane from
    // being added to the lower one.
    std::uint32_t rb = (v & 0x00FF00FFu) * f + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((v >> 8) & 0x00FF00FFu) * f + 0x00800080u;
    // Bytes 1 and 3 end up in the high half of their lanes, which is their place in the word, so
    // they need no shift back.
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// (s * a + d * (255 - a)) / 255 for each byte.
inline std::uint32_t MixBytes(std::uint32_t s, std::uint32_t d, unsigned a)
{
    unsigned keep = 255 - a;
    // The weights a and keep add up to 255, so a lane holds at most 255 * 255 before rounding.
    // With a = 64, 200 over 100 gives 12800 + 19100 = 31900, which rounds to 125.
    std::uint32_t rb = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * keep + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((s >> 8) & 0x00FF00FFu) * a + ((d >> 8) & 0x00FF00FFu) * keep + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// a + b for each byte, stopping at 255.
inline std::uint32_t AddBytesSaturated(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t rb = (a & 0x00FF00FFu) + (b & 0x00FF00FFu);
    std::uint32_t ag = ((a >> 8) & 0x00FF00FFu) + ((b >> 8) & 0x00FF00FFu);
    // A lane sum above 255 sets bit 8, and that bit times 0xFF becomes eight ones that fill the
    // byte. 200 + 100 is 300, or 0x12C, and ends as 255.
    rb = (rb | (((rb >> 8) & 0x00010001u) * 0xFF)) & 0x00FF00FFu;
    ag = (ag | (((ag >> 8) & 0x00010001u) * 0xFF)) & 0x00FF00FFu;
    return rb | (ag << 8);
}

// One row of a blend: n destination pixels from the source columns given.
template <AlphaMode Mode, int SrcBytes, int DstBytes>
void BlendRow(std::uint8_t* p, const std::uint8_t* srow, const int* columns, int n, unsigned a)
{
    if constexpr (SrcBytes == 4 && DstBytes == 4) {
        // The common case, a whole pixel at a time; the same results as below.
        for (int i = 0; i < n; ++i, p += 4) {
            std::uint32_t s, d;
            // memcpy reads the pixel as one word without requiring alignment.
            std::memcpy(&s, srow + columns[i] * 4, 4);
            std::memcpy(&d, p, 4);
            if constexpr (Mode == AlphaMode::Constant) {
                d = MixBytes(s, d, a);
            } else {
                std::uint32_t scaled = a == 255 ? s : ScaleBytes(s, a);
                // Alpha is the fourth byte in memory, which is the top of the word on a
                // little-endian machine.
                unsigned sa = scaled >> 24;
                // In a premultiplied picture alpha 0 means that the colours are 0 too, so the
                // pixel would change nothing.
                if (sa == 0 && a == 255)
                    continue;
                // With colours no larger than their alpha the sum stays within 255, being at most
                // sa plus 255 - sa. Saturation is for a source whose colours exceed its alpha,
                // where a byte would otherwise wrap round.
                d = AddBytesSaturated(scaled, ScaleBytes(d, 255 - sa));
            }
            std::memcpy(p, &d, 4);
        }
        return;
    }
    for (int i = 0; i < n; ++i, p += DstBytes) {
        const std::uint8_t* s = srow + columns[i] * SrcBytes;
        if constexpr (Mode == AlphaMode::Constant) {
            unsigned keep = 255 - a;
            p[0] = static_cast<std::uint8_t>(Div255(s[0] * a + p[0] * keep));
            p[1] = static_cast<std::uint8_t>(Div255(s[1] * a + p[1] * keep));
            p[2] = static_cast<std::uint8_t>(Div255(s[2] * a + p[2] * keep));
            if constexpr (DstBytes == 4) {
                // A 24-bit source counts as opaque, so the destination's alpha moves towards 255
                // by the share a.
                unsigned sa = SrcBytes == 4 ? s[3] : 255;
                p[3] = static_cast<std::uint8_t>(Div255(sa * a + p[3] * keep));
            }
        } else {
            // The source is premultiplied: scale it by a, then keep what it leaves uncovered.
            unsigned sa = Div255(s[3] * a);
            if (sa == 0 && a == 255)
                continue;
            unsigned keep = 255 - sa;
            for (int c = 0; c < 3; ++c) {
                unsigned v = Div255(s[c] * a) + Div255(p[c] * keep);
                p[c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
            }
            if constexpr (DstBytes == 4) {
                unsigned v = sa + Div255(p[3] * keep);
                p[3] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
            }
        }
    }
}

using BlendRowFn = void (*)(std::uint8_t*, const std::uint8_t*, const int*, int, unsigned);

BlendRowFn PickBlender(AlphaMode mode, int srcBytes, int dstBytes)
{
    // Per-pixel blending reads a fourth source byte, so srcBytes is not consulted; Blend turns
    // away sources that are not 32-bit before it gets here.
    if (mode == AlphaMode::PerPixel)
        return dstBytes == 4 ? &BlendRow<AlphaMode::PerPixel, 4, 4>
                             : &BlendRow<AlphaMode::PerPixel, 4, 3>;
    if (srcBytes == 3)
        return dstBytes == 4 ? &BlendRow<AlphaMode::Constant, 3, 4>
                             : &BlendRow<AlphaMode::Constant, 3, 3>;
    return dstBytes == 4 ? &BlendRow<AlphaMode::Constant, 4, 4>
                         : &BlendRow<AlphaMode::Constant, 4, 3>;
}

// A shrink averages: each destination pixel takes the mean of the source area under
// it, every source pixel weighted by how much of it lies under. Along one axis, the
// source pixels under destination pixel i and their shares in 256ths.
struct Tap {
    int index;   // source pixel
    int weight;  // the shares of one destination pixel add up to 256
};
struct AxisTaps {
    std::vector<int>
        start;  // destination pixel k's taps are taps[start[k]] .. taps[start[k + 1] - 1]
    std::vector<Tap> taps;
};

// Taps of the count destination pixels from first on, of a span of n destination
// pixels drawn from m source pixels starting at source pixel from; only source
// pixels inside [0, limit) count. Where the axis does not shrink (n >= m) each
// destination pixel takes its nearest source pixel, as a stretch does.
void BuildTaps(AxisTaps& out, int first, int count, int n, int from, int m, int limit)
{
    // One entry more than there are pixels, so that the last pixel also finds its end in start[k +
    // 1]. A pixel without taps has start[k] == start[k + 1].
    out.start.resize(static_cast<std::size_t>(count) + 1);
    out.taps.clear();
    for (int k = 0; k < count; ++k) {
        out.start[k] = static_cast<int>(out.taps.size());
        long long i = first + k;
        if (n >= m) {
            int sx = from + StretchIndex(static_cast<int>(i), n, m);
            // A single tap with the full 256 lets the averaging pass the source pixel through
            // unchanged.
            if (sx >= 0 && sx < limit)
                out.taps.push_back({sx, 256});
            continue;
        }
        // In units of 1/n source pixel: the destination pixel covers [i*m, (i+1)*m) and
        // source pixel j covers [j*n, (j+1)*n).
        long long lo = i * m, hi = (i + 1) * m;
        // For n = 2 and m = 3, pixel 0 covers [0, 3): source pixel 0 lies under it with 2 units
        // and source pixel 1 with 1. In 256ths, rounded down, these are 170 and 85; the missing 1
        // goes to the wider, giving 171 and 85.
        std::size_t begin = out.taps.size();
        long long total = 0, widest = 0;
        std::size_t widestAt = begin;
        // Only the source pixels that exist: a source rectangle far larger than the
        // picture costs no more than the picture.
        long long jBegin = std::max(lo / n, -static_cast<long long>(from));
        // The end is exclusive and rounded up, so that a source pixel covered only in part is
        // still visited.
        long long jEnd = std::min((hi + n - 1) / n, static_cast<long long>(limit) - from);
        for (long long j = jBegin; j < jEnd; ++j) {
            long long sx = from + j;
            long long overlap = std::min((j + 1) * n, hi) - std::max(j * n, lo);
            if (overlap <= 0)
                continue;
            if (overlap > widest)
                widest = overlap, widestAt = out.taps.size();
            // Until the total is known, weight holds the raw overlap. It is at most n, so it fits
            // an int.
            out.taps.push_back({static_cast<int>(sx), static_cast<int>(overlap)});
            total += overlap;
        }
        // No source pixel lies under this one: its range stays empty for the caller to skip, and
        // the division below never sees zero.
        if (total == 0)
            continue;
        // Shares in 256ths, rounded down; what rounding lost goes to the widest tap so
        // that a plain colour stays exactly itself.
        int sum = 0;
        // total counts only source pixels that exist, so at the picture's edge those few share the
        // full 256 and the result does not darken.
        for (std::size_t t = begin; t < out.taps.size(); ++t) {
            out.taps[t].weight = static_cast<int>(out.taps[t].weight * 256LL / total);
            sum += out.taps[t].weight;
        }
        out.taps[widestAt].weight += 256 - sum;
    }
    out.start[count] = static_cast<int>(out.taps.size());
}

// One averaged row: the source rows under it weighted into sums (lo is the first
// source column needed, spanBytes the bytes from there to the last), then the
// columns under each of the count destination pixels from first on.
template <int Bpp>
void AverageRow(const PictureRef& src, const Tap* rows, int rowCount, const AxisTaps& xs, int first,
    int count, int lo, std::uint32_t* sums, std::size_t spanBytes, std::uint8_t* out)
{
    // Rows are summed first, once for the whole span, so the column pass below works on a single
    // row however many source rows lie under it.
    std::fill(sums, sums + spanBytes, 0u);
    for (int t = 0; t < rowCount; ++t) {
        const std::uint8_t* s = src.Row(rows[t].index) + static_cast<std::ptrdiff_t>(lo) * Bpp;
        auto w = static_cast<std::uint32_t>(rows[t].weight);
        for (std::size_t b = 0; b < spanBytes; ++b)
            sums[b] += s[b] * w;
    }
    // A sum is at most 255 * 256 down a column and 255 * 256 * 256 across: no overflow,
    // and 65536ths round to bytes.
    for (int k = 0; k < count; ++k, out += Bpp) {
        std::uint32_t v[Bpp] = {};
        for (int t = xs.start[first + k]; t < xs.start[first + k + 1]; ++t) {
            const std::uint32_t* a = sums + static_cast<std::size_t>(xs.taps[t].index - lo) * Bpp;
            auto w = static_cast<std::uint32_t>(xs.taps[t].weight);
            for (int c = 0; c < Bpp; ++c)
                v[c] += a[c] * w;
        }
        // Row weights and column weights each add up to 256, so together they scale by 65536.
        // Equal shares of 10 and 20 give 15 * 65536, and the shift returns 15; adding 32768 rounds
        // to nearest.
        for (int c = 0; c < Bpp; ++c)
            out[c] = static_cast<std::uint8_t>((v[c] + 32768) >> 16);
    }
}

}  // namespace

// The bitmap is kept by address, so it must outlive the surface.
Surface::Surface(Bitmap& target)
    : target_(&target)
    , clip_{0, 0, target.Width(), target.Height()}
{
}

// clip is given in target coordinates and is not shifted by origin. Cutting it to the bitmap is
// what lets the drawing loops address rows without bounds checks.
Surface::Surface(Bitmap& target, Point origin, const Rect& clip)
    : target_(&target)
    , origin_(origin)
    , clip_(clip.Intersection(Rect{0, 0, target.Width(), target.Height()}))
{
}

Surface::Surface(Surface&& other) noexcept { *this = std::move(other); }

Surface& Surface::operator=(Surface&& other) noexcept
{
    if (this == &other)
        return *this;
    // other is left without a target and with an empty clip, so drawing on it returns early. The
    // store and the persistent state change hands, so the two surfaces do not both write to them.
    target_ = std::exchange(other.target_, nullptr);
    origin_ = other.origin_;
    clip_ = std::exchange(other.clip_, Rect{});
    clipPieces_ = std::move(other.clipPieces_);
    other.clipPieces_.clear();
    drawingPiece_ = false;
    state_ = std::move(other.state_);
    persistent_ = std::exchange(other.persistent_, nullptr);
    store_ = std::move(other.store_);
    return *this;
}

Surface::~Surface() = default;

// The persistent state is read in first; from then on the setters write to both copies. The
// pointer is not owned and must stay valid for as long as this surface can change its state.
void Surface::AttachStore(std::shared_ptr<BackingStore> store, SurfaceState* persistent)
{
    store_ = std::move(store);
    persistent_ = persistent;
    if (persistent_)
        state_ = *persistent_;
}

void Surface::IntersectClip(const Rect& rect)
{
    // rect is in surface coordinates, the clip in target coordinates.
    const Rect r = rect.Offset(origin_);
    clip_ = clip_.Intersection(r);
    if (clipPieces_.empty())
        return;
    Rect bounds;
    std::size_t kept = 0;
    for (const Rect& piece : clipPieces_) {
        const Rect narrowed = piece.Intersection(r);
        if (narrowed.IsEmpty())
            continue;
        // Compacts in place: kept never runs ahead of the piece being read.
        clipPieces_[kept++] = narrowed;
        bounds = bounds.Union(narrowed);
    }
    clipPieces_.resize(kept);
    clip_ = bounds;
    // A single piece equals its bounds, so clip_ alone describes it and drawing needs no pass per
    // piece. With no piece left bounds is empty, and so is the clip.
    if (clipPieces_.size() <= 1)
        clipPieces_.clear();
}

void Surface::ExcludeClip(const Rect& rect)
{
    const Rect cut = rect.Offset(origin_).Intersection(clip_);
    if (cut.IsEmpty())
        return;
    // A plain clip enters the loop below as its own single piece.
    if (clipPieces_.empty())
        clipPieces_.push_back(clip_);
    // Each piece the cut overlaps becomes what is left of it above, below, left and
    // right of the cut.
    std::vector<Rect> left;
    // A piece cut from its inside turns into four, three more than before.
    left.reserve(clipPieces_.size() + 3);
    for (const Rect& p : clipPieces_) {
        const Rect c = p.Intersection(cut);
        if (c.IsEmpty()) {
            left.push_back(p);
            continue;
        }
        // The parts above and below take the full width, those left and right only the height of
        // the cut, so they never overlap. Cutting {2, 3, 5, 6} from {0, 0, 10, 10} leaves {0, 0,
        // 10, 3}, {0, 6, 10, 10}, {0, 3, 2, 6} and {5, 3, 10, 6}.
        const Rect parts[] = {
            Rect{p.left, p.top, p.right, c.top},
            Rect{p.left, c.bottom, p.right, p.bottom},
            Rect{p.left, c.top, c.left, c.bottom},
            Rect{c.right, c.top, p.right, c.bottom},
        };
        for (const Rect& part : parts)
            if (!part.IsEmpty())
                left.push_back(part);
    }
    Rect bounds;
    for (const Rect& p : left)
        bounds = bounds.Union(p);
    // A cut along a whole side also shrinks the bounding box, so it is worked out afresh.
    clip_ = bounds;
    clipPieces_ = std::move(left);
    if (clipPieces_.size() == 1)
        clipPieces_.clear();
    else if (clipPieces_.empty())
        clip_ = Rect{};
}

bool Surface::IsInClip(Point p) const
{
    const Point t = p + origin_;
    if (clipPieces_.empty())
        return clip_.Contains(t);
    // clip_ is only the bounding box here, and a point inside it may lie in a hole between the
    // pieces.
    return std::any_of(clipPieces_.begin(), clipPieces_.end(),
        [&](const Rect& piece) { return piece.Contains(t); });
}

// Runs draw once per piece with clip_ narrowed to that piece. drawingPiece_ tells the nested call
// to draw instead of splitting again, which would recurse without end. draw must not change the
// clip, since the loop is walking clipPieces_. As the pieces are disjoint, a blend or an inversion
// reaches each pixel only once.
template <class Draw> void Surface::ForEachClipPiece(Draw draw)
{
    const Rect bounds = clip_;
    drawingPiece_ = true;
    for (const Rect& piece : clipPieces_) {
        clip_ = piece;
        draw();
    }
    clip_ = bounds;
    drawingPiece_ = false;
}

// Like the other setters, this writes through to the persistent state when there is one, so the
// next surface attached to it starts with the same value.
void Surface::SetInkColor(Color c)
{
    state_.textColor = c;
    if (persistent_)
        persistent_->textColor = c;
}
void Surface::SetBackgroundColor(Color c)
{
    state_.backgroundColor = c;
    if (persistent_)
        persistent_->backgroundColor = c;
}
void Surface::SetBackgroundMode(BackgroundMode mode)
{
    state_.backgroundMode = mode;
    if (persistent_)
        persistent_->backgroundMode = mode;
}
void Surface::SetTextAlignment(TextAlign align)
{
    state_.textAlign = align;
    if (persistent_)
        persistent_->textAlign = align;
}
void Surface::SetFont(std::shared_ptr<const Font> font)
{
    // The persistent copy is made first, because the move below leaves font empty.
    if (persistent_)
        persistent_->font = font;
    state_.font = std::move(font);
}

void Surface::SetState(const SurfaceState& state)
{
    state_ = state;
    if (persistent_)
        *persistent_ = state;
}

void Surface::Touch(const Rect& targetRect)
{
    if (!store_ || targetRect.IsEmpty())
        return;
    // The rectangle is entered as it is, so the target has to be the store's own bitmap for the
    // damage to be in store coordinates.
    store_->damage.Add(targetRect);
    // Relaxed: the flag says only that something changed and orders no pixel or damage writes for
    // another thread.
    BackingStore::anyDamage.store(true, std::memory_order_relaxed);
}

// Writes no pixels; it only enters rect in the store's damage.
void Surface::MarkDrawn(const Rect& rect)
{
    if (target_)
        Touch(ToTarget(rect));
}

void Surface::Fill(const Rect& rect, Color color)
{
    if (!target_)
        return;
    // The whole call is repeated for each piece and the outer one draws nothing itself, so damage
    // is recorded piece by piece as well. The other area methods do the same.
    if (!clipPieces_.empty() && !drawingPiece_)
        return ForEachClipPiece([&] { Fill(rect, color); });
    Rect r = ToTarget(rect);
    if (r.IsEmpty())
        return;
    if (target_->BitsPerPixel() == 32) {
        // In little-endian memory this word reads blue, green, red, 255: pure red is 0xffff0000,
        // stored as 00 00 ff ff.
        std::uint32_t v =
            0xff000000u | (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b;
        for (int y = r.top; y < r.bottom; ++y) {
            std::uint8_t* p = target_->Row(y) + r.left * 4;
            for (int x = r.left; x < r.right; ++x, p += 4)
                std::memcpy(p, &v, 4);
        }
    } else {
        for (int y = r.top; y < r.bottom; ++y) {
            std::uint8_t* p = target_->Row(y) + r.left * 3;
            for (int x = r.left; x < r.right; ++x, p += 3) {
                p[0] = color.b;
                p[1] = color.g;
                p[2] = color.r;
            }
        }
    }
    Touch(r);
}

// Inverts every second pixel of the outline, so drawing the same frame a second time restores the
// picture. Alpha is left alone.
void Surface::DrawFocusFrame(const Rect& rect)
{
    if (!target_ || rect.IsEmpty())
        return;
    if (!clipPieces_.empty() && !drawingPiece_)
        return ForEachClipPiece([&] { DrawFocusFrame(rect); });
    auto invert = [this](int x, int y) {
        // The pattern follows surface coordinates, so drawing and erasing under different clips
        // still agree on which pixels belong to it.
        if (((x + y) & 1) != 0)
            return;
        Point t{x + origin_.x, y + origin_.y};
        if (!clip_.Contains(t))
            return;
        std::uint8_t* p = target_->Row(t.y) + t.x * target_->Info().BytesPerPixel();
        p[0] ^= 0xff;
        p[1] ^= 0xff;
        p[2] ^= 0xff;
    };
    for (int x = rect.left; x < rect.right; ++x) {
        invert(x, rect.top);
        // In a frame one pixel high both edges are the same row, and inverting it twice would
        // erase it.
        if (rect.bottom - 1 > rect.top)
            invert(x, rect.bottom - 1);
    }
    // The corners belong to the rows above; starting one pixel in keeps them from being inverted
    // twice.
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
        invert(rect.left, y);
        if (rect.right - 1 > rect.left)
            invert(rect.right - 1, y);
    }
    Touch(ToTarget(rect));
}

void Surface::Copy(const Rect& dest, const PictureRef& src, Point srcTopLeft, RasterOp op)
{
    if (!target_ || src.IsEmpty() || !SizesOk(dest))
        return;
    if (!clipPieces_.empty() && !drawingPiece_)
        return ForEachClipPiece([&] { Copy(dest, src, srcTopLeft, op); });
    // Only the part of dest whose source pixels exist is drawn.
    Rect fromSource = Rect{0, 0, src.info.width, src.info.height}.Offset(
        dest.left - srcTopLeft.x, dest.top - srcTopLeft.y);
    // For dest {10, 10, 20, 20}, a source of 8 by 8 and srcTopLeft (-2, 0), the source lies at
    // {12, 10, 20, 18}, and only that part goes on to be clipped and drawn.
    Rect r = ToTarget(dest.Intersection(fromSource));
    if (r.IsEmpty())
        return;
    RowCopier copy = PickCopier(op, src.info.BytesPerPixel(), target_->Info().BytesPerPixel());
    int sbpp = src.info.BytesPerPixel();
    int dbpp = target_->Info().BytesPerPixel();
    // Source point of target point (x, y): (x, y) - origin - dest.topLeft + srcTopLeft.
    int dx = srcTopLeft.x - dest.left - origin_.x;
    int dy = srcTopLeft.y - dest.top - origin_.y;
    for (int y = r.top; y < r.bottom; ++y)
        copy(target_->Row(y) + r.left * dbpp, src.Row(y + dy) + (r.left + dx) * sbpp, r.Width());
    Touch(r);
}

void Surface::Stretch(const Rect& dest, const PictureRef& src, const Rect& srcRect, RasterOp op)
{
    if (!target_ || src.IsEmpty() || !SizesOk(dest) || !SizesOk(srcRect))
        return;
    if (!clipPieces_.empty() && !drawingPiece_)
        return ForEachClipPiece([&] { Stretch(dest, src, srcRect, op); });
    // Equal sizes map pixel to pixel, so whole rows can be copied instead of single pixels.
    if (dest.Width() == srcRect.Width() && dest.Height() == srcRect.Height()) {
        Copy(dest, src, srcRect.TopLeft(), op);
        return;
    }
    // d stays uncut because positions are measured from its edges: a partly clipped repaint then
    // picks the same source pixels as a full one.
    Rect d = dest.Offset(origin_);
    Rect r = d.Intersection(clip_);
    if (r.IsEmpty())
        return;
    RowCopier copy = PickCopier(op, src.info.BytesPerPixel(), target_->Info().BytesPerPixel());
    int sbpp = src.info.BytesPerPixel();
    int dbpp = target_->Info().BytesPerPixel();
    for (int y = r.top; y < r.bottom; ++y) {
        int sy = srcRect.top + StretchIndex(y - d.top, d.Height(), srcRect.Height());
        // srcRect may reach outside the picture; destination pixels that would come from there
        // stay as they are.
        if (sy < 0 || sy >= src.info.height)
            continue;
        const std::uint8_t* srow = src.Row(sy);
        std::uint8_t* drow = target_->Row(y);
        for (int x = r.left; x < r.right; ++x) {
            int sx = srcRect.left + StretchIndex(x - d.left, d.Width(), srcRect.Width());
            if (sx < 0 || sx >= src.info.width)
                continue;
            copy(drow + x * dbpp, srow + sx * sbpp, 1);
        }
    }
    Touch(r);
}

void Surface::Copy(const Rect& dest, const Surface& src, Point srcTopLeft, RasterOp op)
{
    if (!src.target_)
        return;
    // Only the origin of src matters here; its clip does not limit what is read.
    Point at = srcTopLeft + src.origin_;
    // Bitmaps are compared, not surfaces: two surfaces with different origins on one bitmap count
    // as the same, since a direct copy could read rows it has already overwritten.
    if (src.target_ == target_) {
        // Overlapping source and destination: copy the source out first.
        Bitmap part = CopyRegion(*src.target_, Rect::FromSize(at, dest.GetSize()));
        // CopyRegion cut the region at the bitmap's left and top edges, so part begins at this
        // point. For at = (-3, 5) that is (0, 5), and the copy starts from (-3, 0), where the
        // three missing columns are skipped.
        Point partTopLeft{std::max(at.x, 0), std::max(at.y, 0)};
        Copy(dest, part.Ref(), at - partTopLeft, op);
        return;
    }
    Copy(dest, src.target_->Ref(), at, op);
}

void Surface::Stretch(const Rect& dest, const Surface& src, const Rect& srcRect, RasterOp op)
{
    if (!src.target_)
        return;
    Rect s = srcRect.Offset(src.origin_);
    if (src.target_ == target_) {
        // Copying the whole bitmap keeps the source coordinates valid as they are. Without memory
        // the copy is empty and nothing is drawn.
        Bitmap whole = *src.target_;
        Stretch(dest, whole.Ref(), s, op);
        return;
    }
    Stretch(dest, src.target_->Ref(), s, op);
}

// False means that the arguments cannot be blended; a blend that falls wholly outside the clip or
// the picture still returns true.
bool Surface::Blend(const Rect& dest, const PictureRef& src, const Rect& srcRect,
    std::uint8_t alpha, AlphaMode mode)
{
    if (!target_ || src.IsEmpty() || !SizesOk(dest) || !SizesOk(srcRect))
        return false;
    if (mode == AlphaMode::PerPixel && src.info.bitsPerPixel != 32)
        return false;
    if (!clipPieces_.empty() && !drawingPiece_) {
        // The nested results can be dropped: the checks that return false have already passed.
        ForEachClipPiece([&] { Blend(dest, src, srcRect, alpha, mode); });
        return true;
    }
    Rect d = dest.Offset(origin_);
    Rect r = d.Intersection(clip_);
    if (r.IsEmpty())
        return true;
    // Shrinking along one axis is enough to need averaging, since taking the nearest pixel would
    // leave some source pixels out.
    if (d.Width() < srcRect.Width() || d.Height() < srcRect.Height())
        return BlendShrinking(d, r, src, srcRect, alpha, mode);
    // Source columns of the destination columns, kept between calls so that steady
    // drawing allocates nothing.
    thread_local std::vector<int> columns;
    columns.resize(static_cast<std::size_t>(r.Width()));
    // sx never decreases as x grows, so the columns that exist form one run and the blender needs
    // no range test. With srcRect from -2 to 8, unscaled, and a picture 6 wide, first is 2 and
    // last is 7.
    int first = -1, last = -1;
    for (int x = r.left; x < r.right; ++x) {
        int sx = srcRect.left + StretchIndex(x - d.left, d.Width(), srcRect.Width());
        columns[x - r.left] = sx;
        if (sx >= 0 && sx < src.info.width) {
            if (first < 0)
                first = x - r.left;
            last = x - r.left;
        }
    }
    if (first < 0)
        return true;
    BlendRowFn blend = PickBlender(mode, src.info.BytesPerPixel(), target_->Info().BytesPerPixel());
    int dbpp = target_->Info().BytesPerPixel();
    for (int y = r.top; y < r.bottom; ++y) {
        int sy = srcRect.top + StretchIndex(y - d.top, d.Height(), srcRect.Height());
        if (sy < 0 || sy >= src.info.height)
            continue;
        blend(target_->Row(y) + (r.left + first) * dbpp, src.Row(sy), columns.data() + first,
            last - first + 1, alpha);
    }
    Touch(r);
    return true;
}

// 1. The source area under every destination pixel is averaged into one row of
// source pixels (premultiplied colours average correctly as they are); 2. that row
// is blended with the same arithmetic as an unscaled blend.
bool Surface::BlendShrinking(const Rect& d, const Rect& r, const PictureRef& src,
    const Rect& srcRect, std::uint8_t alpha, AlphaMode mode)
{
    // Kept between calls so that steady drawing allocates nothing.
    thread_local AxisTaps xs, ys;
    thread_local std::vector<std::uint32_t> sums;  // one source row span, weighted down a column
    thread_local std::vector<std::uint8_t> averaged;
    thread_local std::vector<int> identity;
    // Taps are built only for the visible columns and rows but measured from the edges of d, so
    // clipping does not change the averages.
    BuildTaps(
        xs, r.left - d.left, r.Width(), d.Width(), srcRect.left, srcRect.Width(), src.info.width);
    BuildTaps(
        ys, r.top - d.top, r.Height(), d.Height(), srcRect.top, srcRect.Height(), src.info.height);
    // Columns with source pixels under them are one run (the source is one rectangle).
    int first = 0, last = r.Width() - 1;
    while (first <= last && xs.start[first] == xs.start[first + 1])
        ++first;
    while (last >= first && xs.start[last] == xs.start[last + 1])
        --last;
    if (first > last)
        return true;
    int count = last - first + 1;
    int bpp = src.info.BytesPerPixel();
    // Tap indices never decrease, so the first tap of the first column and the last tap of the
    // last column bound the source columns to be summed.
    int lo = xs.taps[xs.start[first]].index;
    int hi = xs.taps[xs.start[last + 1] - 1].index;
    std::size_t spanBytes = static_cast<std::size_t>(hi - lo + 1) * bpp;
    sums.resize(spanBytes);
    averaged.resize(static_cast<std::size_t>(count) * bpp);
    // averaged already holds one pixel per destination column, so the blender's column list is
    // just 0, 1, 2 and so on. The list only grows, and entries made earlier stay right.
    if (identity.size() < static_cast<std::size_t>(count)) {
        std::size_t had = identity.size();
        identity.resize(static_cast<std::size_t>(count));
        for (std::size_t i = had; i < identity.size(); ++i)
            identity[i] = static_cast<int>(i);
    }
    // The averaged row keeps the pixel size of the source, so the ordinary blenders can take it.
    BlendRowFn blend = PickBlender(mode, bpp, target_->Info().BytesPerPixel());
    auto average = bpp == 4 ? &AverageRow<4> : &AverageRow<3>;
    int dbpp = target_->Info().BytesPerPixel();
    for (int row = 0; row < r.Height(); ++row) {
        int t0 = ys.start[row], t1 = ys.start[row + 1];
        // No source row lies under this destination row, so it stays as it is.
        if (t0 == t1)
            continue;
        average(src, ys.taps.data() + t0, t1 - t0, xs, first, count, lo, sums.data(), spanBytes,
            averaged.data());
        std::uint8_t* to = target_->Row(r.top + row) + (r.left + first) * dbpp;
        blend(to, averaged.data(), identity.data(), count, alpha);
    }
    Touch(r);
    return true;
}

bool Surface::Blend(
    const Rect& dest, const Surface& src, const Rect& srcRect, std::uint8_t alpha, AlphaMode mode)
{
    if (!src.target_)
        return false;
    Rect s = srcRect.Offset(src.origin_);
    if (src.target_ == target_) {
        Bitmap whole = *src.target_;
        return Blend(dest, whole.Ref(), s, alpha, mode);
    }
    return Blend(dest, src.target_->Ref(), s, alpha, mode);
}

// coverage holds one byte per pixel, from 0 for untouched to 255 for full colour, with pitch bytes
// between row starts. A 32-bit target keeps its fourth byte.
void Surface::DrawCoverage(
    Point topLeft, const std::uint8_t* coverage, int width, int height, int pitch, Color color)
{
    if (!target_ || !coverage || width <= 0 || height <= 0)
        return;
    if (!clipPieces_.empty() && !drawingPiece_)
        return ForEachClipPiece(
            [&] { DrawCoverage(topLeft, coverage, width, height, pitch, color); });
    Rect d = Rect::FromSize(topLeft, {width, height}).Offset(origin_);
    Rect r = d.Intersection(clip_);
    if (r.IsEmpty())
        return;
    int dbpp = target_->Info().BytesPerPixel();
    const unsigned cb = color.b, cg = color.g, cr = color.r;
    for (int y = r.top; y < r.bottom; ++y) {
        // Starts past the mask rows and columns that the clip has cut off.
        const std::uint8_t* m =
            coverage + static_cast<std::ptrdiff_t>(y - d.top) * pitch + (r.left - d.left);
        std::uint8_t* p = target_->Row(y) + r.left * dbpp;
        for (int x = r.left; x < r.right; ++x, ++m, p += dbpp) {
            unsigned c = *m;
            if (c == 0)
                continue;
            if (c == 255) {
                p[0] = color.b;
                p[1] = color.g;
                p[2] = color.r;
                continue;
            }
            // With coverage 128, 200 over 100 gives 25600 + 12700 = 38300, which rounds to 150.
            p[0] = static_cast<std::uint8_t>(Div255(cb * c + p[0] * (255 - c)));
            p[1] = static_cast<std::uint8_t>(Div255(cg * c + p[1] * (255 - c)));
            p[2] = static_cast<std::uint8_t>(Div255(cr * c + p[2] * (255 - c)));
        }
    }
    Touch(r);
}

// Reads regardless of the clip. A point outside the bitmap, or a surface without a target, gives
// black.
Color Surface::PixelAt(Point p) const
{
    if (!target_)
        return {};
    return target_->PixelAt(p.x + origin_.x, p.y + origin_.y);
}

void Surface::SetPixel(Point p, Color c)
{
    if (!target_)
        return;
    // Bitmap::SetPixel checks only the bitmap's edges, so the clip has to be tested here. One
    // point needs no pass per piece.
    if (!IsInClip(p))
        return;
    Point t = p + origin_;
    target_->SetPixel(t.x, t.y, c);
    Touch(Rect{t.x, t.y, t.x + 1, t.y + 1});
}

// Saves origin, clip and state, but not the target or the store. The surface is held by reference,
// so the guard must end before it does, and nested guards must end in reverse order.
SurfaceStateGuard::SurfaceStateGuard(Surface& surface)
    : surface_(surface)
    , origin_(surface.origin_)
    , clip_(surface.clip_)
    , clipPieces_(surface.clipPieces_)
    , state_(surface.state_)
{
}

SurfaceStateGuard::~SurfaceStateGuard()
{
    surface_.origin_ = origin_;
    surface_.clip_ = clip_;
    surface_.clipPieces_ = std::move(clipPieces_);
    // Going through SetState puts the persistent state back as well.
    surface_.SetState(state_);
}

MemorySurface::MemorySurface(int width, int height, int bitsPerPixel, RowOrder order)
{
    // The result is not passed on: after a failure the surface has no target and drawing on it
    // does nothing.
    Create(width, height, bitsPerPixel, order);
}

bool MemorySurface::Create(int width, int height, int bitsPerPixel, RowOrder order)
{
    auto bitmap = std::make_unique<Bitmap>();
    if (!bitmap->Allocate(width, height, bitsPerPixel, order)) {
        // A failure drops the old picture too, and the surface lets go of it before it is freed.
        static_cast<Surface&>(*this) = Surface();
        bitmap_.reset();
        return false;
    }
    // The surface is pointed at the new bitmap before bitmap_ frees the old one, so target_ never
    // dangles. Moving the unique_ptr leaves the Bitmap at its address. Origin, clip and state
    // start afresh.
    static_cast<Surface&>(*this) = Surface(*bitmap);
    bitmap_ = std::move(bitmap);
    return true;
}

}  // namespace platform
