#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"

namespace platform {

class Font;  // platform/text
struct BackingStore;
struct WindowSystem;

// How source pixels combine with the destination in a copy or stretch.
enum class RasterOp { Copy, And, Or };

// Alpha blending is always source-over. Constant: the source at opacity alpha.
// PerPixel: the source's fourth byte is its premultiplied alpha, scaled by alpha.
enum class AlphaMode { Constant, PerPixel };

enum class BackgroundMode { Transparent, Opaque };
enum class TextAlign { Left, Center };  // horizontal; the reference is always the top

// What a drawing context remembers between calls: used by the text drawing.
struct SurfaceState {
    Color textColor{0, 0, 0};
    Color backgroundColor{255, 255, 255};
    BackgroundMode backgroundMode = BackgroundMode::Opaque;
    TextAlign textAlign = TextAlign::Left;
    std::shared_ptr<const Font> font;  // null: the default font; held, so it cannot dangle
};

// A drawing context: a target bitmap, an origin and a clip. Coordinates passed to the
// drawing calls are relative to the origin; nothing lands outside the clip, which is a
// rectangle or, once parts of it are excluded, a few disjoint rectangles. A surface of a window
// keeps the window's pixels alive while it exists and reports what it draws so that the desktop
// puts it on the screen.
//
// Cheap to move; copying is not allowed (a surface is a short-lived handle).
class Surface {
public:
    Surface() = default;  // draws nothing
    // The whole bitmap; the caller keeps it alive.
    explicit Surface(Bitmap& target);
    // origin and clip in the bitmap's coordinates.
    Surface(Bitmap& target, Point origin, const Rect& clip);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    Surface(Surface&& other) noexcept;
    Surface& operator=(Surface&& other) noexcept;
    ~Surface();

    bool IsNull() const { return target_ == nullptr; }
    Point Origin() const { return origin_; }
    // Moves the origin by delta (surface coordinates): what was drawn at delta is then
    // drawn at (0, 0). The clip stays where it is on the target.
    void MoveOrigin(Point delta) { origin_ = origin_ + delta; }
    // The bounds of the clip in surface coordinates.
    Rect ClipBox() const { return clip_.Offset(Point{-origin_.x, -origin_.y}); }
    // Whether point p (surface coordinates) is inside the clip.
    bool IsInClip(Point p) const;
    // Narrows the clip to rect (surface coordinates).
    void IntersectClip(const Rect& rect);
    // Takes rect (surface coordinates) out of the clip: what lies above the drawing
    // (a window's children, its siblings above it) is left alone.
    void ExcludeClip(const Rect& rect);

    // --- state (kept by windows with a private drawing context) ---
    const SurfaceState& State() const { return state_; }
    void SetInkColor(Color c);
    void SetBackgroundColor(Color c);
    void SetBackgroundMode(BackgroundMode mode);
    void SetTextAlignment(TextAlign align);
    void SetFont(std::shared_ptr<const Font> font);

    // --- drawing ---
    void Fill(const Rect& rect, Color color);
    // The dotted focus frame: inverts every other pixel of the rectangle's border.
    void DrawFocusFrame(const Rect& rect);

    // Copies the source rectangle of a picture (its top-left at srcTopLeft, counted
    // from the top of the picture) into dest, one to one.
    void Copy(
        const Rect& dest, const PictureRef& src, Point srcTopLeft, RasterOp op = RasterOp::Copy);
    // Copies srcRect of the picture into dest, stretching (nearest pixel) when the sizes
    // differ. Rectangles with a negative size draw nothing.
    void Stretch(
        const Rect& dest, const PictureRef& src, const Rect& srcRect, RasterOp op = RasterOp::Copy);
    // The same from what another surface holds (surface coordinates of src).
    void Copy(const Rect& dest, const Surface& src, Point srcTopLeft, RasterOp op = RasterOp::Copy);
    void Stretch(
        const Rect& dest, const Surface& src, const Rect& srcRect, RasterOp op = RasterOp::Copy);

