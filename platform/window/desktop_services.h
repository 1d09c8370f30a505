#pragma once

#include <string>
#include <string_view>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/geometry.h"

// The desktop as the windows see it, once StartPlatform (backend/desktop.h) has
// started it: its size, composing and presenting it, the clipboard and text input.
namespace platform {

bool PlatformStarted();

// The desktop the windows live on, (0, 0) at its top-left corner.
Rect DesktopRect();
// The factor the desktop is shown at on the display, in hundredths (135 for 1.35;
// 100 on a display that shows it pixel for pixel, and offscreen without a display).
int DisplayScalePercent();

// Composes every top-level window into the desktop framebuffer now and returns it
// (32 bits, top-down). Valid until the next call into the platform.
const Bitmap& ComposeDesktop();
// Puts the changed part of the desktop on the screen now (it also happens by itself
// when the loop runs out of work).
void PresentNow();
// A PNG of the desktop framebuffer.
bool SaveScreenshot(const std::string& path);

// The clipboard (text, UTF-8) and the platform's text input for edit fields.
void SetClipboardText(std::string_view text);
std::string ClipboardText();
void StartTextInput();
void StopTextInput();

}  // namespace platform
