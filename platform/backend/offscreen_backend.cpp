/*
 * Gives the window system a desktop without a screen: injected input goes into its queue as
 * messages, and presented areas are noted and, when there is a display, drawn into a bitmap at the
 * display factor. Injection does nothing unless an offscreen desktop runs on the calling thread.
 * Advance handles messages and moves the clock in turn, so timers are met at their own times. The
 * idle handler and the list of presented areas belong to no backend object and stay until they are
 * reset.
 */
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/backends.h"
#include "platform/backend/offscreen.h"
#include "platform/backend/scaling.h"
#include "platform/clock/clock.h"
#include "platform/text/utf8.h"
#include "platform/window/desktop_services.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"

namespace platform {

namespace {

// Kept outside the backend, so a handler can be set before the desktop starts.
std::function<bool()> idleHandler;
std::vector<Rect> lastPresented;

class OffscreenBackend final : public Backend {
public:
    // Leaves display_ empty, which is how Present and DisplayPicture tell that there is no
    // display.
    explicit OffscreenBackend(Size desktop)
        : desktop_(desktop)
    {
    }
    OffscreenBackend(Size display, int askedPercent)
    {
        // The steps build on each other: the factor settles the desktop's size, and the scaler
        // needs both.
        const int percent = HeldScalePercent(display, askedPercent);
        desktop_ = DesktopSizeFor(display, percent);
        scaler_ = DisplayScaler(display, desktop_, percent);
        display_.Allocate(display.width, display.height, 32);
    }
    Size DesktopSize() const override { return desktop_; }
    int ScalePercent() const override { return scaler_.Percent(); }
    void Present(const Bitmap& framebuffer, const RectList& areas) override
    {
        // Noted before the display is looked at, so LastPresented works without one too.
        lastPresented.assign(areas.begin(), areas.end());
        if (display_.IsEmpty())
            return;
        const Rect whole{0, 0, display_.Width(), display_.Height()};
        for (const Rect& area : areas) {
            // The areas come in desktop coordinates. Clipping the scaled one to the bitmap keeps
            // the row address below inside it.
            const Rect r = DesktopToDisplay(area, scaler_.Percent()).Intersection(whole);
            // The address is that of the area's top left pixel, at 4 bytes a pixel: a left edge of
            // 10 lies 40 bytes into the row.
            if (!r.IsEmpty())
                scaler_.Draw(framebuffer, r,
                    display_.Row(r.top) + static_cast<std::ptrdiff_t>(r.left) * 4,
                    display_.Stride());
        }
    }
    // Inject puts input straight into the queue, so there is nothing to collect here and no
    // outside event to wait for.
    void Poll() override { }
    void WaitForEvents(std::uint32_t) override { }
    void Wake() override { }
    // Having no handler counts the same as a handler that did nothing.
    bool RunIdleHandler() override { return idleHandler && idleHandler(); }
    void SetTitle(const std::string& title) override { title_ = title; }
    void SetIcon(const Bitmap& icon) override { icon_ = icon; }

