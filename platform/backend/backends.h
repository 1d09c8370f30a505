#pragma once

// The two backends StartPlatform chooses from. Internal to the platform.

#include <memory>
#include <string>

#include "platform/gfx/geometry.h"
#include "platform/window/backend.h"

namespace platform {

std::unique_ptr<Backend> CreateSdlBackend(std::string* error);
std::unique_ptr<Backend> CreateOffscreenBackend(Size desktop);
// Drops the offscreen desktop's idle handler (offscreen.h) and what it last presented.
void ResetOffscreenIdleHandler();

}  // namespace platform
