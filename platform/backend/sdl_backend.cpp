/*
 * Shows the composed desktop in one borderless SDL window over the first display and turns SDL's
 * events into messages for WindowSystem. Open fixes the display factor, the desktop size and the
 * window. After that, Present maps changed desktop areas to display pixels and draws them through
 * the scaler, while pointer positions go back through DisplayToDesktop. Poll and WaitForEvents
 * both feed Handle, which queues messages or marks the desktop dirty. CreateSdlBackend hands out a
 * backend only once Open has succeeded, so the other methods count on a window.
 */
#include <SDL.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend/backends.h"
#include "platform/backend/scaling.h"
#include "platform/backend/x11_errors.h"
#include "platform/text/utf8.h"
#include "platform/window/window_system.h"

namespace platform {

namespace {

// SDL's letter codes are lower-case ASCII and the keys upper-case, so SDLK_c gives 'A' + 2, 'C'. A
// key without a mapping gives Key::None, which Handle drops.
Key KeyOf(SDL_Keycode code)
{
    if (code >= SDLK_a && code <= SDLK_z)
        return static_cast<Key>('A' + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9)
        return static_cast<Key>('0' + (code - SDLK_0));
    switch (code) {
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Enter;
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_UP:
        return Key::Up;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_HOME:
        return Key::Home;
    case SDLK_END:
        return Key::End;
    case SDLK_PAGEUP:
        return Key::PageUp;
    case SDLK_PAGEDOWN:
        return Key::PageDown;
    case SDLK_INSERT:
        return Key::Insert;
    case SDLK_DELETE:
        return Key::Delete;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return Key::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return Key::Ctrl;
    case SDLK_LALT:
    case SDLK_RALT:
        return Key::Alt;
    default:
        break;
    }
    // Relies on F1 to F12 being consecutive in Key as they are in SDL: SDLK_F5 gives Key::F1 + 4.
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return static_cast<Key>(static_cast<std::uint32_t>(Key::F1) + (code - SDLK_F1));
    return Key::None;
}

// Each KMOD mask covers the left and the right key; lock states such as Caps Lock are left out.
std::uint32_t ModifiersOf(Uint16 mod)
{
    std::uint32_t m = 0;
    if (mod & KMOD_SHIFT)
        m |= modifier::Shift;
    if (mod & KMOD_CTRL)
        m |= modifier::Ctrl;
    if (mod & KMOD_ALT)
        m |= modifier::Alt;
    return m;
}

// False for further buttons, with out untouched; Handle then drops the event.
bool ButtonOf(Uint8 sdl, MouseButton& out)
{
    switch (sdl) {
    case SDL_BUTTON_LEFT:
        out = MouseButton::Left;
        return true;
    case SDL_BUTTON_RIGHT:
        out = MouseButton::Right;
        return true;
    case SDL_BUTTON_MIDDLE:
        out = MouseButton::Middle;
        return true;
    default:
        return false;
    }
}

class SdlBackend final : public Backend {
public:
    // Also runs when Open failed part way, so Close has to cope with a missing window.
    ~SdlBackend() override { Close(); }

    explicit SdlBackend(int askedPercent)
        : askedPercent_(askedPercent)
    {
    }

    bool Open(std::string* error)
    {
        // The program only puts pictures on the screen: the window's own surface, sent
        // rectangle by rectangle, needs no GL driver. Without the hint SDL backs that
        // surface with a texture of a GL renderer (a software one on most desktops,
        // some 70 MB and a slower start).
        bool noSurface = false;
        if (OpenWith("0", error, noSurface))
            return true;
        // Only a missing window surface is worth a second try; without a display or a window the
        // other hint would not help.
        if (!noSurface)
            return false;
        // A video driver without a surface of its own: SDL's renderer-backed one.
        Close();
        // When this succeeds, error may still hold the first attempt's message: the return value
        // alone tells the outcome.
        return OpenWith("1", error, noSurface);
    }

    Size DesktopSize() const override { return desktop_; }
    int ScalePercent() const override { return scaler_.Percent(); }

    void Present(const Bitmap& framebuffer, const RectList& areas) override
    {
        // Valid until the window changes size; SDL makes a new one then.
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface)
            return;
        // The surface can differ in size from the display measured at the start. Clipping to both
        // keeps the drawing inside the scaler's columns and rows and inside the surface's memory.
        const Rect shown = Rect{0, 0, display_.width, display_.height}.Intersection(
            Rect{0, 0, surface->w, surface->h});
        // Each area adds at most one rectangle, so a full RectList still fits.
        std::array<SDL_Rect, RectList::Capacity> changed;
        int count = 0;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return;
        for (const Rect& area : areas) {
            // Rounds outward to whole display pixels: at 135 the desktop column 1 spans 1.35 to
            // 2.70 on the display, so display columns 1 and 2 are both redrawn.
            Rect r = DesktopToDisplay(area, scaler_.Percent()).Intersection(shown);
            if (r.IsEmpty())
                continue;
            CopyToSurface(framebuffer, r, *surface);
            changed[static_cast<std::size_t>(count++)] =
                SDL_Rect{r.left, r.top, r.Width(), r.Height()};
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        if (count > 0)
            SDL_UpdateWindowSurfaceRects(window_, changed.data(), count);
    }

