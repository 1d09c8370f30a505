#include "skin/clock_display.h"

#include <cstdio>

std::string FormatClockTime(int seconds)
{
    if (seconds < 0)
        seconds = 0;
    char text[32];
    std::snprintf(
        text, sizeof text, "%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    return text;
}

bool ClockDisplay::CreateFromLayout(platform::Window* parent, const SkinImage* face,
    const ClockElement& layout, platform::Point origin, const platform::ResourceModule* module)
{
    // 1. The clock's own font and its rectangle, kept in face coordinates: the
    //    background is cut from the face there, wherever the face lies.
    face_ = face;
    faceRect_ = layout.clock;
    font_.Load(layout.font, module);
    // 2. The digits view of the other clock, with the same font.
    digits_ = std::make_unique<DigitsView>();
    if (!digits_->Create(parent, face, layout.font, layout.digits, origin, WindowId, module)) {
        digits_.reset();
        return false;
    }
    // 3. This window.
    if (!Window::Create(parent, layout.clock.Offset(origin),
            platform::style::Child | platform::style::Visible, WindowId, "clock")) {
        digits_->Destroy();
        digits_.reset();
        return false;
    }
    return true;
}

bool ClockDisplay::CreateFromLayout(platform::Window* parent, const SkinImage* face,
    std::string_view line, platform::Point origin, const platform::ResourceModule* module)
{
    return CreateFromLayout(parent, face, ParseClock(line), origin, module);
}

void ClockDisplay::ShowTime(int seconds, int index)
{
    if (index != OwnIndex) {
        if (digits_)
            digits_->SetText(FormatClockTime(seconds));
        return;
    }
    text_ = FormatClockTime(seconds);
    if (!Exists())
        return;
    platform::Surface surface = GetSurface();
    painter_.Paint(surface, face_, faceRect_, font_, text_);
}

void ClockDisplay::OnFirstUpdate()
{
    if (onFirstUpdate_)
        onFirstUpdate_();
}

void ClockDisplay::OnDrawView(platform::Surface& surface)
{
    // The handler shows both times through ShowTime, which draws at once; a repaint
    // it causes itself is not passed on again.
    if (onRepaint_ && !repainting_) {
        repainting_ = true;
        onRepaint_();
        repainting_ = false;
    }
    painter_.Paint(surface, face_, faceRect_, font_, text_);
}
