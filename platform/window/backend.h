#pragma once

// What the window system needs from a desktop: its size, putting the framebuffer on
// the screen, desktop events, and sleeping until one comes. The window system calls
// down into it; the backends (backend/) implement it, and StartPlatform, above both,
// hands one to the window system. Internal to the platform.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gfx/backing_store.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/geometry.h"

namespace platform {

class Backend {
public:
    virtual ~Backend() = default;
    virtual Size DesktopSize() const = 0;
    // The factor the desktop is shown at on the display, in hundredths (135 for 1.35).
    virtual int ScalePercent() const { return 100; }
    // Puts the areas (desktop coordinates) of the composed framebuffer on the screen.
    virtual void Present(const Bitmap& framebuffer, const RectList& areas) = 0;
    // Turns the desktop events that wait into input messages (WindowSystem::QueueInput).
    virtual void Poll() = 0;
    // Sleeps until a desktop event arrives, Wake is called or timeoutMs pass.
    virtual void WaitForEvents(std::uint32_t timeoutMs) = 0;
    // Any thread: ends a WaitForEvents early.
    virtual void Wake() = 0;
    // Called when a loop would sleep with nothing to do; true after doing something
    // (the offscreen desktop's idle handler).
    virtual bool RunIdleHandler() { return false; }
    virtual void SetClipboardText(std::string_view text) { clipboard_ = std::string(text); }
    virtual std::string ClipboardText() { return clipboard_; }
    virtual void StartTextInput() { }
    virtual void StopTextInput() { }
    // The title the desktop shows for the program: its main window's text.
    virtual void SetTitle(const std::string&) { }
    // The program's picture on the desktop: its main window's icon.
    virtual void SetIcon(const Bitmap&) { }

private:
    std::string clipboard_;
};

}  // namespace platform
