/*
 * Composes the top-level windows into the desktop framebuffer, hands the changed areas to the
 * backend, and passes clipboard and text input calls on to it. Damage flows from each window's
 * store into desktopDirty, which Compose clips, clears and turns into repainted areas. PresentNow
 * shows those areas at once, while ComposeDesktop puts them back for a later present unless the
 * desktop is offscreen. Before the window system exists, the calls do nothing or return an empty
 * or default value.
 */
#include "platform/window/desktop_services.h"

#include "platform/gfx/image_io.h"
#include "platform/window/backend.h"
#include "platform/window/window_system.h"

namespace platform {

namespace {

// Takes what the windows drew since last time into the framebuffer; returns the
// parts of the desktop that changed.
RectList Compose()
{
    WindowSystem* ws = WindowSystem::Get();
    if (!ws || ws->framebuffer.IsEmpty())
        return {};
    // Lowered before the stores are read: lowering it afterwards could wipe out a flag raised in
    // between.
    BackingStore::anyDamage.store(false, std::memory_order_relaxed);
    for (WindowNode* top : ws->topLevels) {
        if (top->store->damage.IsEmpty())
            continue;
        // Damage is in the window's own coordinates: a window at (100, 50) with damage starting at
        // (10, 10) dirties the desktop from (110, 60). A hidden window's damage is dropped without
        // touching the desktop.
        if (top->visible)
            ws->desktopDirty.Add(top->store->damage.Offset(top->rect.TopLeft()));
        top->store->damage.Clear();
    }
    Rect desktop{0, 0, ws->framebuffer.Width(), ws->framebuffer.Height()};
    // Parts of windows that hang over the desktop's edge are cut off here, so the copies below
    // stay inside the framebuffer.
    RectList areas = ws->desktopDirty.Intersection(desktop);
    ws->desktopDirty.Clear();
    Surface frame(ws->framebuffer);
    for (const Rect& area : areas) {
        // The bare desktop shows black where no window covers it.
        bool covered = false;
        for (WindowNode* top : ws->topLevels)
            covered = covered || (top->visible && top->rect.Intersection(area) == area);
        // Covered means that one visible window holds the whole area. Two windows that cover it
        // only together still get the black fill, which their copies then overwrite before
        // anything is presented.
        if (!covered)
            frame.Fill(area, Color{0, 0, 0});
        // Later windows overwrite earlier ones, so topLevels runs from the bottom of the stack to
        // the top.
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

}  // namespace

bool PlatformStarted() { return WindowSystem::Get() != nullptr; }

Rect DesktopRect()
{
    WindowSystem* ws = WindowSystem::Get();
    if (!ws)
        return {};
    return {0, 0, ws->framebuffer.Width(), ws->framebuffer.Height()};
}

int DisplayScalePercent()
{
    WindowSystem* ws = WindowSystem::Get();
    return ws ? ws->backend->ScalePercent() : 100;
}

const Bitmap& ComposeDesktop()
{
    // Gives the returned reference something lasting to name when there is no framebuffer.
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
    // Composing first brings drawing not yet presented into the picture, and on a real desktop
    // leaves it due for the screen.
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