    const std::string& Title() const { return title_; }
    const Bitmap& Icon() const { return icon_; }
    const Bitmap& Display() const { return display_; }

private:
    Size desktop_;
    DisplayScaler scaler_;
    Bitmap display_;  // empty without a display
    std::string title_;
    Bitmap icon_;
};

const OffscreenBackend* Current()
{
    WindowSystem* ws = WindowSystem::Get();
    // The cast rests on the offscreen flag, which StartPlatform sets only for a backend made by
    // the functions below.
    return ws && ws->offscreen ? static_cast<const OffscreenBackend*>(ws->backend.get()) : nullptr;
}

bool OffscreenReady()
{
    WindowSystem* ws = WindowSystem::Get();
    return ws && ws->offscreen && WindowSystem::OnDesktopThread();
}

void Inject(std::uint32_t id, Point p, std::uint64_t first, std::int64_t second = 0)
{
    if (!OffscreenReady())
        return;
    Message m;
    m.id = id;
    m.point = p;
    m.first = first;
    m.second = second;
    // Each injected move reaches the window under it, in order: a test moves the pointer
    // over a window to see it enter.
    WindowSystem::QueueInput(m, false);
}

}  // namespace

std::unique_ptr<Backend> CreateOffscreenBackend(Size desktop)
{
    return std::make_unique<OffscreenBackend>(desktop);
}

std::unique_ptr<Backend> CreateOffscreenBackend(Size display, int askedPercent)
{
    return std::make_unique<OffscreenBackend>(display, askedPercent);
}

void ResetOffscreenIdleHandler()
{
    idleHandler = nullptr;
    lastPresented.clear();
}

namespace offscreen {

bool Active() { return OffscreenReady(); }

void MouseMove(Point desktop) { Inject(msg::MouseMove, desktop, 0); }
void MouseDown(Point desktop, MouseButton button)
{
    Inject(msg::MouseDown, desktop, static_cast<std::uint64_t>(button));
}
void MouseUp(Point desktop, MouseButton button)
{
    Inject(msg::MouseUp, desktop, static_cast<std::uint64_t>(button));
}
void Click(Point desktop, MouseButton button)
{
    MouseMove(desktop);
    MouseDown(desktop, button);
    MouseUp(desktop, button);
}
void Wheel(Point desktop, int steps, std::uint32_t modifiers)
{
    // Widened with its sign first, so that -1 step is still -1 when first is read back as a signed
    // number. The modifiers travel in second.
    Inject(msg::MouseWheel, desktop, static_cast<std::uint64_t>(static_cast<std::int64_t>(steps)),
        modifiers);
}
void KeyDown(Key key, std::uint32_t modifiers)
{
    Inject(msg::KeyDown, {}, static_cast<std::uint64_t>(key), modifiers);
}
void KeyUp(Key key, std::uint32_t modifiers)
{
    Inject(msg::KeyUp, {}, static_cast<std::uint64_t>(key), modifiers);
}
void PressKey(Key key, std::uint32_t modifiers)
{
    KeyDown(key, modifiers);
    KeyUp(key, modifiers);
}
void TypeText(std::string_view utf8)
{
    // DecodeUtf8 moves i on past each character, so the loop needs no step.
    for (std::size_t i = 0; i < utf8.size();)
        Inject(msg::Char, {}, DecodeUtf8(utf8, i));
}
void ActivateApp(bool active) { Inject(msg::ActivateApp, {}, active ? 1 : 0); }
void CloseRequest()
{
    Inject(msg::SystemCommand, {}, static_cast<std::uint64_t>(SystemCommandKind::Close));
}

void Advance(std::uint32_t ms)
{
    if (!OffscreenReady())
        return;
    WindowSystem* ws = WindowSystem::Get();
    // Fixed before anything is handled: virtual time that passes while a message is handled counts
    // towards ms.
    std::uint64_t end = TickCount64() + ms;
    ProcessPending();
    // Each timer tick that falls due on the way, in time order.
    while (ws->runningTimers && ws->nextDue <= end) {
        std::uint64_t now = TickCount64();
        // Goes no further than the next tick. With ms 100 and a timer due every 30 from now, the
        // clock stops at 30, 60 and 90, and the last 10 follow after the loop.
        if (ws->nextDue > now)
            AdvanceVirtualClock(static_cast<std::uint32_t>(ws->nextDue - now));
        // Nothing handled while a tick is due: a quit waits in front, for the program's loop.
        if (ProcessPending() == 0 && ws->nextDue <= TickCount64())
            break;
    }
    std::uint64_t now = TickCount64();
    // Handling may have taken the clock past the end already; the unsigned difference would then
    // wrap to a huge step.
    if (end > now)
        AdvanceVirtualClock(static_cast<std::uint32_t>(end - now));
    ProcessPending();
}

void SetIdleHandler(std::function<bool()> handler) { idleHandler = std::move(handler); }

Color PixelAt(Point desktop) { return ComposeDesktop().PixelAt(desktop.x, desktop.y); }

std::vector<Rect> LastPresented() { return lastPresented; }

std::string Title()
{
    const OffscreenBackend* backend = Current();
    return backend ? backend->Title() : std::string();
}

Bitmap Icon()
{
    const OffscreenBackend* backend = Current();
    return backend ? backend->Icon() : Bitmap();
}

Bitmap DisplayPicture()
{
    const OffscreenBackend* backend = Current();
    if (!backend || backend->Display().IsEmpty())
        return {};
    // Reaches display_ through Present, so it must come before the copy is taken. It can also
    // change what LastPresented gives.
    PresentNow();
    return backend->Display();
}

}  // namespace offscreen
}  // namespace platform
