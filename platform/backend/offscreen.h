#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"
#include "platform/window/message.h"

// The offscreen desktop: no display at all. Tests inject input at desktop points,
// move the virtual clock on, and read the framebuffer's pixels. Injected input waits
// in the queue like real input; ProcessPending (window.h) or a loop handles it.
namespace platform::offscreen {

bool Active();

void MouseMove(Point desktop);
void MouseDown(Point desktop, MouseButton button = MouseButton::Left);
void MouseUp(Point desktop, MouseButton button = MouseButton::Left);
void Click(Point desktop, MouseButton button = MouseButton::Left);  // move, down, up
// Turns the wheel over a desktop point: steps notches, positive away from the user (up).
void Wheel(Point desktop, int steps, std::uint32_t modifiers = 0);
void KeyDown(Key key, std::uint32_t modifiers = 0);
void KeyUp(Key key, std::uint32_t modifiers = 0);
void PressKey(Key key, std::uint32_t modifiers = 0);  // down, up
void TypeText(std::string_view utf8);                 // Char messages, one per code point
void ActivateApp(bool active);
void CloseRequest();  // the desktop asks the program to close (the window manager's close)

// Moves the virtual clock on by ms, handling every timer tick that falls due on the way
// (one tick per timer at a time, as a real clock would) and everything pending.
void Advance(std::uint32_t ms);

// Called when a loop on the offscreen desktop would sleep with nothing to do. Return
// true after doing something (injecting input, posting, ending a dialog). Without a
// handler, or when it returns false, the virtual clock jumps to the next timer; with
// no timer either the program could never wake, so it stops with a message.
void SetIdleHandler(std::function<bool()> handler);

// A scripted session for a program on the offscreen desktop, from the file that
// $PALLOMAR_OFFSCREEN_SCRIPT names (StartPlatform reads it). One step a line, each
// taken the next time the program waits for input, so the first comes once start-up
// has drawn everything:
//   move X Y, down X Y, up X Y   the pointer at a desktop point (the left button)
//   wait MS                      the virtual clock moves on by MS milliseconds
//   screenshot FILE              the composed desktop saved as a PNG (with a
//                                display: what the display shows)
//   close                        the desktop's close request
// Blank lines and lines starting with # are passed over; the script ends before a
// line that is no step, with a message. Once it has ended the program runs on with
// no input. False when the file cannot be read.
bool RunScript(const std::string& path);

// Pixels of the composed desktop.
Color PixelAt(Point desktop);
// The areas (desktop coordinates) the last PresentNow put on the screen.
std::vector<Rect> LastPresented();
// What a display shows of the desktop, when PALLOMAR_DISPLAY_SIZE gave the offscreen
// desktop one (StartPlatform): the changes put on it first, then its picture, drawn
// as the SDL backend draws the screen at the display factor. Empty without a display.
Bitmap DisplayPicture();
// The title and the icon the program last gave the desktop for itself (its main
// window's text and icon); empty until it gave one.
std::string Title();
Bitmap Icon();

}  // namespace platform::offscreen
