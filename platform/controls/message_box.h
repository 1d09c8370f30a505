#pragma once

#include <string_view>

#include "platform/window/window.h"

namespace platform {

enum class MessageBoxIcon { None, Information, Warning, Error };

// A modal box with an icon, the text (lines split at line feeds, long lines
// wrapped at blanks), the caption and an OK button, centred over the owner's
// top-level window or, without an owner, over the desktop: it works before any
// other window exists. Enter, Escape and the OK button close it. Returns 1 (OK),
// or -1 when it could not be shown (the desktop has not started: the text then goes
// to standard error so that it is not lost).
int ShowMessageBox(Window* owner, std::string_view text, std::string_view caption,
    MessageBoxIcon icon = MessageBoxIcon::None);

}  // namespace platform
