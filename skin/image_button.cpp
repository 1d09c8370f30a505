#include "skin/image_button.h"

#include <cstdlib>

#include "platform/resources/bitmap_resource.h"

using platform::Point;
using platform::RasterOp;
using platform::Rect;

bool ImageButton::Build(const ButtonElement& element, platform::Window* parent, Point origin,
    bool glowEnabled, const platform::ResourceModule* module)
{
    pictureName_ = element.picture;
    id_ = element.id;
    kind_ = element.kind;
    state_ = element.state;
    fromBitmaps_ = element.fromBitmaps;
    glowEnabled_ = glowEnabled;
    platform::Size size;
    if (fromBitmaps_) {
        // Both bitmaps must exist; the first gives the size.
        if (!platform::LoadBitmapResource(element.id, bitmaps_[0], module) ||
            !platform::LoadBitmapResource(element.id + 1, bitmaps_[1], module)) {
            return false;
        }
        size = bitmaps_[0].GetSize();
    } else {
        const bool litLoaded = lit_.LoadJpegResource(pictureName_, module);
        if (!litLoaded || !normal_.LoadJpegResource(pictureName_ + "_", module))
            return false;
        size = platform::Size{lit_.Width(), normal_.Height()};
    }
    if (glowEnabled_ && !glowFrame_.Create(size.width, size.height))
        glowEnabled_ = false;
    const Rect rect = Rect::FromSize(Point{element.x, element.y} + origin, size);
    return Create(
        parent, rect, platform::style::Child | platform::style::Visible, id_, pictureName_);
}

void ImageButton::SetState(int state)
{
    if (state_ == state)
        return;
    state_ = state;
    Invalidate(false);
}

void ImageButton::OnReflectedDrawItem(platform::DrawItemInfo& info)
{
    // 1. A plain button is lit while it is held down, a check or radio button while
    // it is checked.
    const bool lit = state_ == -1 ? (info.state & platform::draw_item::Pressed) != 0 : state_ == 1;
    platform::Surface& dc = *info.surface;
    // 2. The picture one to one over the item; a glowing button keeps its glow.
    if (fromBitmaps_) {
        dc.Copy(info.rect, bitmaps_[lit ? 0 : 1].Ref(), Point{});
    } else if (!lit && glowLevel_ > 0 && !glowFrame_.IsNull()) {
        ComposeGlow();
        dc.Copy(info.rect, glowFrame_.Picture(), Point{});
    } else {
        (lit ? lit_ : normal_).DrawAt(dc, info.rect, RasterOp::Copy);
    }
}

void ImageButton::OnMouseMove(Point p, std::uint32_t buttonsHeld, std::uint32_t modifiers)
{
    Button::OnMouseMove(p, buttonsHeld, modifiers);
    if (!glowEnabled_ || !Exists())
        return;
    if (ClientRect().Contains(p)) {
        // The capture tells us when the pointer leaves.
        if (glowLevel_ != 255) {
            glowLevel_ = 255;
            PaintGlow();
        }
        StopFade();
        if (MouseCapture() != this)
            CaptureMouse();
        return;
    }
    // A press being held keeps the capture the button's own tracking needs.
    if ((buttonsHeld & platform::mouse::LeftHeld) == 0 && MouseCapture() == this)
        ReleaseMouse();
    if (glowLevel_ > 0)
        StartFade();
}

void ImageButton::OnCaptureLost()
{
    Button::OnCaptureLost();
    // Whoever took the pointer away, the glow fades as if it had left.
    if (glowEnabled_ && glowLevel_ > 0 && Exists())
        StartFade();
}

void ImageButton::OnTimer(std::uint32_t timerId)
{
    if (timerId == GlowTimerId)
        GlowStep();
    else
        Button::OnTimer(timerId);
}

void ImageButton::OnDestroy()
{
    glowTimerRunning_ = false;  // the window's timers go with it
    Button::OnDestroy();
}

void ImageButton::StartFade()
{
    if (glowTimerRunning_)
        return;
    glowTimerRunning_ = StartTimer(GlowTimerId, GlowTimerPeriod);
    if (!glowTimerRunning_) {
        // No timer to fade with: go out at once rather than stay lit.
        glowLevel_ = 0;
        PaintGlow();
    }
}

void ImageButton::StopFade()
{
    if (!glowTimerRunning_)
        return;
    StopTimer(GlowTimerId);
    glowTimerRunning_ = false;
}

void ImageButton::GlowStep()
{
    // 30 to 49 a tick; below 60 the glow is out, so the fade takes four to seven ticks.
    const int level = glowLevel_ - (30 + std::rand() % 20);
    if (level < 60) {
        glowLevel_ = 0;
        StopFade();
    } else {
        glowLevel_ = static_cast<std::uint8_t>(level);
    }
    PaintGlow();
}

void ImageButton::ComposeGlow()
{
    const Rect all{0, 0, glowFrame_.GetSize().width, glowFrame_.GetSize().height};
    normal_.DrawAt(glowFrame_, all, RasterOp::Copy);
    if (glowLevel_ > 0)
        lit_.BlendPart(glowFrame_, all, all, glowLevel_);
}

void ImageButton::PaintGlow()
{
    if (!Exists() || glowFrame_.IsNull() || fromBitmaps_)
        return;
    // A held or checked button shows its lit look; the glow leaves it alone.
    if (state_ == 1 || (state_ == -1 && IsPressed()))
        return;
    ComposeGlow();
    platform::Surface dc = GetSurface();
    dc.Copy(ClientRect(), glowFrame_.Picture(), Point{});
}
