/*
 * Keeps the items, the selected index and the index of the first item shown, and turns mouse,
 * keyboard, wheel and scroll input into changes of the two indexes. Rectangles are not stored but
 * worked out on each call: the client area loses the border, then the scroll bar, and the rest
 * serves hit testing, painting and the scroll limit alike. User input selects through
 * SelectByUser, which can notify the parent. A press on the items or the thumb sets a drag mode
 * and captures the mouse; moves act by that mode until release or loss of capture.
 */
#include "platform/controls/list_box.h"

#include <algorithm>
#include <array>

#include "platform/text/text_draw.h"

namespace platform {

namespace {

constexpr int MinimumThumb = 8;

// The arrow has four rows, 1, 3, 5 and 7 pixels wide from the tip. Up starts at the top row and
// down at the bottom one, so both cover rows cy - 2 to cy + 1.
void DrawArrow(Surface& surface, const Rect& box, bool up, bool enabled)
{
    surface.Fill(box, control_color::Face);
    DrawRaisedEdge(surface, box);
    const Color ink = enabled ? control_color::WindowText : control_color::GrayText;
    const int cx = box.left + box.Width() / 2;
    const int cy = box.top + box.Height() / 2;
    for (int i = 0; i < 4; ++i) {
        const int y = up ? cy - 2 + i : cy + 1 - i;
        surface.Fill(Rect{cx - i, y, cx + i + 1, y + 1}, ink);
    }
}

}  // namespace

bool ListBox::OnCreate()
{
    // The owner-draw flag must be set before creation to get here. The height is filled in first:
    // a parent that leaves it alone fixes the list at the current height, which then no longer
    // follows the font.
    if (ownerDraw_ && Parent() != nullptr) {
        MeasureItemInfo info;
        info.controlId = ControlId();
        info.control = this;
        info.itemWidth = ItemArea().Width();
        info.itemHeight = ItemHeight();
        Parent()->Send(msg::MeasureItem, static_cast<std::uint64_t>(ControlId()),
            reinterpret_cast<std::int64_t>(&info));
        if (info.itemHeight > 0)
            itemHeight_ = info.itemHeight;
    }
    return true;
}

int ListBox::AddString(std::string_view text) { return InsertString(-1, text); }

int ListBox::InsertString(int index, std::string_view text)
{
    if (index < -1 || index > Count())
        return -1;
    if (index == -1)
        index = Count();
    items_.insert(items_.begin() + index, Item{std::string(text), 0});
    // Keeps the same item selected: with item 2 selected, an insert at 1 or 2 moves the selection
    // to 3.
    if (selection_ >= index)
        ++selection_;
    Invalidate(false);
    return index;
}

bool ListBox::DeleteString(int index)
{
    if (index < 0 || index >= Count())
        return false;
    items_.erase(items_.begin() + index);
    if (selection_ == index) {
        selection_ = -1;
    } else if (selection_ > index) {
        --selection_;
    }
    // Fewer items lower the limit: with 10 items, 4 visible and top 6, one deletion brings the top
    // to 5.
    top_ = std::clamp(top_, 0, MaxTop());
    Invalidate(false);
    return true;
}

void ListBox::ResetContent()
{
    items_.clear();
    selection_ = -1;
    top_ = 0;
    Invalidate(false);
}

const std::string& ListBox::GetString(int index) const
{
    static const std::string none;
    return index >= 0 && index < Count() ? items_[index].text : none;
}

void ListBox::SetItemData(int index, std::uint64_t data)
{
    if (index >= 0 && index < Count())
        items_[index].data = data;
}

std::uint64_t ListBox::ItemData(int index) const
{
    return index >= 0 && index < Count() ? items_[index].data : 0;
}

bool ListBox::SetCurrentSelection(int index)
{
    if (index < -1 || index >= Count())
        return false;
    selection_ = index;
    if (index >= 0) {
        if (index < top_)
            SetTopIndex(index);
        // Counts at least one item, even when the list is lower than a row. With 5 visible,
        // selecting 12 sets the top to 8, which makes 12 the last whole item.
        const int visible = std::max(1, VisibleCount());
        if (index >= top_ + visible)
            SetTopIndex(index - visible + 1);
    }
    Invalidate(false);
    return true;
}

void ListBox::SetTopIndex(int index)
{
    const int top = std::clamp(index, 0, MaxTop());
    if (top == top_)
        return;
    top_ = top;
    Invalidate(false);
}

int ListBox::ItemHeight() const
{
    // At least 1 in either case, since other methods divide by it.
    return itemHeight_ > 0 ? itemHeight_ : std::max(1, GetFont().Metrics().height);
}

void ListBox::SetItemHeight(int pixels)
{
    itemHeight_ = std::max(1, pixels);
    top_ = std::clamp(top_, 0, MaxTop());
    Invalidate(false);
}

// The stops stay in dialog units here; DrawListItem turns them into pixels with the current font,
// so they follow a change of font.
void ListBox::SetTabStops(std::span<const int> dialogUnits)
{
    tabStops_.assign(dialogUnits.begin(), dialogUnits.end());
    std::sort(tabStops_.begin(), tabStops_.end());
    Invalidate(false);
}

int ListBox::VisibleCount() const { return std::max(0, ItemArea().Height() / ItemHeight()); }

// The top index that still fills the view: 10 items with 4 visible give 6. It is never negative,
// so it can be the upper bound of a clamp from 0.
int ListBox::MaxTop() const { return std::max(0, Count() - std::max(1, VisibleCount())); }

Rect ListBox::InnerRect() const
{
    const Rect r = ClientRect();
    return border_ ? Rect{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2} : r;
}

bool ListBox::ScrollBarShown() const
{
    if (scrollBarAlways_)
        return true;
    // Does not use VisibleCount: that asks ItemArea, which asks this method, and the calls would
    // never end. The bar takes only width, so the height is the same.
    return scrollBar_ && Count() > std::max(1, InnerRect().Height() / ItemHeight());
}

Rect ListBox::ItemArea() const
{
    Rect r = InnerRect();
    if (ScrollBarShown())
        r.right -= ScrollBarWidth;
    return r.IsEmpty() ? Rect{r.left, r.top, r.left, r.top} : r;
}

Rect ListBox::BarRect() const
{
    if (!ScrollBarShown())
        return Rect{};
    const Rect r = InnerRect();
    return Rect{r.right - ScrollBarWidth, r.top, r.right, r.bottom};
}

Rect ListBox::ThumbRect() const
{
    const Rect bar = BarRect();
    const int track = bar.Height() - 2 * ScrollBarWidth;
    const int range = MaxTop();
    // A range of 0 would be a divisor below, and a short track cannot hold the smallest thumb.
    // Callers take the empty rectangle as no thumb.
    if (bar.IsEmpty() || range == 0 || track <= MinimumThumb)
        return Rect{};
    const int visible = std::max(1, VisibleCount());
    // Here visible + range is the item count. A track of 100 with 20 items, 5 visible, gives a
    // thumb of 25 and leaves 75 pixels for 15 positions; top 6 puts it 30 below the start of the
    // track.
    const int thumb = std::max(MinimumThumb, track * visible / (visible + range));
    const int top = bar.top + ScrollBarWidth + (track - thumb) * top_ / range;
    return Rect{bar.left, top, bar.right, top + thumb};
}

Rect ListBox::ItemRect(int index) const
{
    if (index < 0 || index >= Count())
        return Rect{};
    const Rect area = ItemArea();
    const int y = area.top + (index - top_) * ItemHeight();
    return Rect{area.left, y, area.right, y + ItemHeight()};
}

int ListBox::ItemAt(Point p) const
{
    const Rect area = ItemArea();
    if (!area.Contains(p))
        return -1;
    const int index = top_ + (p.y - area.top) / ItemHeight();
    return index < Count() ? index : -1;
}

bool ListBox::WantsDialogKey(Key key) const
{
    return key != Key::Enter && key != Key::Escape && key != Key::Tab;
}

void ListBox::SelectByUser(int index)
{
    // Drops the -1 that ItemAt gives for a miss, and a repeat of the current item, so a drag
    // within one row notifies once.
    if (index < 0 || index >= Count() || index == selection_)
        return;
    SetCurrentSelection(index);
    // The selection is already set when the parent hears of it. The parent may destroy the list
    // here, so nothing may touch the object afterwards.
    if (notify_)
        NotifyParent(notify::SelectionChanged);
}

void ListBox::OnMouseDown(MouseButton button, Point p, std::uint32_t)
{
    if (button != MouseButton::Left)
        return;
    TakeFocus();
    const Rect bar = BarRect();
    if (bar.Contains(p)) {
        const Rect thumb = ThumbRect();
        if (p.y < bar.top + ScrollBarWidth) {
            OnVScroll(scroll::LineUp, 0, nullptr);
        } else if (p.y >= bar.bottom - ScrollBarWidth) {
            OnVScroll(scroll::LineDown, 0, nullptr);
        } else if (thumb.Contains(p)) {
            drag_ = Drag::Thumb;
            // Remembers where the thumb was gripped, so that it does not jump to the pointer on
            // the first move.
            thumbGrab_ = p.y - thumb.top;
            CaptureMouse();
        } else if (!thumb.IsEmpty()) {
            OnVScroll(p.y < thumb.top ? scroll::PageUp : scroll::PageDown, 0, nullptr);
        }
        return;
    }
    // Mode and capture come before the selection, because the notification in SelectByUser may
    // destroy the list.
    drag_ = Drag::Items;
    CaptureMouse();
    SelectByUser(ItemAt(p));
}

void ListBox::OnMouseDoubleClick(MouseButton button, Point p, std::uint32_t modifiers)
{
    if (button != MouseButton::Left)
        return;
    // The second press of a quick pair comes here, so on the bar it is passed on as a plain press;
    // otherwise fast clicks on an arrow would lose steps.
    if (BarRect().Contains(p))
        return OnMouseDown(button, p, modifiers);
    const int index = ItemAt(p);
    if (index < 0)
        return;
    const WindowHandle self = Handle();
    SelectByUser(index);
    // The parent may have destroyed the list while it heard of the selection.
    if (notify_ && FromHandle(self) == this)
        NotifyParent(notify::DoubleClicked);
}

void ListBox::OnMouseMove(Point p, std::uint32_t, std::uint32_t)
{
    if (drag_ == Drag::Items) {
        const Rect area = ItemArea();
        // Outside the area, each move selects one item beyond the whole visible ones, which
        // scrolls by a line. With top 3 and 5 visible, a move below picks item 8 and the top
        // becomes 4.
        if (p.y < area.top) {
            SelectByUser(std::max(0, top_ - 1));
        } else if (p.y >= area.bottom) {
            SelectByUser(std::min(Count() - 1, top_ + VisibleCount()));
        } else {
            // The x is replaced by the area's left edge, so that the drag goes on when the pointer
            // leaves sideways.
            SelectByUser(ItemAt(Point{area.left, p.y}));
        }
    } else if (drag_ == Drag::Thumb) {
        const Rect bar = BarRect();
        const Rect thumb = ThumbRect();
        const int track = bar.Height() - 2 * ScrollBarWidth - thumb.Height();
        if (track <= 0)
            return;
        // Undoes the sum in ThumbRect: with 75 pixels of travel and 15 positions, an offset of 41
        // gives (615 + 37) / 75, position 8.
        const int offset = std::clamp(p.y - thumbGrab_ - (bar.top + ScrollBarWidth), 0, track);
        // Nearest position for the thumb's offset.
        const int position = (offset * MaxTop() + track / 2) / track;
        OnVScroll(scroll::ThumbTrack, position, nullptr);
    }
}

void ListBox::OnMouseUp(MouseButton button, Point, std::uint32_t)
{
    if (button != MouseButton::Left || drag_ == Drag::None)
        return;
    drag_ = Drag::None;
    if (MouseCapture() == this)
        ReleaseMouse();
}

void ListBox::OnCaptureLost() { drag_ = Drag::None; }

void ListBox::OnKeyDown(Key key, std::uint32_t)
{
    if (Count() == 0)
        return;
    // With 5 visible a page is 4, the way from the first item shown to the last whole one. Without
    // a selection, the arrows pick the top item and the pages count from it.
    const int page = std::max(1, VisibleCount() - 1);
    const int current = selection_;
    switch (key) {
    case Key::Up:
        SelectByUser(current < 0 ? top_ : std::max(0, current - 1));
        break;
    case Key::Down:
        SelectByUser(current < 0 ? top_ : std::min(Count() - 1, current + 1));
        break;
    case Key::PageUp:
        SelectByUser(std::max(0, (current < 0 ? top_ : current) - page));
        break;
    case Key::PageDown:
        SelectByUser(std::min(Count() - 1, (current < 0 ? top_ : current) + page));
        break;
    case Key::Home:
        SelectByUser(0);
        break;
    case Key::End:
        SelectByUser(Count() - 1);
        break;
    default:
        break;
    }
}

void ListBox::OnFocusGained(Window*) { Invalidate(false); }
void ListBox::OnFocusLost(Window*) { Invalidate(false); }

void ListBox::OnVScroll(int code, int position, Window*)
{
    // A full view, unlike the page keys, and the selection stays. SetTopIndex clamps the result,
    // so no case checks its range.
    const int page = std::max(1, VisibleCount());
    switch (code) {
    case scroll::LineUp:
        SetTopIndex(top_ - 1);
        break;
    case scroll::LineDown:
        SetTopIndex(top_ + 1);
        break;
    case scroll::PageUp:
        SetTopIndex(top_ - page);
        break;
    case scroll::PageDown:
        SetTopIndex(top_ + page);
        break;
    case scroll::ThumbPosition:
    case scroll::ThumbTrack:
        SetTopIndex(position);
        break;
    case scroll::Top:
        SetTopIndex(0);
        break;
    case scroll::Bottom:
        SetTopIndex(MaxTop());
        break;
    default:
        break;
    }
}

void ListBox::OnMouseWheel(Point, int steps, std::uint32_t)
{
    // Up (positive) shows earlier items; the list moves, the selection stays.
    const long long delta = static_cast<long long>(steps) * wheelItems_;
    // Clamped in 64 bits before it is narrowed, so a large step count cannot wrap. From top 4, two
    // steps up at 3 items each give -2, which becomes 0.
    const long long top = std::clamp<long long>(top_ - delta, 0, MaxTop());
    SetTopIndex(static_cast<int>(top));
}

bool ListBox::OnEraseBackground(Surface&) { return true; }  // OnPaint covers every pixel

void ListBox::DrawListItem(
    Surface& surface, int index, const Rect& rect, bool selected, bool focused)
{
    const Font& font = GetFont();
    surface.Fill(rect, selected ? control_color::Selection : control_color::Window);
    surface.SetFont(font.shared_from_this());
    surface.SetInkColor(selected
            ? control_color::SelectionText
            : (IsEnabled() ? control_color::WindowText : control_color::GrayText));
    surface.SetBackgroundMode(BackgroundMode::Transparent);
    surface.SetTextAlignment(TextAlign::Left);
    const int average = font.Metrics().averageCharWidth;
    // With an average width of 6, a stop at 40 units lies at 40 * 6 / 4 = 60 pixels. Stops after
    // the 32nd are ignored.
    std::array<int, 32> stops{};
    const std::size_t count = std::min(tabStops_.size(), stops.size());
    for (std::size_t i = 0; i < count; ++i)
        stops[i] = tabStops_[i] * average / 4;
    DrawTabbedText(surface, rect.left + 2, rect.top, items_[index].text,
        std::span(stops.data(), count), DefaultTabDialogUnits * average / 4);
    if (focused)
        surface.DrawFocusFrame(rect);
}

void ListBox::PaintScrollBar(Surface& surface)
{
    const Rect bar = BarRect();
    if (bar.IsEmpty())
        return;
    const bool scrollable = MaxTop() > 0;
    surface.Fill(bar, Rgb(236, 234, 230));
    DrawArrow(
        surface, Rect{bar.left, bar.top, bar.right, bar.top + ScrollBarWidth}, true, scrollable);
    DrawArrow(surface, Rect{bar.left, bar.bottom - ScrollBarWidth, bar.right, bar.bottom}, false,
        scrollable);
    const Rect thumb = ThumbRect();
    if (!thumb.IsEmpty()) {
        surface.Fill(thumb, control_color::Face);
        DrawRaisedEdge(surface, thumb);
    }
}

void ListBox::OnPaint(Surface& surface, const Rect&)
{
    const Rect r = ClientRect();
    if (border_)
        DrawSunkenEdge(surface, r);
    // Must come before the clip is narrowed to the item area, which would cut the bar off.
    PaintScrollBar(surface);
    const Rect area = ItemArea();
    surface.Fill(area, control_color::Window);
    // The last item may show only in part.
    surface.IntersectClip(area);
    const bool focused = Focus() == this;
    for (int i = top_; i < Count(); ++i) {
        const Rect item = ItemRect(i);
        if (item.top >= area.bottom)
            break;
        const bool selected = i == selection_;
        if (ownerDraw_) {
            // The info lives on the stack, so the parent can use it only while Send runs. Showing
            // selection and focus is left to the parent.
            DrawItemInfo info;
            info.controlId = ControlId();
            info.control = this;
            info.itemIndex = i;
            info.surface = &surface;
            info.rect = item;
            info.itemData = items_[i].data;
            if (selected)
                info.state |= draw_item::Selected;
            if (selected && focused)
                info.state |= draw_item::Focused;
            if (!IsEnabled())
                info.state |= draw_item::Disabled;
            if (Window* parent = Parent()) {
                parent->Send(msg::DrawItem, static_cast<std::uint64_t>(ControlId()),
                    reinterpret_cast<std::int64_t>(&info));
            }
        } else {
            DrawListItem(surface, i, item, selected, selected && focused);
        }
    }
}

}  // namespace platform
