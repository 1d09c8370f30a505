#pragma once

#include <string>

namespace platform {

// Desktop services the start-up calls. Nothing here changes display modes or needs a
// socket library, so they succeed without doing anything.
struct DisplaySettings {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    int refreshRate = 60;
};
// The settings stored for the current display.
bool ReadDisplaySettings(DisplaySettings& out);
bool RestoreDisplaySettings();
bool StartSockets();
void StopSockets();

}  // namespace platform
