#pragma once

#include <cstdint>

#include "platform/gfx/geometry.h"

namespace platform {

// A window as messages name it: stays valid after the window is gone (it then names
// nothing). 0 is no window.
using WindowHandle = std::uint64_t;

// Message ids. Ids from ProgramMessage up belong to the program (Window::OnProgramMessage);
// a thread's own messages (no window) may use any id the program likes, the queue
// gives meaning only to Quit.
namespace msg {
enum : std::uint32_t {
    None = 0,
    Create = 1,
    Destroy = 2,
    Move = 3,
    Size = 4,
    Show = 5,
    Enable = 6,
    Activate = 7,     // first: 1 active, 0 inactive
    ActivateApp = 8,  // first: 1 active, 0 inactive
    MouseActivate = 9,
    FocusGained = 10,
    FocusLost = 11,
    Paint = 12,
    EraseBackground = 13,
    Close = 14,
    Timer = 15,          // first: timer id; second: 1 when the timer has a callback
    Command = 16,        // first: command id | code << 32; second: the sending window's handle
    SystemCommand = 17,  // first: a SystemCommandKind
    Quit = 18,           // first: exit code
    KeyDown = 19,        // first: Key; second: modifier bits
    KeyUp = 20,
    Char = 21,       // first: Unicode code point; second: modifier bits
    MouseMove = 22,  // point: client coordinates; first: MouseButtonBits held; second: modifiers
    MouseDown = 23,  // first: MouseButton
    MouseUp = 24,
    MouseDoubleClick = 25,
    CaptureLost = 26,
    HitTest = 27,
    DrawItem = 28,      // second: DrawItemInfo*
    MeasureItem = 29,   // second: MeasureItemInfo*
    ControlColor = 30,  // second: ControlColorInfo*
    VScroll = 31,       // first: scroll code | position << 32; second: the bar's handle
    HScroll = 32,
    MouseWheel = 33,  // point: client coordinates; first: signed steps, up > 0; second: modifiers
    ProgramMessage = 1024,
};

// Messages whose second parameter points at something of the sender's (a surface, an
// item to draw or measure, the colours asked for). The pointer is good only while the
// sender waits, so these are sent and never posted: posting one is refused. The
// program's own ids (from ProgramMessage) carry numbers and handles only.
constexpr bool CarriesPointer(std::uint32_t id)
{
    return id == EraseBackground || id == DrawItem || id == MeasureItem || id == ControlColor;
}
}  // namespace msg

enum class SystemCommandKind : std::uint32_t { Close = 1, Minimize = 2, Restore = 3 };

enum class MouseButton : std::uint32_t { Left = 0, Right = 1, Middle = 2 };
namespace mouse {
enum : std::uint32_t { LeftHeld = 1, RightHeld = 2, MiddleHeld = 4 };
}

// Modifier bits of key and mouse messages.
namespace modifier {
enum : std::uint32_t { Shift = 1, Ctrl = 2, Alt = 4 };
}

// Key codes: letters are their upper-case ASCII code, digits their ASCII digit, and
// Enter, Escape, Backspace, Tab and Space their control codes.
enum class Key : std::uint32_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Enter = 13,
    Escape = 27,
    Space = 32,
    // '0'..'9' = 48..57, 'A'..'Z' = 65..90
    Left = 0x100,
    Up,
    Right,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Shift,
    Ctrl,
    Alt,
};
constexpr Key KeyOfChar(char c)
{
    return static_cast<Key>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

struct Message {
    WindowHandle window = 0;  // 0 for a message to the thread itself
    std::uint32_t id = msg::None;
    std::uint64_t first = 0;
    std::int64_t second = 0;
    Point point;             // mouse messages: client coordinates of the receiving window
    std::uint32_t time = 0;  // tick count (ms) when it was queued
};

// The two halves of Command's first parameter.
constexpr std::uint64_t CommandParam(int id, int code = 0)
{
    return static_cast<std::uint32_t>(id) |
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(code)) << 32);
}
constexpr int CommandId(std::uint64_t first)
{
    return static_cast<int>(static_cast<std::uint32_t>(first));
}
constexpr int CommandCode(std::uint64_t first)
{
    return static_cast<int>(static_cast<std::uint32_t>(first >> 32));
}

}  // namespace platform
