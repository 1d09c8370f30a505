#pragma once

#include "platform/controls/control.h"

namespace platform {

enum class ButtonKind {
    Push,       // sends Clicked when released over it
    OwnerDraw,  // a push button whose parent draws it (DrawItem)
    CheckBox,   // toggles itself when clicked
    Radio,      // checks itself and unchecks the other radio buttons of its group
    GroupBox,   // a labelled frame; takes no input
};

// Push buttons, check boxes, radio buttons and group boxes. A press captures the
// mouse; releasing inside clicks, releasing outside does nothing. Space clicks the
// focused button.
class Button : public Control {
public:
    explicit Button(ButtonKind kind = ButtonKind::Push)
        : kind_(kind)
    {
    }

    ButtonKind Kind() const { return kind_; }
    // The default push button answers Enter in its dialog and wears a dark frame.
    bool IsDefault() const { return default_; }
    void SetDefault(bool on);
    bool IsChecked() const { return checked_; }
    void SetCheck(bool checked);  // repaints; sends nothing
    bool IsPressed() const { return pressed_; }

    // What a click does: toggles a check box, checks a radio button, then tells the
    // parent.
    void Click();

    bool WantsDialogKey(Key key) const override;

protected:
    std::uint32_t ClassStyle() const override { return style::DoubleClicks; }
    void OnPaint(Surface& surface, const Rect& dirty) override;
    bool OnEraseBackground(Surface& surface) override;
    void OnMouseDown(MouseButton button, Point p, std::uint32_t modifiers) override;
    void OnMouseDoubleClick(MouseButton button, Point p, std::uint32_t modifiers) override;
    void OnMouseMove(Point p, std::uint32_t buttonsHeld, std::uint32_t modifiers) override;
    void OnMouseUp(MouseButton button, Point p, std::uint32_t modifiers) override;
    void OnCaptureLost() override;
    void OnKeyDown(Key key, std::uint32_t modifiers) override;
    void OnKeyUp(Key key, std::uint32_t modifiers) override;
    void OnFocusGained(Window* previous) override;
    void OnFocusLost(Window* next) override;
    HitArea OnHitTest(Point desktopPoint) override;

private:
    void SetPressed(bool pressed);
    void UncheckGroupSiblings();
    void PaintPush(Surface& surface, const Rect& r);
    void PaintMark(Surface& surface, const Rect& r);
    void PaintGroupBox(Surface& surface, const Rect& r);

    ButtonKind kind_;
    bool default_ = false;
    bool checked_ = false;
    bool pressed_ = false;
    bool tracking_ = false;  // the mouse button went down on us and is still held
};

}  // namespace platform
