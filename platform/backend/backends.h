#pragma once

// The two backends StartPlatform chooses from. Internal to the platform.

#include <memory>
#include <string>

#include "platform/gfx/geometry.h"
#include "platform/window/backend.h"

namespace platform {

// askedPercent: the display factor asked for (scaling.h), 0 for the largest the
// display takes.
std::unique_ptr<Backend> CreateSdlBackend(int askedPercent, std::string* error);
std::unique_ptr<Backend> CreateOffscreenBackend(Size desktop);
// An offscreen desktop shown on a display of that size at the factor asked for: its
// presentation step draws the display's picture as the SDL backend draws the screen.
std::unique_ptr<Backend> CreateOffscreenBackend(Size display, int askedPercent);
// Drops the offscreen desktop's idle handler (offscreen.h) and what it last presented.
void ResetOffscreenIdleHandler();

}  // namespace platform
