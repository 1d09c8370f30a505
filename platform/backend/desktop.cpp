#include "platform/backend/desktop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/backend/backend.h"
#include "platform/clock/clock.h"
#include "platform/gfx/image_io.h"
#include "platform/window/window_system.h"

namespace platform {

namespace {

std::mutex desktopQueueMutex;
std::shared_ptr<MessageQueue> desktopQueue;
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

// Takes what the windows drew since last time into the framebuffer; returns the
// parts of the desktop that changed.
RectList Compose()
{
    WindowSystem* ws = WindowSystem::Get();
    if (!ws || ws->framebuffer.IsEmpty())
        return {};
    BackingStore::anyDamage.store(false, std::memory_order_relaxed);
    for (WindowNode* top : ws->topLevels) {
        if (top->store->damage.IsEmpty())
            continue;
        if (top->visible)
            ws->desktopDirty.Add(top->store->damage.Offset(top->rect.TopLeft()));
        top->store->damage.Clear();
    }
    Rect desktop{0, 0, ws->framebuffer.Width(), ws->framebuffer.Height()};
    RectList areas = ws->desktopDirty.Intersection(desktop);
    ws->desktopDirty.Clear();
    Surface frame(ws->framebuffer);
    for (const Rect& area : areas) {
        // The bare desktop shows black where no window covers it.
        bool covered = false;
        for (WindowNode* top : ws->topLevels)
            covered = covered || (top->visible && top->rect.Intersection(area) == area);
        if (!covered)
            frame.Fill(area, Color{0, 0, 0});
        for (WindowNode* top : ws->topLevels) {
            if (!top->visible)
                continue;
            Rect r = top->rect.Intersection(area);
            if (r.IsEmpty())
                continue;
            frame.Copy(r, top->store->bitmap.Ref(), r.TopLeft() - top->rect.TopLeft());
        }
    }
    return areas;
}

// Other threads wake the desktop while it may be stopping: the lock keeps the backend
// alive for the call.
std::mutex wakeMutex;

void WakeDesktop()
{
    std::lock_guard lock(wakeMutex);
    if (WindowSystem* ws = WindowSystem::Get(); ws && ws->backend)
        ws->backend->Wake();
}

}  // namespace

std::shared_ptr<MessageQueue> DesktopQueue()
{
    std::lock_guard lock(desktopQueueMutex);
    return desktopQueue;
}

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
    auto* ws = new WindowSystem;
    ws->thread = std::this_thread::get_id();
    ws->queue = MessageQueue::Current();
    Message stale;
    while (ws->queue->Take(stale)) { }
    ws->offscreen = kind == BackendKind::Offscreen;
    Size size = backend->DesktopSize();
    ws->backend = std::move(backend);
    if (!ws->framebuffer.Allocate(size.width, size.height, 32)) {
        std::fprintf(stderr, "The desktop cannot start: no memory for a %dx%d framebuffer\n",
            size.width, size.height);
        delete ws;
        return false;
    }
    ws->lastPoll = TickCountCoarse64();
    ws->queue->SetWakeHook(&WakeDesktop);
    currentKind = kind;
    WindowSystem::instance.store(ws, std::memory_order_release);
    {
        std::lock_guard lock(desktopQueueMutex);
        desktopQueue = ws->queue;
    }
    return true;
}

void StopPlatform()
{
    WindowSystem* ws = WindowSystem::Get();
    if (!ws || !WindowSystem::OnDesktopThread())
        return;
    while (!ws->topLevels.empty() && !ws->topLevels.back()->destroying)
        WindowSystem::DestroyWindow(*ws->topLevels.back()->window, true);
    {
        std::lock_guard lock(desktopQueueMutex);
        desktopQueue.reset();
    }
    ws->queue->SetWakeHook(nullptr);
    Message stale;
    while (ws->queue->Take(stale)) { }
    if (ws->offscreen) {
        ResetOffscreenIdleHandler();
        UseRealClock();
    }
    {
        std::lock_guard lock(wakeMutex);
        WindowSystem::instance.store(nullptr, std::memory_order_release);
    }
    delete ws;
    BackingStore::anyDamage.store(false);
}

bool PlatformStarted() { return WindowSystem::Get() != nullptr; }
BackendKind CurrentBackend() { return currentKind; }

Rect DesktopRect()
{
    WindowSystem* ws = WindowSystem::Get();
    if (!ws)
        return {};
    return {0, 0, ws->framebuffer.Width(), ws->framebuffer.Height()};
}

int DisplayScale()
{
    WindowSystem* ws = WindowSystem::Get();
    return ws ? ws->backend->Scale() : 1;
}

const Bitmap& ComposeDesktop()
{
    static const Bitmap none;
    WindowSystem* ws = WindowSystem::Get();
    if (!ws)
        return none;
    // On a real desktop what is composed here still has to reach the screen.
    RectList areas = Compose();
    if (!ws->offscreen)
        ws->desktopDirty.Add(areas);
    return ws->framebuffer;
}

void PresentNow()
{
    WindowSystem* ws = WindowSystem::Get();
    if (!ws)
        return;
    // What ComposeDesktop left in desktopDirty is composed again with the rest.
    RectList areas = Compose();
    if (!areas.IsEmpty())
        ws->backend->Present(ws->framebuffer, areas);
}

bool SaveScreenshot(const std::string& path)
{
    if (!WindowSystem::Get())
        return false;
    return SavePng(ComposeDesktop(), path);
}

void SetClipboardText(std::string_view text)
{
    if (WindowSystem* ws = WindowSystem::Get())
        ws->backend->SetClipboardText(text);
}

std::string ClipboardText()
{
    WindowSystem* ws = WindowSystem::Get();
    return ws ? ws->backend->ClipboardText() : std::string();
}

void StartTextInput()
{
    if (WindowSystem* ws = WindowSystem::Get())
        ws->backend->StartTextInput();
}

void StopTextInput()
{
    if (WindowSystem* ws = WindowSystem::Get())
        ws->backend->StopTextInput();
}

}  // namespace platform
