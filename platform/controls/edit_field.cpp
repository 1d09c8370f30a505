/*
 * Edits one line of UTF-8 text held by the window itself; the field adds a caret, an anchor and a
 * scroll offset. The selection is the range between caret_ and anchor_, in either order, and is
 * empty when they are equal. Keys and mouse turn into offsets that go to MoveCaret, while edits go
 * through ReplaceSelection or DeleteRange and end in Changed, which scrolls, repaints and tells
 * the parent. Text can also be replaced without these offsets being updated, so the input handlers
 * that use them call Normalize first.
 */
#include "platform/controls/edit_field.h"

#include <algorithm>

#include "platform/text/text_draw.h"
#include "platform/text/utf8.h"
#include "platform/window/desktop_services.h"

namespace platform {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx. In C3 A9, the two bytes of é, A9 masked with C0
// gives 80, so A9 is never a place for the caret.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Ctrl+arrows and Ctrl+Backspace stop where the kind of character changes: runs of
// letters and digits (any non-ASCII character counts as a letter), runs of
// punctuation, and the spaces after either.
enum class CharKind { Space, Word, Punctuation };

CharKind KindOf(char32_t c)
{
    // The no-break space (A0) must be tested here, before the rule below that makes any character
    // from 80 up part of a word.
    if (c == ' ' || c == '\t' || c == 0xA0)
        return CharKind::Space;
    if (c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
        (c >= 'A' && c <= 'Z'))
        return CharKind::Word;
    return CharKind::Punctuation;
}

// pos is a copy, so the advance made by DecodeUtf8 does not reach the caller. It must lie inside
// the text.
CharKind KindAt(std::string_view text, std::size_t pos) { return KindOf(DecodeUtf8(text, pos)); }

// What may be typed or pasted into a single line: line breaks end the text, other
// control characters are dropped.
std::string SingleLine(std::string_view text)
{
    // "ab", a tab, "c", a line break and "d" give "abc": the tab is dropped and the break ends the
    // text.
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t cp = DecodeUtf8(text, pos);
        if (cp == '\r' || cp == '\n')
            break;
        if (cp < 0x20 || cp == 0x7F)
            continue;
        out.append(text.substr(start, pos - start));
    }
    return out;
}

}  // namespace

bool EditField::OnCreate()
{
    Normalize();
    return true;
}

void EditField::SetEditText(std::string_view text)
{
    SetText(text);
    caret_ = anchor_ = 0;
    scroll_ = 0;
    Invalidate(false);
}

void EditField::SetReadOnly(bool on)
{
    readOnly_ = on;
    Invalidate(false);
}

// Text that is already longer is not shortened; ReplaceSelection then finds no room until enough
// has been deleted.
void EditField::SetLimit(int characters) { limit_ = std::max(1, characters); }

void EditField::SetBorder(bool on)
{
    border_ = on;
    Invalidate(false);
}

bool EditField::WantsDialogKey(Key key) const
{
    // Arrows, Home, End and friends are the field's own; Enter only when asked.
    if (key == Key::Enter)
        return wantsEnter_;
    // Escape and Tab stay with the dialog, so a focused field can still be left or the dialog
    // cancelled.
    return key != Key::Escape && key != Key::Tab;
}

void EditField::Normalize()
{
    const std::string& text = Text();
    caret_ = std::min(caret_, text.size());
    anchor_ = std::min(anchor_, text.size());
    // An offset equal to the text's size is a valid boundary with no byte to look at, hence the
    // upper test. An offset of 1 inside a lone two-byte character moves back to 0.
    while (caret_ > 0 && caret_ < text.size() && IsContinuation(text[caret_]))
        --caret_;
    while (anchor_ > 0 && anchor_ < text.size() && IsContinuation(text[anchor_]))
        --anchor_;
}

std::size_t EditField::PreviousBoundary(std::size_t pos) const
{
    const std::string& text = Text();
    if (pos == 0)
        return 0;
    --pos;
    while (pos > 0 && IsContinuation(text[pos]))
        --pos;
    return pos;
}

std::size_t EditField::NextBoundary(std::size_t pos) const
{
    const std::string& text = Text();
    if (pos >= text.size())
        return text.size();
    DecodeUtf8(text, pos);
    return pos;
}

// In "foo, bar", 0 leads to 3, where the punctuation begins, and 3 leads to 5, past the comma and
// its space.
std::size_t EditField::NextWordStart(std::size_t pos) const
{
    const std::size_t end = Text().size();
    if (pos >= end)
        return end;
    const CharKind first = KindAt(Text(), pos);
    if (first != CharKind::Space)
        while (pos < end && KindAt(Text(), pos) == first)
            pos = NextBoundary(pos);
    while (pos < end && KindAt(Text(), pos) == CharKind::Space)
        pos = NextBoundary(pos);
    return pos;
}

