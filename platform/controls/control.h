#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/gfx/color.h"
#include "platform/gfx/surface.h"
#include "platform/text/font.h"
#include "platform/window/window.h"

namespace platform {

// Notification codes controls send to their parent in the Command message.
// Clicked is 0, so that a click reads as a plain command of the control's id.
namespace notify {
enum : int {
    Clicked = 0,
    SelectionChanged = 1,  // list box, with its notify style
    DoubleClicked = 2,     // list box, with its notify style
    Changed = 3,           // edit field: the user changed the text
    LimitReached = 4,      // edit field: typing stopped at the length limit
};
}

// Codes of the VScroll and HScroll messages (the position rides along with
// ThumbPosition and ThumbTrack).
namespace scroll {
enum : int {
    LineUp = 0,
    LineDown = 1,
    PageUp = 2,
    PageDown = 3,
    ThumbPosition = 4,  // the thumb was let go at the position
    ThumbTrack = 5,     // the thumb is being dragged through the position
    Top = 6,
    Bottom = 7,
    EndScroll = 8,
};
}
// The first parameter of a VScroll or HScroll message.
constexpr std::uint64_t ScrollParam(int code, int position = 0)
{
    return static_cast<std::uint32_t>(code) |
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(position)) << 32);
}

// The colours of the plain controls and dialogs.
namespace control_color {
inline constexpr Color Face = Rgb(212, 208, 200);
inline constexpr Color Highlight = Rgb(255, 255, 255);
inline constexpr Color Shadow = Rgb(128, 128, 128);
inline constexpr Color DarkShadow = Rgb(64, 64, 64);
inline constexpr Color Window = Rgb(255, 255, 255);
inline constexpr Color WindowText = Rgb(0, 0, 0);
inline constexpr Color GrayText = Rgb(128, 128, 128);
inline constexpr Color Selection = Rgb(10, 36, 106);
inline constexpr Color SelectionText = Rgb(255, 255, 255);
inline constexpr Color ActiveCaption = Rgb(10, 36, 106);
inline constexpr Color CaptionText = Rgb(255, 255, 255);
}  // namespace control_color

// Base of the plain controls: a child window with a font and the keys it keeps
// from the dialog manager.
class Control : public Window {
public:
    // The font the control draws with (the default font when none was set).
    const Font& GetFont() const { return font_ ? *font_ : *Font::Default(); }
    void SetFont(std::shared_ptr<Font> font, bool repaint = true);

    // A dialog turns Enter, Escape and Tab into commands and focus moves unless the
    // focused control wants the key itself.
    virtual bool WantsDialogKey(Key key) const;
    // Reached with Tab.
    bool IsTabStop() const { return tabStop_; }
    void SetTabStop(bool on) { tabStop_ = on; }
    // Radio buttons check one of their group: the controls from one marked as a
    // group start up to the next one.
    bool IsGroupStart() const { return groupStart_; }
    void SetGroupStart(bool on) { groupStart_ = on; }

protected:
    // Sends Command(own id, code) to the parent.
    void NotifyParent(int code);

private:
    std::shared_ptr<Font> font_;
    bool tabStop_ = false;
    bool groupStart_ = false;
};

// Bevelled borders of the plain controls.
void DrawRaisedEdge(Surface& surface, const Rect& rect);
void DrawSunkenEdge(Surface& surface, const Rect& rect);
// A one-pixel frame.
void DrawFrame(Surface& surface, const Rect& rect, Color color);

}  // namespace platform
