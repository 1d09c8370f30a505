#pragma once
// The skinned dialogs the main frame opens, at the face's corner over the frame.

#include <functional>
#include <string_view>

#include "engine/time_control.h"
#include "platform/gfx/geometry.h"
#include "platform/window/window.h"

// The dialog of that script, run to its end: its result, or -1 when the script is
// missing.
int RunFrameDialog(std::string_view script, platform::Window* owner, platform::Point corner);
// The text in a fading message; returns when it has faded.
void RunFadingMessage(std::string_view text, platform::Window* owner, platform::Point corner);
// The search-limit dialogs on the controls in force; apply gets a confirmed pair.
using LimitsApplier = std::function<void(const TimeControl& primary, const TimeControl& secondary)>;
void RunSearchLimitsDialog(platform::Window* owner, platform::Point corner,
    const TimeControl& primary, const TimeControl& secondary, LimitsApplier apply);