// Looks at the character before pos: first back over spaces, then over the run of one kind. In
// "foo bar" with two trailing spaces, 9 goes to 7 and then to 4.
std::size_t EditField::PreviousWordStart(std::size_t pos) const
{
    while (pos > 0 && KindAt(Text(), PreviousBoundary(pos)) == CharKind::Space)
        pos = PreviousBoundary(pos);
    if (pos == 0)
        return 0;
    const CharKind kind = KindAt(Text(), PreviousBoundary(pos));
    while (pos > 0 && KindAt(Text(), PreviousBoundary(pos)) == kind)
        pos = PreviousBoundary(pos);
    return pos;
}

// Stops at the end of the text, so a count that is too large gives the text's size.
std::size_t EditField::ByteOffset(int characters) const
{
    const std::string& text = Text();
    std::size_t pos = 0;
    for (int i = 0; i < characters && pos < text.size(); ++i)
        DecodeUtf8(text, pos);
    return pos;
}

int EditField::CharacterIndex(std::size_t byteOffset) const
{
    return static_cast<int>(Utf8Length(std::string_view(Text()).substr(0, byteOffset)));
}

// The getters are const and cannot call Normalize, so they clamp the offsets for themselves.
int EditField::CaretPosition() const { return CharacterIndex(std::min(caret_, Text().size())); }
int EditField::SelectionStart() const
{
    return CharacterIndex(std::min({caret_, anchor_, Text().size()}));
}
int EditField::SelectionEnd() const
{
    return CharacterIndex(std::min(std::max(caret_, anchor_), Text().size()));
}

void EditField::SetSelection(int anchor, int caret)
{
    const std::size_t end = Text().size();
    // A negative anchor means the end of the text too, just as it does for the caret.
    anchor_ = anchor < 0 ? end : ByteOffset(anchor);
    caret_ = caret < 0 ? end : ByteOffset(caret);
    ScrollToCaret();
    Invalidate(false);
}

std::string EditField::SelectedText() const
{
    const std::size_t size = Text().size();
    const std::size_t from = std::min({caret_, anchor_, size});
    const std::size_t to = std::min(std::max(caret_, anchor_), size);
    return Text().substr(from, to - from);
}

int EditField::WidthTo(std::size_t byteOffset) const
{
    return GetFont().Extent(std::string_view(Text()).substr(0, byteOffset)).width;
}

std::size_t EditField::OffsetAtX(int x) const
{
    const std::string& text = Text();
    const Font& font = GetFont();
    // Undoes the shift that OnPaint applies (inset minus scroll_), giving a position within the
    // unscrolled text.
    const int target = x - Inset() + scroll_;
    int pen = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const int advance = font.GlyphFor(DecodeUtf8(text, pos)).advance;
        // The left half of a glyph belongs to the boundary before it, the right half to the one
        // after. For an advance of 10 starting at 20, 24 gives the start and 25 goes on to the
        // next character.
        if (target < pen + advance / 2)
            return start;
        pen += advance;
    }
    return text.size();
}

// pos must already be a character boundary. Without extend the anchor follows the caret, which
// drops the selection.
void EditField::MoveCaret(std::size_t pos, bool extend)
{
    caret_ = pos;
    if (!extend)
        anchor_ = pos;
    ScrollToCaret();
    Invalidate(false);
}

void EditField::ScrollToCaret()
{
    if (!Exists())
        return;
    const int view = std::max(1, ClientRect().Width() - 2 * Inset());
    const int caretX = WidthTo(caret_);
    // Puts the caret in the last visible column. With a client width of 100 and a border, view is
    // 94; a caret at 120 sets scroll_ to 27 and is drawn 93 pixels into the view.
    if (caretX - scroll_ > view - 1)
        scroll_ = caretX - view + 1;
    if (caretX < scroll_)
        scroll_ = caretX;
    // Do not leave empty room on the right when the text got shorter.
    const int textWidth = WidthTo(Text().size());
    // The extra pixel keeps room for the caret behind the last character.
    scroll_ = std::clamp(scroll_, 0, std::max(0, textWidth - view + 1));
}

// Expects from not to be past to, both on character boundaries. It neither scrolls nor notifies,
// so callers finish with Changed.
void EditField::DeleteRange(std::size_t from, std::size_t to)
{
    std::string text = Text();
    text.erase(from, to - from);
    SetText(text);
    caret_ = anchor_ = from;
}

void EditField::Changed()
{
    ScrollToCaret();
    Invalidate(false);
    // Comes last because the parent may destroy the field while handling it; callers must not
    // touch members afterwards without checking.
    NotifyParent(notify::Changed);
}