    // Blends srcRect of the picture over dest (stretching) with the constant opacity
    // alpha; PerPixel also takes the source's own premultiplied alpha (32-bit sources
    // only). Enlarging takes the nearest pixel; shrinking averages the source area
    // under each destination pixel, so small copies of pictures stay clean. False for
    // an empty or unsuitable source or a degenerate rectangle.
    bool Blend(const Rect& dest, const PictureRef& src, const Rect& srcRect, std::uint8_t alpha,
        AlphaMode mode);
    bool Blend(const Rect& dest, const Surface& src, const Rect& srcRect, std::uint8_t alpha,
        AlphaMode mode);

    // Draws color at the coverage of each pixel of an 8-bit mask (0 none, 255 full),
    // topLeft in surface coordinates; the text drawing renders its glyphs with this.
    void DrawCoverage(
        Point topLeft, const std::uint8_t* coverage, int width, int height, int pitch, Color color);

    Color PixelAt(Point p) const;  // outside the target: black
    void SetPixel(Point p, Color c);

    // The pixels behind this surface (null for a null surface). Code that writes
    // them directly calls MarkDrawn with the rectangle it touched (surface coordinates).
    Bitmap* Target() const { return target_; }
    void MarkDrawn(const Rect& rect);

protected:
    friend struct WindowSystem;
    friend class SurfaceStateGuard;
    void AttachStore(std::shared_ptr<BackingStore> store, SurfaceState* persistent);

private:
    // Runs draw once for each rectangle of a clip with excluded parts, with clip_ set
    // to that rectangle; a clip of one rectangle needs no such call.
    template <class Draw> void ForEachClipPiece(Draw draw);
    void SetState(const SurfaceState& state);
    void Touch(const Rect& targetRect);
    // Blend's shrinking road: d is dest and r its visible part, in target coordinates.
    bool BlendShrinking(const Rect& d, const Rect& r, const PictureRef& src, const Rect& srcRect,
        std::uint8_t alpha, AlphaMode mode);
    // Maps a destination rectangle to target coordinates and clips it.
    Rect ToTarget(const Rect& dest) const { return dest.Offset(origin_).Intersection(clip_); }

    Bitmap* target_ = nullptr;
    Point origin_;
    Rect clip_;                     // target coordinates; the bounds of clipPieces_ when it has any
    std::vector<Rect> clipPieces_;  // disjoint; empty when clip_ alone is the clip
    bool drawingPiece_ = false;     // inside ForEachClipPiece
    SurfaceState state_;
    SurfaceState* persistent_ = nullptr;  // a window's private drawing context
    std::shared_ptr<BackingStore> store_;
};

// Saves a surface's origin, clip and text state and puts them back when it goes out of
// scope, so a drawing step may change them freely:
//     SurfaceStateGuard saved(surface);
//     surface.MoveOrigin(part.TopLeft());
//     surface.IntersectClip(Rect::FromSize(Point{}, part.GetSize()));
// The surface must outlive the guard.
class SurfaceStateGuard {
public:
    explicit SurfaceStateGuard(Surface& surface);
    ~SurfaceStateGuard();
    SurfaceStateGuard(const SurfaceStateGuard&) = delete;
    SurfaceStateGuard& operator=(const SurfaceStateGuard&) = delete;

private:
    Surface& surface_;
    Point origin_;
    Rect clip_;
    std::vector<Rect> clipPieces_;
    SurfaceState state_;
};

// A drawing context over a bitmap of its own: an off-screen bitmap to draw on and
// copy from.
class MemorySurface : public Surface {
public:
    MemorySurface() = default;
    MemorySurface(int width, int height, int bitsPerPixel = 32, RowOrder order = RowOrder::TopDown);
    MemorySurface(MemorySurface&&) noexcept = default;
    MemorySurface& operator=(MemorySurface&&) noexcept = default;

    // Replaces the bitmap; false when it cannot be allocated (the surface is then null).
    bool Create(int width, int height, int bitsPerPixel = 32, RowOrder order = RowOrder::TopDown);
    Bitmap& GetBitmap() { return *bitmap_; }
    const Bitmap& GetBitmap() const { return *bitmap_; }
    PictureRef Picture() const { return bitmap_ ? bitmap_->Ref() : PictureRef{}; }
    Size GetSize() const { return bitmap_ ? bitmap_->GetSize() : Size{}; }

private:
    std::unique_ptr<Bitmap> bitmap_;
};

}  // namespace platform
