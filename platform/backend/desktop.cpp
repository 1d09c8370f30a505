/*
 * Starts and stops the desktop as environment variables and the program's settings ask. Starting
 * picks a backend, works out its size or display factor and hands it over to the window system; a
 * script is loaded only once that runs. The offscreen kind uses the virtual clock, so stopping it
 * puts the real one back. A variable with an unusable value brings a message and the fallback.
 */
#include "platform/backend/desktop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend/backends.h"
#include "platform/backend/offscreen.h"
#include "platform/backend/scaling.h"
#include "platform/clock/clock.h"
#include "platform/window/window_system.h"

namespace platform {

namespace {

BackendKind currentKind = BackendKind::Sdl;
int preferredPercent = 0;

// The size a variable names, or fallback (with a message when it names none).
Size SizeFromEnvironment(const char* name, Size fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr)
        return fallback;
    int w = 0, h = 0;
    if (std::sscanf(text, "%dx%d", &w, &h) == 2 && w >= 16 && h >= 16 && w <= 8192 && h <= 8192)
        return {w, h};
    // A fallback of no width means that the size is optional, so the message has no size to name.
    if (fallback.width > 0)
        std::fprintf(stderr, "%s \"%s\" is not WIDTHxHEIGHT; using %dx%d\n", name, text,
            fallback.width, fallback.height);
    else
        std::fprintf(stderr, "%s \"%s\" is not WIDTHxHEIGHT; left out\n", name, text);
    return fallback;
}

int AskedScalePercent()
{
    const char* text = std::getenv("PALLOMAR_SCALE");
    // A variable set to nothing counts as unset and brings no message.
    if (text == nullptr || *text == '\0')
        return preferredPercent;
    int percent = 0;
    if (ParseScale(text, percent))
        return percent;
    std::fprintf(stderr,
        "PALLOMAR_SCALE \"%s\" is no factor from 1 to 8 (such as 1.35); using %s\n", text,
        preferredPercent > 0 ? ScaleText(preferredPercent).c_str() : "the largest that fits");
    return preferredPercent;
}

}  // namespace

bool StartPlatform()
{
    const char* name = std::getenv("PALLOMAR_BACKEND");
    if (name && std::strcmp(name, "offscreen") == 0)
        return StartPlatform(BackendKind::Offscreen);
    if (name && *name && std::strcmp(name, "sdl") != 0)
        std::fprintf(
            stderr, "PALLOMAR_BACKEND \"%s\" is neither sdl nor offscreen; using sdl\n", name);
    return StartPlatform(BackendKind::Sdl);
}

bool StartPlatform(BackendKind kind)
{
    // A desktop that already runs is left as it is. The call succeeds only on its own thread and
    // for the same kind.
    if (WindowSystem::Get())
        return WindowSystem::OnDesktopThread() && currentKind == kind;
    std::unique_ptr<Backend> backend;
    if (kind == BackendKind::Offscreen) {
        // The empty fallback leaves the width at 0 when no display is named; only then is
        // PALLOMAR_DESKTOP_SIZE read.
        if (const Size display = SizeFromEnvironment("PALLOMAR_DISPLAY_SIZE", {});
            display.width > 0)
            backend = CreateOffscreenBackend(display, AskedScalePercent());
        else
            backend =
                CreateOffscreenBackend(SizeFromEnvironment("PALLOMAR_DESKTOP_SIZE", {1024, 768}));
        // Switched before the window system starts, so that it finds the virtual clock in place.
        UseVirtualClock();
    } else {
        std::string error;
        backend = CreateSdlBackend(AskedScalePercent(), &error);
        if (!backend) {
            std::fprintf(stderr, "The desktop cannot start: %s\n", error.c_str());
            return false;
        }
    }
    if (!WindowSystem::Start(std::move(backend), kind == BackendKind::Offscreen))
        return false;
    currentKind = kind;
    // The script's result is not looked at: a file that cannot be read leaves the desktop running
    // without one.
    if (const char* script = std::getenv("PALLOMAR_OFFSCREEN_SCRIPT");
        script != nullptr && *script != '\0' && kind == BackendKind::Offscreen)
        offscreen::RunScript(script);
    return true;
}

void StopPlatform()
{
    WindowSystem* ws = WindowSystem::Get();
    if (!ws || !WindowSystem::OnDesktopThread())
        return;
    // Noted before Stop, since ws must not be used after it.
    const bool offscreen = ws->offscreen;
    WindowSystem::Stop();
    if (offscreen) {
        ResetOffscreenIdleHandler();
        UseRealClock();
    }
}

BackendKind CurrentBackend() { return currentKind; }

void SetPreferredScale(int percent) { preferredPercent = percent; }

}  // namespace platform
