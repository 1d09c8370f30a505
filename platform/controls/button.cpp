/*
 * Implements push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons in one
 * class, told apart by kind_. Mouse and Space input first set the pressed look; a release that
 * counts goes to Click, which updates the check state and then notifies the parent. While a mouse
 * press is being followed, tracking_ is set and the mouse captured, which keeps it apart from a
 * press by key. State changes merely invalidate the control, and OnPaint later draws from the
 * current state or hands the drawing to the parent.
 */
#include "platform/controls/button.h"

#include "platform/text/text_draw.h"

namespace platform {

namespace {

constexpr int MarkSize = 13;  // the box of a check box, the circle of a radio button

// Leaves these settings on the surface for the drawing that follows. The font must be owned by a
// shared_ptr, or shared_from_this throws.
void PrepareText(Surface& surface, const Font& font, Color color, TextAlign align)
{
    surface.SetFont(font.shared_from_this());
    surface.SetInkColor(color);
    surface.SetBackgroundMode(BackgroundMode::Transparent);
    surface.SetTextAlignment(align);
}

}  // namespace

void Button::SetDefault(bool on)
{
    if (default_ == on)
        return;
    default_ = on;
    Invalidate(false);
}

void Button::SetCheck(bool checked)
{
    if (checked_ == checked)
        return;
    checked_ = checked;
    Invalidate(false);
}

void Button::SetPressed(bool pressed)
{
    // Mouse moves and repeated key presses call this again and again; the test avoids repainting
    // for an unchanged state.
    if (pressed_ == pressed)
        return;
    pressed_ = pressed;
    Invalidate(false);
}

// The check state is changed before the parent is told, so its handler reads the new one. A radio
// button that is already checked still notifies. Nothing of the button is used after the
// notification.
void Button::Click()
{
    if (kind_ == ButtonKind::GroupBox)
        return;
    if (kind_ == ButtonKind::CheckBox)
        SetCheck(!checked_);
    if (kind_ == ButtonKind::Radio) {
        SetCheck(true);
        UncheckGroupSiblings();
    }
    NotifyParent(notify::Clicked);
}

void Button::UncheckGroupSiblings()
{
    Window* parent = Parent();
    if (parent == nullptr)
        return;
    // Our group runs, in creation order, from the nearest group start at or before
    // us to the next group start after us.
    const auto startsGroup = [](Window* w) {
        auto* control = dynamic_cast<Control*>(w);
        return control != nullptr && control->IsGroupStart();
    };
    // With no group start before this button, the group begins at the parent's first child.
    Window* first = parent->FirstChild();
    for (Window* w = first; w != nullptr && w != this; w = w->NextSibling()) {
        if (startsGroup(w))
            first = w;
    }
    // The loop above stops short of this button, so its own group start is tested here.
    if (IsGroupStart())
        first = this;
    // Any group start after first lies after us, so it ends the group.
    for (Window* w = first; w != nullptr; w = w->NextSibling()) {
        if (w != first && startsGroup(w))
            break;
        // Check boxes and other controls in the group are passed over. With children A (start), B,
        // C (start), D, all radio buttons, clicking B clears A and stops at C.
        auto* button = dynamic_cast<Button*>(w);
        if (w != this && button != nullptr && button->kind_ == ButtonKind::Radio)
            button->SetCheck(false);
    }
}

bool Button::WantsDialogKey(Key) const { return false; }

bool Button::OnEraseBackground(Surface&) { return true; }  // OnPaint covers every pixel

void Button::OnMouseDown(MouseButton button, Point, std::uint32_t)
{
    if (button != MouseButton::Left || kind_ == ButtonKind::GroupBox || !IsEnabled())
        return;
    // An owner-drawn button leaves the focus where it is.
    if (kind_ != ButtonKind::OwnerDraw)
        TakeFocus();
    tracking_ = true;
    CaptureMouse();
    SetPressed(true);
}

void Button::OnMouseDoubleClick(MouseButton button, Point p, std::uint32_t modifiers)
{
    // A quick second press is just another press.
    OnMouseDown(button, p, modifiers);
}

void Button::OnMouseMove(Point p, std::uint32_t, std::uint32_t)
{
    // Dragging off the button lifts it and dragging back presses it again, so the user can still
    // change their mind before letting go.
    if (tracking_)
        SetPressed(ClientRect().Contains(p));
}

void Button::OnMouseUp(MouseButton button, Point p, std::uint32_t)
{
    if (button != MouseButton::Left || !tracking_)
        return;
    // Cleared before the mouse is released, so that a capture-lost call caused by the release
    // finds the press already over.
    tracking_ = false;
    if (MouseCapture() == this)
        ReleaseMouse();
    const bool inside = ClientRect().Contains(p);
    // The button is drawn up again before Click, whose handler may run for a while; the position
    // was tested beforehand.
    SetPressed(false);
    if (inside)
        Click();
}

// Losing the capture abandons the press without a click.
void Button::OnCaptureLost()
{
    tracking_ = false;
    SetPressed(false);
}

void Button::OnKeyDown(Key key, std::uint32_t)
{
    if (key == Key::Space && kind_ != ButtonKind::GroupBox)
        SetPressed(true);
}

void Button::OnKeyUp(Key key, std::uint32_t)
{
    // A press that the mouse is still holding is not ended by Space, and a release without a
    // matching press does nothing.
    if (key == Key::Space && pressed_ && !tracking_) {
        SetPressed(false);
        Click();
    }
}

void Button::OnFocusGained(Window*) { Invalidate(false); }
void Button::OnFocusLost(Window*)
{
    // A press by Space ends with the focus, so the later key release does not click. A mouse press
    // goes on, as the capture governs it.
    if (!tracking_)
        pressed_ = false;
    Invalidate(false);
}

HitArea Button::OnHitTest(Point desktopPoint)
{
    // A group box lets clicks through to what lies under it.
    if (kind_ == ButtonKind::GroupBox)
        return HitArea::Transparent;
    return Window::OnHitTest(desktopPoint);
}

void Button::OnPaint(Surface& surface, const Rect&)
{
    const Rect r = ClientRect();
    if (kind_ == ButtonKind::OwnerDraw) {
        // The parent gets a pointer to this local value and must not keep it after the message
        // returns.
        DrawItemInfo info;
        info.controlId = ControlId();
        info.control = this;
        info.surface = &surface;
        info.rect = r;
        if (pressed_)
            info.state |= draw_item::Pressed | draw_item::Selected;
        if (Focus() == this)
            info.state |= draw_item::Focused;
        if (!IsEnabled())
            info.state |= draw_item::Disabled;
        if (default_)
            info.state |= draw_item::Default;
        if (Window* parent = Parent()) {
            parent->Send(msg::DrawItem, static_cast<std::uint64_t>(ControlId()),
                reinterpret_cast<std::int64_t>(&info));
        }
        return;
    }
    switch (kind_) {
    case ButtonKind::Push:
        PaintPush(surface, r);
        break;
    case ButtonKind::CheckBox:
    case ButtonKind::Radio:
        PaintMark(surface, r);
        break;
    case ButtonKind::GroupBox:
        PaintGroupBox(surface, r);
        break;
    // Already dealt with above; the case just completes the switch.
    case ButtonKind::OwnerDraw:
        break;
    }
}

void Button::PaintPush(Surface& surface, const Rect& whole)
{
    surface.Fill(whole, control_color::Face);
    Rect r = whole;
    // The dark outer line takes one pixel on each side, and the edge is then drawn inside it.
    if (default_ || Focus() == this) {
        DrawFrame(surface, r, control_color::WindowText);
        r = Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    const int shift = pressed_ ? 1 : 0;
    if (pressed_) {
        DrawFrame(surface, r, control_color::Shadow);
    } else {
        DrawRaisedEdge(surface, r);
    }
    const Font& font = GetFont();
    PrepareText(surface, font, IsEnabled() ? control_color::WindowText : control_color::GrayText,
        TextAlign::Center);
    // Measured from the whole control, not the shrunken r, so the text stays put when the outer
    // line comes or goes. A press moves it one pixel right and down.
    const int y = (whole.Height() - font.Metrics().height) / 2 + shift;
    DrawTextLine(surface, whole.Width() / 2 + shift, y, Text());
    if (Focus() == this)
        surface.DrawFocusFrame(
            Rect{whole.left + 4, whole.top + 4, whole.right - 4, whole.bottom - 4});
}

void Button::PaintMark(Surface& surface, const Rect& r)
{
    surface.Fill(r, control_color::Face);
    // In a control 20 high the mark starts at (20 - 13) / 2 = 3.
    const int top = (r.Height() - MarkSize) / 2;
    const Rect box{0, top, MarkSize, top + MarkSize};
    const Color ink = IsEnabled() ? control_color::WindowText : control_color::GrayText;
    const Color inside = pressed_ || !IsEnabled() ? control_color::Face : control_color::Window;
    if (kind_ == ButtonKind::CheckBox) {
        DrawSunkenEdge(surface, box);
        surface.Fill(Rect{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2}, inside);
        if (checked_) {
            // A tick: three pixels thick, down from the left, then up to the right.
            for (int i = 0; i < 7; ++i) {
                const int x = box.left + 3 + i;
                // The offsets run 5, 6, 7 and then 6, 5, 4, 3, which puts the corner of the tick
                // in its third column.
                const int y = box.top + (i < 3 ? 5 + i : 9 - i);
                surface.Fill(Rect{x, y, x + 1, y + 3}, ink);
            }
        }
    } else {
        // A circle: sunken ring, white inside, a dot when checked.
        const double c = (MarkSize - 1) / 2.0;
        for (int y = 0; y < MarkSize; ++y) {
            for (int x = 0; x < MarkSize; ++x) {
                // Distances are compared as squares, measured from the centre at 6. Pixel (0, 6)
                // gives 36 and lies on the outer ring; the corner (0, 0) gives 72 and keeps the
                // background.
                const double dx = x - c, dy = y - c;
                const double d2 = dx * dx + dy * dy;
                const Point p{box.left + x, box.top + y};
                if (d2 <= 6.0 * 6.0 && d2 > 5.0 * 5.0) {
                    // Above and left of the diagonal the ring is dark, on the other side light,
                    // which makes it look sunken.
                    surface.SetPixel(
                        p, dx + dy < 0 ? control_color::Shadow : control_color::Highlight);
                } else if (d2 <= 5.0 * 5.0 && d2 > 4.0 * 4.0) {
                    surface.SetPixel(
                        p, dx + dy < 0 ? control_color::DarkShadow : control_color::Face);
                } else if (d2 <= 4.0 * 4.0) {
                    surface.SetPixel(p, checked_ && d2 <= 2.0 * 2.0 ? ink : inside);
                }
            }
        }
    }
    const Font& font = GetFont();
    PrepareText(surface, font, ink, TextAlign::Left);
    const int textX = MarkSize + 4;
    const int textY = (r.Height() - font.Metrics().height) / 2;
    const TextExtent extent = DrawTextLine(surface, textX, textY, Text());
    // Without text there is nothing to frame, so focus is then not shown.
    if (Focus() == this && !Text().empty()) {
        surface.DrawFocusFrame(
            Rect{textX - 1, textY, textX + extent.width + 1, textY + extent.height});
    }
}

void Button::PaintGroupBox(Surface& surface, const Rect& r)
{
    const Font& font = GetFont();
    // The frame's top line runs at half the height of the text, so the caption sits across it.
    const int line = font.Metrics().height / 2;
    // An etched frame: a shadow line with a highlight line inside and below it.
    const Rect outer{r.left, r.top + line, r.right - 1, r.bottom - 1};
    DrawFrame(surface, outer, control_color::Shadow);
    // The outer frame was kept one pixel short at the right and bottom to leave room for this
    // shifted one.
    DrawFrame(surface, outer.Offset(1, 1), control_color::Highlight);
    if (Text().empty())
        return;
    PrepareText(surface, font, IsEnabled() ? control_color::WindowText : control_color::GrayText,
        TextAlign::Left);
    surface.SetBackgroundMode(BackgroundMode::Opaque);
    surface.SetBackgroundColor(control_color::Face);
    const int width = font.Extent(Text()).width;
    // Clears the frame behind the caption with two pixels to spare on each side: a text 40 wide is
    // drawn from 8 to 48 on a strip from 6 to 50.
    surface.Fill(Rect{6, r.top, 6 + width + 4, r.top + font.Metrics().height}, control_color::Face);
    DrawTextLine(surface, 8, r.top, Text());
}

}  // namespace platform
