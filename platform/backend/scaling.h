#pragma once

#include "platform/gfx/geometry.h"

namespace platform {

// Smallest desktop the program is laid out for.
constexpr Size MinimumDesktop{1024, 768};

// The largest whole factor that still leaves a desktop of at least 1024 x 768 (1 for
// displays smaller than that).
int ScaleFactorFor(Size display);
// The virtual desktop of a display presented at that factor.
Size DesktopSizeFor(Size display, int factor);
// A pointer position on the display mapped back to the desktop.
Point DisplayToDesktop(Point display, int factor);

}  // namespace platform
