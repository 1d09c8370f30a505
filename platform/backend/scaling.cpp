#include "platform/backend/scaling.h"

#include <algorithm>

namespace platform {

int ScaleFactorFor(Size display)
{
    int byWidth = display.width / MinimumDesktop.width;
    int byHeight = display.height / MinimumDesktop.height;
    return std::max(1, std::min(byWidth, byHeight));
}

Size DesktopSizeFor(Size display, int factor)
{
    factor = std::max(factor, 1);
    return {display.width / factor, display.height / factor};
}

Point DisplayToDesktop(Point display, int factor)
{
    factor = std::max(factor, 1);
    // Floor division, so that points left of or above the display stay outside.
    auto down = [factor](int v) { return v >= 0 ? v / factor : -((-v + factor - 1) / factor); };
    return {down(display.x), down(display.y)};
}

}  // namespace platform
