/*
 * Draws a control's text line by line on a background the parent may choose, and reports itself as
 * transparent to hit tests.
 */
#include "platform/controls/static_text.h"

#include "platform/text/lines.h"
#include "platform/text/text_draw.h"

namespace platform {

bool StaticText::OnEraseBackground(Surface&) { return true; }  // OnPaint covers every pixel

HitArea StaticText::OnHitTest(Point) { return HitArea::Transparent; }

void StaticText::OnPaint(Surface& surface, const Rect&)
{
    const Rect r = ClientRect();
    // Its own lines stay inside it; only classes that draw for themselves use the
    // parent's clipping.
    surface.IntersectClip(r);
    const Font& font = GetFont();
    surface.SetFont(font.shared_from_this());
    surface.SetInkColor(IsEnabled() ? control_color::WindowText : control_color::GrayText);
    surface.SetBackgroundMode(BackgroundMode::Transparent);
    // Sent after the default font and ink are set and before drawing, so that another ink set by
    // the parent on the surface holds for the text. An empty background leaves what is already
    // there.
    ControlColorInfo colors;
    colors.control = this;
    colors.surface = &surface;
    colors.background = control_color::Face;
    if (Window* parent = Parent())
        parent->Send(msg::ControlColor, 0, reinterpret_cast<std::int64_t>(&colors));
    if (colors.background)
        surface.Fill(r, *colors.background);
    surface.SetTextAlignment(align_);
    // Centred lines hang on the middle of the control: a width of 100 gives 50.
    const int x = align_ == TextAlign::Center ? r.Width() / 2 : 0;
    std::string_view rest = Text();
    std::string_view line;
    for (int y = 0; TakeLine(rest, line); y += font.Metrics().height)
        DrawTextLine(surface, x, y, line);
}

}  // namespace platform
