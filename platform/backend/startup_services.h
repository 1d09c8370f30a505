#pragma once

#include <string>

namespace platform {

// Desktop services the start-up calls. Nothing here changes display modes or needs a
// socket library, so they succeed without doing anything.
struct DisplaySettings {
    int width = 0;  // the display's own pixels, not the desktop's (the factor divides them)
    int height = 0;
    int bitsPerPixel = 32;
    int refreshRate = 60;  // hertz; 0 when the display does not tell
    // The format is not the display's own but fixed: 32 bits at 60 hertz on the
    // offscreen desktop and before the desktop has started.
    bool fixedFormat = true;
};
// The settings of the current display: on the SDL desktop its real mode (colour depth
// and refresh rate as the display reports them); false when the display cannot be
// asked.
bool ReadDisplaySettings(DisplaySettings& out);
bool RestoreDisplaySettings();
bool StartSockets();
void StopSockets();

}  // namespace platform
