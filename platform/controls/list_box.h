#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/control.h"

namespace platform {

// A list of strings with one selected item, a vertical scroll bar and tab stops.
// With the notify style it tells its parent of selection changes made by the user
// (SelectionChanged) and of double clicks (DoubleClicked). Owner-drawn lists have
// items of one height asked from the parent once (MeasureItem) and have the parent
// draw each item (DrawItem).
class ListBox : public Control {
public:
    static constexpr int ScrollBarWidth = 16;
    static constexpr int DefaultTabDialogUnits = 32;
    static constexpr int DefaultWheelItems = 3;

    int AddString(std::string_view text);                // index of the new item
    int InsertString(int index, std::string_view text);  // -1 appends; -1 back when out of range
    bool DeleteString(int index);
    void ResetContent();
    int Count() const { return static_cast<int>(items_.size()); }
    // The item's text; empty for an index out of range.
    const std::string& GetString(int index) const;
    void SetItemData(int index, std::uint64_t data);
    std::uint64_t ItemData(int index) const;

    // -1 when nothing is selected.
    int CurrentSelection() const { return selection_; }
    // -1 clears the selection; an index out of range is refused. Scrolls the item
    // into view. Sends nothing.
    bool SetCurrentSelection(int index);
    int TopIndex() const { return top_; }
    void SetTopIndex(int index);  // clamped so that the list stays full
    int VisibleCount() const;     // whole items that fit

    // Tab stops in dialog units (a quarter of the font's average character width),
    // ascending; none gives a stop every 32 dialog units.
    void SetTabStops(std::span<const int> dialogUnits);
    int ItemHeight() const;
    void SetItemHeight(int pixels);
    void SetOwnerDraw(bool on) { ownerDraw_ = on; }
    void SetNotify(bool on) { notify_ = on; }
    // A vertical scroll bar when the items do not all fit, or always (then without
    // a thumb while there is nothing to scroll).
    void SetScrollBar(bool on) { scrollBar_ = on; }
    void SetScrollBarAlways(bool on) { scrollBarAlways_ = on; }
    void SetBorder(bool on) { border_ = on; }
    // Items one notch of the mouse wheel scrolls (at least one).
    void SetWheelItems(int items) { wheelItems_ = std::max(1, items); }
    int WheelItems() const { return wheelItems_; }

    // In client coordinates; empty for an item out of range.
    Rect ItemRect(int index) const;
    // The item under a client point, or -1.
    int ItemAt(Point p) const;
    bool ScrollBarShown() const;

    bool WantsDialogKey(Key key) const override;

protected:
    std::uint32_t ClassStyle() const override { return style::DoubleClicks; }
    bool OnCreate() override;
    void OnPaint(Surface& surface, const Rect& dirty) override;
    bool OnEraseBackground(Surface& surface) override;
    void OnMouseDown(MouseButton button, Point p, std::uint32_t modifiers) override;
    void OnMouseDoubleClick(MouseButton button, Point p, std::uint32_t modifiers) override;
    void OnMouseMove(Point p, std::uint32_t buttonsHeld, std::uint32_t modifiers) override;
    void OnMouseUp(MouseButton button, Point p, std::uint32_t modifiers) override;
    void OnMouseWheel(Point p, int steps, std::uint32_t modifiers) override;
    void OnCaptureLost() override;
    void OnKeyDown(Key key, std::uint32_t modifiers) override;
    void OnFocusGained(Window* previous) override;
    void OnFocusLost(Window* next) override;
    void OnVScroll(int code, int position, Window* bar) override;

    // Draws one item that the list draws itself (not owner-drawn).
    virtual void DrawListItem(
        Surface& surface, int index, const Rect& rect, bool selected, bool focused);

private:
    struct Item {
        std::string text;
        std::uint64_t data = 0;
    };
    enum class Drag { None, Items, Thumb };

    Rect InnerRect() const;  // inside the border
    Rect ItemArea() const;   // inside the border, left of the scroll bar
    Rect BarRect() const;    // the scroll bar, empty when hidden
    Rect ThumbRect() const;
    int MaxTop() const;
    void SelectByUser(int index);
    void PaintScrollBar(Surface& surface);

    std::vector<Item> items_;
    std::vector<int> tabStops_;  // pixels
    int selection_ = -1;
    int top_ = 0;
    int itemHeight_ = 0;  // 0: the font's line height
    int wheelItems_ = DefaultWheelItems;
    bool ownerDraw_ = false;
    bool notify_ = false;
    bool scrollBar_ = false;
    bool scrollBarAlways_ = false;
    bool border_ = false;
    Drag drag_ = Drag::None;
    int thumbGrab_ = 0;  // pointer y within the thumb when the drag began
};

}  // namespace platform
