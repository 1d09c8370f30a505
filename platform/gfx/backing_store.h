#pragma once

#include <atomic>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/geometry.h"

namespace platform {

// The pixels of one top-level window and the part of them drawn since the desktop
// last composed them. Surfaces of the window and its children draw here.
struct BackingStore {
    Bitmap bitmap;
    Rect damage;  // store coordinates
    // Set whenever any store is drawn on; the desktop clears it when it composes.
    static inline std::atomic<bool> anyDamage{false};
};

}  // namespace platform
