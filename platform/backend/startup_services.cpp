#include "platform/backend/startup_services.h"

#include "platform/backend/desktop.h"

namespace platform {

bool ReadDisplaySettings(DisplaySettings& out)
{
    Rect desktop = DesktopRect();
    out = DisplaySettings{};
    out.width = desktop.Width() > 0 ? desktop.Width() : 1024;
    out.height = desktop.Height() > 0 ? desktop.Height() : 768;
    return true;
}

bool RestoreDisplaySettings() { return true; }
bool StartSockets() { return true; }
void StopSockets() { }

}  // namespace platform
