/*
 * Draws a list and its picture scroll bar, and turns thumb drags into selections. The bar maps the
 * pointer's height to an item index and sends it to the list as a VScroll message; the list's
 * handler selects that index and repaints. Both windows claim the erase as done, because their own
 * painting covers the client area. The bar keeps plain pointers to the list and the face, so both
 * must stay alive while it is used, and ScrollBar() may be called only after SkinListBox::Build
 * has made the bar.
 */
#include "skin/skin_list_box.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/text_draw.h"

using platform::Point;
using platform::Rect;

// --- SkinScrollBar ---

bool SkinScrollBar::Build(std::string_view thumbPicture, const Rect& rect, SkinListBox& list,
    platform::Window* parent, const SkinImage& face, const platform::ResourceModule* module)
{
    rect_ = rect;
    face_ = &face;
    list_ = &list;
    // 1. The thumb centred at the top; a picture that does not load leaves no thumb.
    thumbPicture_.LoadJpegResource(thumbPicture, module);
    // A bar 20 wide with a thumb 12 wide gives left = 4.
    const int left = (rect.Width() - thumbPicture_.Width()) / 2;
    thumb_ = Rect::FromSize(Point{left, 0}, thumbPicture_.GetSize());
    frame_.Create(std::max(1, rect.Width()), std::max(1, rect.Height()));
    return Create(parent, rect,
        platform::style::Child | platform::style::Visible | platform::style::OwnSurface, 100);
}

bool SkinScrollBar::OnEraseBackground(platform::Surface&) { return true; }

void SkinScrollBar::OnPaint(platform::Surface& surface, const Rect&)
{
    // 2. Face, then thumb, off screen; one blit.
    const Rect all = ClientRect();
    // Copying the face first also wipes the thumb's previous place from the frame, which is kept
    // between paints.
    face_->DrawPart(frame_, all, rect_, platform::RasterOp::Copy);
    thumbPicture_.DrawPart(
        frame_, thumb_, Rect::FromSize(Point{}, thumbPicture_.GetSize()), platform::RasterOp::Copy);
    surface.Copy(all, frame_.Picture(), Point{});
}

void SkinScrollBar::OnMouseDown(platform::MouseButton button, Point p, std::uint32_t)
{
    // 3. A press on the thumb starts a drag.
    if (button != platform::MouseButton::Left || !thumb_.Contains(p))
        return;
    dragging_ = true;
    // The drag works by differences from this point, so the thumb does not jump under the pointer.
    // The capture keeps moves coming when the pointer leaves the narrow bar.
    pointer_ = p;
    CaptureMouse();
}

void SkinScrollBar::OnMouseUp(platform::MouseButton button, Point, std::uint32_t)
{
    if (button != platform::MouseButton::Left || !dragging_)
        return;
    dragging_ = false;
    if (MouseCapture() == this)
        ReleaseMouse();
}

// Capture can go without a button release; later moves would otherwise still drag.
void SkinScrollBar::OnCaptureLost() { dragging_ = false; }

void SkinScrollBar::OnMouseMove(Point p, std::uint32_t, std::uint32_t)
{
    if (!dragging_)
        return;
    // 4. The position from the pointer's height, then the thumb follows the pointer.
    const int travel = ClientRect().Height() - thumb_.Height();
    const int y = std::clamp(p.y, 0, std::max(0, travel));
    // With travel 90 and a range of 0 to 9, y = 45 gives 9 * 45 / 90 = 4; rounding down means 9 is
    // reached only at y = 90. No travel gives the minimum and avoids a division by zero.
    const int position = travel > 0 ? minimum_ + (maximum_ - minimum_) * y / travel : minimum_;
    if (position != lastPosition_) {
        lastPosition_ = position;
        list_->Send(platform::msg::VScroll,
            platform::ScrollParam(platform::scroll::ThumbTrack, position),
            static_cast<std::int64_t>(Handle()));
        // Handling the message can run code that destroys this window, so that is checked before
        // the thumb moves.
        if (!Exists())
            return;
    }
    const int top = std::clamp(thumb_.top + (p.y - pointer_.y), 0, std::max(0, travel));
    thumb_ = Rect::FromSize(Point{thumb_.left, top}, thumb_.GetSize());
    pointer_ = p;
    Invalidate(false);
}

// --- SkinListBox ---

SkinListBox::~SkinListBox() = default;

bool SkinListBox::Build(const ListBoxElement& element, platform::Window* parent,
    const SkinImage& face, const platform::ResourceModule* module)
{
    layout_ = element;
    // 1. The bar first, then the list with ten placeholders.
    scrollBar_ = std::make_unique<SkinScrollBar>();
    scrollBar_->Build(element.scrollBarPicture, element.scrollBarRect, *this, parent, face, module);
    SetOwnerDraw(true);
    if (!Create(parent, element.rect, platform::style::Child | platform::style::Visible, 100))
        return false;
    for (int i = 0; i < 10; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "String%i", i);
        AddString(text);
    }
    // The bar's positions are item indexes, so its maximum is the last index, not the count.
    scrollBar_->SetMaximum(9);
    return true;
}

void SkinListBox::OnReflectedMeasureItem(platform::MeasureItemInfo& info)
{
    // 2. One line of the default font high, the box wide.
    info.itemHeight = platform::Font::Default()->Extent("BLUE_HERON").height;
    info.itemWidth = ClientRect().Width();
}

void SkinListBox::DrawItem(
    platform::Surface& surface, int index, const Rect& rect, bool selected, bool focused) const
{
    // 3, 4. The last two characters are markers: '0' last means the marked colour.
    const std::string& text = GetString(index);
    surface.Fill(rect, selected ? layout_.selection : layout_.background);
    if (focused)
        surface.DrawFocusFrame(rect);
    const bool marked = !text.empty() && text.back() == '0';
    surface.SetInkColor(marked ? layout_.markedText : layout_.text);
    surface.SetBackgroundMode(platform::BackgroundMode::Transparent);
    surface.SetTextAlignment(platform::TextAlign::Left);
    // "Sword10" shows as "Sword", in the marked colour. Texts under two characters show nothing;
    // the unsigned subtraction would wrap for them.
    const std::size_t shown = text.size() >= 2 ? text.size() - 2 : 0;
    platform::DrawTextLine(surface, rect.left, rect.top, std::string_view(text).substr(0, shown));
}

void SkinListBox::OnReflectedDrawItem(platform::DrawItemInfo& info)
{
    DrawItem(*info.surface, info.itemIndex, info.rect,
        (info.state & platform::draw_item::Selected) != 0,
        (info.state & platform::draw_item::Focused) != 0);
}

bool SkinListBox::OnEraseBackground(platform::Surface&) { return true; }

void SkinListBox::OnPaint(platform::Surface& surface, const Rect&)
{
    // 5. The background, then every non-empty item one item height apart.
    const Rect all = ClientRect();
    surface.Fill(all, layout_.background);
    const int height = std::max(1, ItemHeight());
    for (int i = TopIndex(), y = 0; i < Count() && y < all.bottom; ++i, y += height) {
        // The loop still advances y, so an empty item leaves a blank row and later rows keep their
        // places.
        if (GetString(i).empty())
            continue;
        DrawItem(surface, i, Rect{0, y, all.right, y + height}, i == CurrentSelection(), false);
    }
}

void SkinListBox::OnVScroll(int, int position, platform::Window*)
{
    // 6. The scroll bar's position selects that item.
    SetCurrentSelection(position);
    Invalidate(false);
}
