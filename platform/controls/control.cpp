/*
 * Gives the plain controls their common behaviour: keeping a font, reporting to the parent, and
 * drawing borders. The borders are built from filled strips one pixel thick, and a bevel is two
 * nested edges, so it takes up two pixels on each side.
 */
#include "platform/controls/control.h"

namespace platform {

void Control::SetFont(std::shared_ptr<Font> font, bool repaint)
{
    font_ = std::move(font);
    // Dialog::BuildItems passes false because it sets the font before the control's window is
    // created.
    if (repaint)
        Invalidate();
}

bool Control::WantsDialogKey(Key) const { return false; }

void Control::NotifyParent(int code)
{
    if (Window* parent = Parent())
        parent->SendCommand(ControlId(), code, this);
}

void DrawFrame(Surface& surface, const Rect& r, Color color)
{
    if (r.IsEmpty())
        return;
    surface.Fill(Rect{r.left, r.top, r.right, r.top + 1}, color);
    surface.Fill(Rect{r.left, r.bottom - 1, r.right, r.bottom}, color);
    surface.Fill(Rect{r.left, r.top, r.left + 1, r.bottom}, color);
    surface.Fill(Rect{r.right - 1, r.top, r.right, r.bottom}, color);
}

namespace {

// Top and left lines in one colour, bottom and right in the other.
void DrawEdge(Surface& surface, const Rect& r, Color topLeft, Color bottomRight)
{
    if (r.IsEmpty())
        return;
    surface.Fill(Rect{r.left, r.top, r.right, r.top + 1}, topLeft);
    surface.Fill(Rect{r.left, r.top, r.left + 1, r.bottom}, topLeft);
    // Filled after the top and left lines, so the top-right and bottom-left corner pixels take
    // this colour.
    surface.Fill(Rect{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    surface.Fill(Rect{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

// A rectangle two pixels wide comes out with no width, and DrawEdge then skips the inner edge.
Rect Inset(const Rect& r) { return Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}; }

}  // namespace

void DrawRaisedEdge(Surface& surface, const Rect& r)
{
    DrawEdge(surface, r, control_color::Highlight, control_color::DarkShadow);
    DrawEdge(surface, Inset(r), control_color::Face, control_color::Shadow);
}

void DrawSunkenEdge(Surface& surface, const Rect& r)
{
    DrawEdge(surface, r, control_color::Shadow, control_color::Highlight);
    DrawEdge(surface, Inset(r), control_color::DarkShadow, control_color::Face);
}

}  // namespace platform