    void Poll() override
    {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            Handle(e);
    }

    // Handles at most one event; others that arrived with it stay in SDL's queue for Poll. A
    // timeout handles none.
    void WaitForEvents(std::uint32_t timeoutMs) override
    {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(timeoutMs)))
            Handle(e);
    }

    // Ends a WaitForEvents by pushing an event that Handle ignores. SDL_PushEvent may be called
    // from other threads. Does nothing while no event type is registered.
    void Wake() override
    {
        if (wakeEvent_ == static_cast<Uint32>(-1))
            return;
        SDL_Event e{};
        e.type = wakeEvent_;
        SDL_PushEvent(&e);
    }

    void SetClipboardText(std::string_view text) override
    {
        // The view need not end in a zero byte, which SDL's C string must, hence the copy.
        SDL_SetClipboardText(std::string(text).c_str());
    }
    std::string ClipboardText() override
    {
        char* text = SDL_GetClipboardText();
        // SDL allocates the text, so it goes back through SDL_free; a null result reads as empty.
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }
    void SetTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }
    void SetIcon(const Bitmap& icon) override
    {
        // SDL's ARGB8888 is the bytes B, G, R, A; a 24-bit picture is opaque.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
            0, icon.Width(), icon.Height(), 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface)
            return;
        for (int y = 0; y < icon.Height(); ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(surface->pixels) +
                static_cast<std::ptrdiff_t>(y) * surface->pitch);
            for (int x = 0; x < icon.Width(); ++x) {
                const Color c = icon.PixelAt(x, y);
                // Opaque red, for example, packs to 0xFFFF0000.
                row[x] =
                    Uint32{icon.AlphaAt(x, y)} << 24 | Uint32{c.r} << 16 | Uint32{c.g} << 8 | c.b;
            }
        }
        SDL_SetWindowIcon(window_, surface);
        // SDL keeps its own copy of the icon, so the surface can go at once.
        SDL_FreeSurface(surface);
    }
    void StartTextInput() override { SDL_StartTextInput(); }
    void StopTextInput() override { SDL_StopTextInput(); }

