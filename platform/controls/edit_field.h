#pragma once

#include <string>
#include <string_view>

#include "platform/controls/control.h"

namespace platform {

// A single-line edit field: caret, selection, typing (the platform's text input
// while it has the focus), Backspace, Delete, Home, End and the arrows (Shift
// selects; Ctrl moves by words), Ctrl+Backspace (the word before the caret), Ctrl+A,
// and copy, cut and paste through the clipboard (Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Insert,
// Shift+Insert, Shift+Delete). The text scrolls sideways to
// keep the caret in view. Before drawing it asks its parent for its colours
// (ControlColor: text colour and background on the surface, background brush).
// Positions are counted in characters (code points) of its UTF-8 text.
class EditField : public Control {
public:
    static constexpr int DefaultLimit = 30000;

    // Replaces the text; the caret goes to the start and nothing is selected.
    // Programmatic changes ignore the limit and send no notification.
    void SetEditText(std::string_view text);
    const std::string& EditText() const { return Text(); }

    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    // Most characters the user can type or paste; at least 1.
    int Limit() const { return limit_; }
    void SetLimit(int characters);
    bool HasBorder() const { return border_; }
    void SetBorder(bool on);
    // Lets Enter reach the field instead of becoming the dialog's default command.
    void SetWantsEnter(bool on) { wantsEnter_ = on; }

    int CaretPosition() const;
    int SelectionStart() const;
    int SelectionEnd() const;
    // Selects from anchor to caret (either order); -1 for the caret means the end.
    void SetSelection(int anchor, int caret);
    void SelectAll() { SetSelection(0, -1); }
    std::string SelectedText() const;
    // Replaces the selection (or inserts at the caret) as typing would: read-only
    // fields refuse, the limit applies, line breaks and control characters are left
    // out. Returns whether anything changed.
    bool ReplaceSelection(std::string_view text);

    void Copy() const;
    void Cut();
    void Paste();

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
    void OnCaptureLost() override;
    void OnKeyDown(Key key, std::uint32_t modifiers) override;
    void OnChar(char32_t ch, std::uint32_t modifiers) override;
    void OnFocusGained(Window* previous) override;
    void OnFocusLost(Window* next) override;

private:
    int Inset() const { return border_ ? 3 : 1; }
    void Normalize();  // caret and anchor inside the text, on character boundaries
    std::size_t PreviousBoundary(std::size_t pos) const;
    std::size_t NextBoundary(std::size_t pos) const;
    std::size_t NextWordStart(std::size_t pos) const;  // after the word and the spaces behind it
    std::size_t PreviousWordStart(std::size_t pos) const;
    std::size_t ByteOffset(int characters) const;
    int CharacterIndex(std::size_t byteOffset) const;
    std::size_t OffsetAtX(int x) const;  // client x to the nearest character boundary
    int WidthTo(std::size_t byteOffset) const;
    void MoveCaret(std::size_t pos, bool extend);
    void DeleteRange(std::size_t from, std::size_t to);
    void ScrollToCaret();
    void Changed();

    std::size_t caret_ = 0;  // byte offsets into Text()
    std::size_t anchor_ = 0;
    int scroll_ = 0;  // pixels of text scrolled off the left edge
    int limit_ = DefaultLimit;
    bool readOnly_ = false;
    bool border_ = false;
    bool wantsEnter_ = false;
    bool selecting_ = false;  // the mouse button is held after a press in the field
};

}  // namespace platform
