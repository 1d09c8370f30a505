/*
 * Reports the display's size, depth and refresh rate, from SDL when its desktop is running and
 * otherwise from the desktop rectangle; the remaining calls do nothing.
 */
#include "platform/backend/startup_services.h"

#include <SDL.h>

#include "platform/backend/desktop.h"

namespace platform {

bool ReadDisplaySettings(DisplaySettings& out)
{
    // A failed query therefore leaves the defaults in out, not the caller's old values.
    out = DisplaySettings{};
    if (PlatformStarted() && CurrentBackend() == BackendKind::Sdl) {
        // The display the desktop window covers.
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return false;
        out.width = mode.w;
        out.height = mode.h;
        out.bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
        out.refreshRate = mode.refresh_rate;
        out.fixedFormat = false;
        return true;
    }
    const Rect desktop = DesktopRect();
    // An empty desktop rectangle is reported as 1024 by 768.
    out.width = desktop.Width() > 0 ? desktop.Width() : 1024;
    out.height = desktop.Height() > 0 ? desktop.Height() : 768;
    return true;
}

bool RestoreDisplaySettings() { return true; }
bool StartSockets() { return true; }
void StopSockets() { }

}  // namespace platform