private:
    // One complete attempt at starting video and opening the window. Sets noSurface only when the
    // window exists but gives no surface, the one failure Open answers with a retry.
    bool OpenWith(const char* acceleration, std::string* error, bool& noSurface)
    {
        // Must be set before the first SDL_GetWindowSurface, which reads it to choose how the
        // surface is backed.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, acceleration);
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        PassLateWakeupsOnX11();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            return Fail(error);
        // With no display SDL falls back to a driver of its own that shows nothing: the
        // game would run where nobody sees it. Only a caller that asks for one gets it.
        if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr &&
            !SDL_getenv("SDL_VIDEODRIVER") &&
            (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
            if (error)
                *error = "there is no display to open a window on (neither DISPLAY nor "
                         "WAYLAND_DISPLAY names one); PALLOMAR_BACKEND=offscreen runs without one";
            return false;
        }
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(0, &bounds) != 0)
            return Fail(error);
        display_ = {bounds.w, bounds.h};
        // The order matters: the held factor gives the desktop size, and the scaler needs both. A
        // 2048x1536 display with 200 asked for gets a desktop of 1024x768.
        const int percent = HeldScalePercent(display_, askedPercent_);
        desktop_ = DesktopSizeFor(display_, percent);
        scaler_ = DisplayScaler(display_, desktop_, percent);
        window_ = SDL_CreateWindow("Pallomar", bounds.x, bounds.y, bounds.w, bounds.h,
            SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
        if (!window_)
            return Fail(error);
        // Asked for here already, so that a driver without a surface fails the start and not the
        // first Present.
        if (!SDL_GetWindowSurface(window_)) {
            noSurface = true;
            return Fail(error);
        }
        wakeEvent_ = SDL_RegisterEvents(1);
        // SDL keeps this pointer for its callback, so the backend must stay at its address while
        // the window lives.
        SDL_SetWindowHitTest(window_, &SdlBackend::HitTest, this);
        // SDL can start with text input on; characters should come only after StartTextInput.
        SDL_StopTextInput();
        return true;
    }

    // The window goes before the video subsystem it belongs to. Clearing window_ lets the
    // destructor call this again after Open's retry has done so.
    void Close()
    {
        if (window_)
            SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    // Reads SDL's message at once, before a later SDL call such as those in Close can replace it.
    // The constant false lets callers return the call itself.
    static bool Fail(std::string* error)
    {
        if (error)
            *error = SDL_GetError();
        return false;
    }

    // SDL asks in window coordinates, so the point is mapped to the desktop first. A caption there
    // lets the user drag the whole SDL window.
    static SDL_HitTestResult SDLCALL HitTest(SDL_Window*, const SDL_Point* area, void* data)
    {
        auto* self = static_cast<SdlBackend*>(data);
        Point p = DisplayToDesktop({area->x, area->y}, self->scaler_.Percent());
        return WindowSystem::HitTestAt(p) == HitArea::Caption ? SDL_HITTEST_DRAGGABLE
                                                              : SDL_HITTEST_NORMAL;
    }

    Point Desktop(int x, int y) const { return DisplayToDesktop({x, y}, scaler_.Percent()); }

    // Draws r (display coordinates) of the framebuffer (bytes B, G, R, A: SDL's
    // ARGB8888) into the window's surface through the scaler. The usual X desktop
    // surface has the same layout and is drawn into directly; other formats are drawn
    // into a buffer and converted.
    void CopyToSurface(const Bitmap& framebuffer, const Rect& r, SDL_Surface& surface)
    {
        const Uint32 format = surface.format->format;
        // The address of r's top left pixel: with a pitch of 7680 and 4 bytes a pixel, left 10 and
        // top 2 give 2 * 7680 + 40 = 15400 bytes.
        auto* first = static_cast<std::uint8_t*>(surface.pixels) +
            static_cast<std::ptrdiff_t>(r.top) * surface.pitch +
            static_cast<std::ptrdiff_t>(r.left) * surface.format->BytesPerPixel;
        // SDL's RGB888 also takes 32 bits a pixel with the top byte unused, so the alpha written
        // there does no harm.
        if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
            scaler_.Draw(framebuffer, r, first, surface.pitch);
            return;
        }
        const int pitch = r.Width() * 4;
        converted_.resize(
            static_cast<std::size_t>(r.Width()) * static_cast<std::size_t>(r.Height()));
        scaler_.Draw(framebuffer, r, reinterpret_cast<std::uint8_t*>(converted_.data()), pitch);
        SDL_ConvertPixels(r.Width(), r.Height(), SDL_PIXELFORMAT_ARGB8888, converted_.data(), pitch,
            format, first, surface.pitch);
    }

    // A case that breaks out of the switch has its message queued at the end; one that returns has
    // nothing more to queue.
    void Handle(const SDL_Event& e)
    {
        Message m;
        switch (e.type) {
        case SDL_MOUSEMOTION:
            m.id = msg::MouseMove;
            m.point = Desktop(e.motion.x, e.motion.y);
            m.second = ModifiersOf(SDL_GetModState());
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            MouseButton b;
            if (!ButtonOf(e.button.button, b))
                return;
            m.id = e.type == SDL_MOUSEBUTTONDOWN ? msg::MouseDown : msg::MouseUp;
            m.point = Desktop(e.button.x, e.button.y);
            m.first = static_cast<std::uint64_t>(b);
            m.second = ModifiersOf(SDL_GetModState());
            break;
        }
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports its steps with the sign reversed; negating them keeps
            // positive as up.
            int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (steps == 0)
                return;
            int x = 0;
            int y = 0;
            SDL_GetMouseState(&x, &y);
            m.id = msg::MouseWheel;
            m.point = Desktop(x, y);
            // Widening to 64 signed bits first keeps the sign: -1 becomes all one bits and reads
            // back as -1.
            m.first = static_cast<std::uint64_t>(static_cast<std::int64_t>(steps));
            m.second = ModifiersOf(SDL_GetModState());
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Key k = KeyOf(e.key.keysym.sym);
            if (k == Key::None)
                return;
            m.id = e.type == SDL_KEYDOWN ? msg::KeyDown : msg::KeyUp;
            m.first = static_cast<std::uint64_t>(k);
            m.second = ModifiersOf(e.key.keysym.mod);
            break;
        }
        case SDL_TEXTINPUT: {
            // One character message per code point of the UTF-8 text.
            const std::string_view text(e.text.text);
            // The loop has no step of its own: DecodeUtf8 moves pos past the code point it read.
            for (std::size_t pos = 0; pos < text.size();) {
                Message c;
                c.id = msg::Char;
                c.first = DecodeUtf8(text, pos);
                WindowSystem::QueueInput(c);
            }
            return;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_FOCUS_LOST:
                m.id = msg::ActivateApp;
                m.first = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? 1 : 0;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // The window may have lost its picture or got a new surface, so everything is
                // drawn again. The desktop keeps its size.
                WindowSystem::DirtyDesktop(Rect{0, 0, desktop_.width, desktop_.height});
                return;
            default:
                return;
            }
            break;
        case SDL_QUIT:
            // Queued as a command like other input, so closing is left to the windows.
            m.id = msg::SystemCommand;
            m.first = static_cast<std::uint64_t>(SystemCommandKind::Close);
            break;
        default:
            return;
        }
        WindowSystem::QueueInput(m);
    }

    SDL_Window* window_ = nullptr;
    std::vector<Uint32> converted_;  // an area drawn for a surface of another format
    // The value SDL_RegisterEvents returns when it has no type left, so Wake needs one test for
    // both cases.
    Uint32 wakeEvent_ = static_cast<Uint32>(-1);
    int askedPercent_ = 0;
    Size display_;
    Size desktop_;
    DisplayScaler scaler_;
};

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend(int askedPercent, std::string* error)
{
    auto backend = std::make_unique<SdlBackend>(askedPercent);
    if (!backend->Open(error))
        return nullptr;
    return backend;
}

}  // namespace platform
