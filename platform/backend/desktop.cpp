#include "platform/backend/desktop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend/backends.h"
#include "platform/backend/offscreen.h"
#include "platform/clock/clock.h"
#include "platform/window/window_system.h"

namespace platform {

namespace {

BackendKind currentKind = BackendKind::Sdl;

Size OffscreenSizeFromEnvironment()
{
    Size size{1024, 768};
    if (const char* text = std::getenv("PALLOMAR_DESKTOP_SIZE")) {
        int w = 0, h = 0;
        if (std::sscanf(text, "%dx%d", &w, &h) == 2 && w >= 16 && h >= 16 && w <= 8192 && h <= 8192)
            size = {w, h};
        else
            std::fprintf(
                stderr, "PALLOMAR_DESKTOP_SIZE \"%s\" is not WIDTHxHEIGHT; using 1024x768\n", text);
    }
    return size;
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
    if (WindowSystem::Get())
        return WindowSystem::OnDesktopThread() && currentKind == kind;
    std::unique_ptr<Backend> backend;
    if (kind == BackendKind::Offscreen) {
        backend = CreateOffscreenBackend(OffscreenSizeFromEnvironment());
        UseVirtualClock();
    } else {
        std::string error;
        backend = CreateSdlBackend(&error);
        if (!backend) {
            std::fprintf(stderr, "The desktop cannot start: %s\n", error.c_str());
            return false;
        }
    }
    if (!WindowSystem::Start(std::move(backend), kind == BackendKind::Offscreen))
        return false;
    currentKind = kind;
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
    const bool offscreen = ws->offscreen;
    WindowSystem::Stop();
    if (offscreen) {
        ResetOffscreenIdleHandler();
        UseRealClock();
    }
}

BackendKind CurrentBackend() { return currentKind; }

}  // namespace platform
