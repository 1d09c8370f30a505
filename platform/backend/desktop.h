#pragma once

// Starting and stopping the desktop: chooses the backend and hands it to the window
// system. What the windows use of the desktop once it runs is in desktop_services.h,
// which comes with this header.

#include "platform/window/desktop_services.h"

namespace platform {

enum class BackendKind { Sdl, Offscreen };

// Starts the desktop on the calling thread, which becomes the desktop thread (the
// only one that may create windows). The backend comes from PALLOMAR_BACKEND
// ("offscreen" or "sdl", default sdl); the offscreen desktop's size from
// PALLOMAR_DESKTOP_SIZE ("1024x768" when unset), or, when PALLOMAR_DISPLAY_SIZE
// ("WxH") gives it a display, from that display shown at the display factor as the
// SDL backend shows the screen. False (with a message on standard error) when the
// backend cannot start, e.g. no display.
//
// The display factor (scaling.h) is PALLOMAR_SCALE ("1.35"; "1" shows the desktop
// pixel for pixel), else the one SetPreferredScale gave, else the largest the
// display takes.
bool StartPlatform();
bool StartPlatform(BackendKind kind);
// Destroys the remaining windows and closes the backend. Safe to call twice.
void StopPlatform();
// The factor of the next start in hundredths (135 for 1.35); 0, the default, for the
// largest the display takes. The program's own setting; PALLOMAR_SCALE comes first.
void SetPreferredScale(int percent);
BackendKind CurrentBackend();

}  // namespace platform
