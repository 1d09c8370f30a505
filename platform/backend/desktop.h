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
// PALLOMAR_DESKTOP_SIZE ("1024x768" when unset). False (with a message on standard
// error) when the backend cannot start, e.g. no display.
bool StartPlatform();
bool StartPlatform(BackendKind kind);
// Destroys the remaining windows and closes the backend. Safe to call twice.
void StopPlatform();
BackendKind CurrentBackend();

}  // namespace platform