bool EditField::ReplaceSelection(std::string_view typed)
{
    Normalize();
    if (readOnly_)
        return false;
    std::string insert = SingleLine(typed);
    const std::size_t from = std::min(caret_, anchor_);
    const std::size_t to = std::max(caret_, anchor_);
    const std::string& text = Text();
    // Characters that survive the replacement. With a limit of 10 and 9 characters of which 3 are
    // selected, 6 are kept and there is room for 4; a paste of 6 is cut to its first 4.
    const int kept = static_cast<int>(
        Utf8Length(text) - Utf8Length(std::string_view(text).substr(from, to - from)));
    const int room = std::max(0, limit_ - kept);
    bool cut = false;
    if (static_cast<int>(Utf8Length(insert)) > room) {
        std::size_t pos = 0;
        // Walks whole characters so that the cut never splits one. The insert is longer than room
        // here, so the loop cannot run past its end.
        for (int i = 0; i < room; ++i)
            DecodeUtf8(insert, pos);
        insert.resize(pos);
        cut = true;
    }
    // Nothing to put in (an empty paste, a full field) leaves the selection alone.
    if (insert.empty()) {
        if (cut)
            NotifyParent(notify::LimitReached);
        return false;
    }
    std::string changed = text;
    changed.replace(from, to - from, insert);
    SetText(changed);
    caret_ = anchor_ = from + insert.size();
    // Taken before the notification, since the member could no longer be read if the field were
    // gone. The test below compares the pointer without following it.
    const WindowHandle self = Handle();
    Changed();
    // The parent may have destroyed the field while it heard of the change.
    if (cut && FromHandle(self) == this)
        NotifyParent(notify::LimitReached);
    return true;
}

void EditField::Copy() const
{
    const std::string selected = SelectedText();
    // With nothing selected the clipboard keeps what it had.
    if (!selected.empty())
        SetClipboardText(selected);
}

void EditField::Cut()
{
    Normalize();
    // A read-only field does not even copy here; Copy itself still works on it.
    if (readOnly_ || caret_ == anchor_)
        return;
    Copy();
    DeleteRange(std::min(caret_, anchor_), std::max(caret_, anchor_));
    Changed();
}

// Read-only state, the limit and the single-line filter are all applied by ReplaceSelection.
void EditField::Paste() { ReplaceSelection(ClipboardText()); }

void EditField::OnKeyDown(Key key, std::uint32_t modifiers)
{
    Normalize();
    const bool shift = (modifiers & modifier::Shift) != 0;
    const bool ctrl = (modifiers & modifier::Ctrl) != 0;
    const std::size_t from = std::min(caret_, anchor_);
    const std::size_t to = std::max(caret_, anchor_);
    switch (key) {
    case Key::Left:
        if (ctrl)
            return MoveCaret(PreviousWordStart(caret_), shift);
        // Without Shift, an arrow first collapses a selection to its end on that side instead of
        // moving on by a character.
        if (!shift && from != to)
            return MoveCaret(from, false);
        return MoveCaret(PreviousBoundary(caret_), shift);
    case Key::Right:
        if (ctrl)
            return MoveCaret(NextWordStart(caret_), shift);
        if (!shift && from != to)
            return MoveCaret(to, false);
        return MoveCaret(NextBoundary(caret_), shift);
    case Key::Home:
        return MoveCaret(0, shift);
    case Key::End:
        return MoveCaret(Text().size(), shift);
    case Key::Backspace:
        if (readOnly_)
            return;
        if (from != to) {
            DeleteRange(from, to);
        } else if (caret_ > 0) {
            DeleteRange(ctrl ? PreviousWordStart(caret_) : PreviousBoundary(caret_), caret_);
        } else {
            return;
        }
        // Reached after a real deletion; with nothing to delete the branch above returns, so the
        // parent gets no false change notice.
        return Changed();
    case Key::Delete:
        // Shift+Delete is tested before the read-only check because Cut makes that check itself.
        if (shift)
            return Cut();
        if (readOnly_)
            return;
        if (from != to) {
            DeleteRange(from, to);
        } else if (caret_ < Text().size()) {
            DeleteRange(caret_, NextBoundary(caret_));
        } else {
            return;
        }
        return Changed();
    case Key::Insert:
        if (ctrl)
            return Copy();
        if (shift)
            return Paste();
        return;
    default:
        break;
    }
    if (ctrl && !shift) {
        if (key == Key('A'))
            return SelectAll();
        if (key == Key('C'))
            return Copy();
        if (key == Key('X'))
            return Cut();
        if (key == Key('V'))
            return Paste();
    }
}

void EditField::OnChar(char32_t ch, std::uint32_t modifiers)
{
    // Control characters (Backspace, Enter, Ctrl+letters) were handled as keys.
    if (ch < 0x20 || ch == 0x7F || (modifiers & (modifier::Ctrl | modifier::Alt)) == modifier::Ctrl)
        return;
    std::string typed;
    AppendUtf8(typed, ch);
    ReplaceSelection(typed);
}

void EditField::OnMouseDown(MouseButton button, Point p, std::uint32_t modifiers)
{
    if (button != MouseButton::Left)
        return;
    TakeFocus();
    // Follows TakeFocus so that a text change made during the change of focus is covered as well.
    Normalize();
    MoveCaret(OffsetAtX(p.x), (modifiers & modifier::Shift) != 0);
    selecting_ = true;
    // Keeps mouse moves coming while the pointer is dragged outside the field.
    CaptureMouse();
}

void EditField::OnMouseDoubleClick(MouseButton button, Point, std::uint32_t)
{
    if (button == MouseButton::Left)
        SetSelection(0, -1);
}

void EditField::OnMouseMove(Point p, std::uint32_t, std::uint32_t)
{
    if (!selecting_)
        return;
    const std::size_t pos = OffsetAtX(p.x);
    // Skips the scroll and repaint while the pointer stays nearest to the same boundary.
    if (pos != caret_)
        MoveCaret(pos, true);
}

void EditField::OnMouseUp(MouseButton button, Point, std::uint32_t)
{
    if (button != MouseButton::Left || !selecting_)
        return;
    selecting_ = false;
    // The capture may have gone to another window by now, and that one must not be released.
    if (MouseCapture() == this)
        ReleaseMouse();
}

// Without this, a drag whose capture was taken away would go on selecting at later mouse moves.
void EditField::OnCaptureLost() { selecting_ = false; }

void EditField::OnFocusGained(Window*)
{
    StartTextInput();
    // The caret and the selection are drawn with the focus alone, so gaining or losing it needs a
    // repaint.
    Invalidate(false);
}

void EditField::OnFocusLost(Window*)
{
    StopTextInput();
    Invalidate(false);
}

bool EditField::OnEraseBackground(Surface&) { return true; }  // OnPaint covers every pixel

void EditField::OnPaint(Surface& surface, const Rect&)
{
    Normalize();
    const Rect r = ClientRect();
    const Font& font = GetFont();
    surface.SetFont(font.shared_from_this());
    surface.SetInkColor(IsEnabled() ? control_color::WindowText : control_color::GrayText);
    surface.SetBackgroundMode(BackgroundMode::Opaque);
    surface.SetBackgroundColor(readOnly_ ? control_color::Face : control_color::Window);
    // The defaults set above and here are offered to the parent, which can change the surface's
    // colours or the background before anything is drawn.
    ControlColorInfo colors;
    colors.control = this;
    colors.surface = &surface;
    colors.background = readOnly_ || !IsEnabled() ? control_color::Face : control_color::Window;
    if (Window* parent = Parent())
        parent->Send(msg::ControlColor, 0, reinterpret_cast<std::int64_t>(&colors));
    if (colors.background)
        surface.Fill(r, *colors.background);
    if (border_)
        DrawSunkenEdge(surface, r);

    const int inset = Inset();
    // Keeps text that is scrolled sideways off the border and the margin.
    surface.IntersectClip(Rect{inset, inset, r.right - inset, r.bottom - inset});
    // Read after the parent has answered, so its choice of ink also colours the caret and is
    // restored after the selection.
    const Color textColor = surface.State().textColor;
    surface.SetTextAlignment(TextAlign::Left);
    // The background is already filled; opaque text would paint its own boxes over it and over the
    // selection bar.
    surface.SetBackgroundMode(BackgroundMode::Transparent);
    const int x = inset - scroll_;
    const int y = border_ ? inset - 1 : 0;
    DrawTextLine(surface, x, y, Text());

    const std::size_t from = std::min(caret_, anchor_);
    const std::size_t to = std::max(caret_, anchor_);
    const bool focused = Focus() == this;
    if (from != to && focused) {
        // Selected text in inverse colours; without kerning a piece of the line draws
        // exactly where it lies in the whole line.
        const int left = x + WidthTo(from);
        const int right = x + WidthTo(to);
        surface.Fill(Rect{left, y, right, y + font.Metrics().height}, control_color::Selection);
        surface.SetInkColor(control_color::SelectionText);
        DrawTextLine(surface, left, y, std::string_view(Text()).substr(from, to - from));
        surface.SetInkColor(textColor);
    }
    if (focused) {
        const int caretX = x + WidthTo(caret_);
        surface.Fill(Rect{caretX, y, caretX + 1, y + font.Metrics().height}, textColor);
    }
}

}  // namespace platform
