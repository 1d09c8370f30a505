#include <SDL.h>

#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/scaling.h"
#include "platform/text/utf8.h"
#include "platform/window/window_system.h"

namespace platform {

namespace {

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
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return static_cast<Key>(static_cast<std::uint32_t>(Key::F1) + (code - SDLK_F1));
    return Key::None;
}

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
    ~SdlBackend() override
    {
        if (texture_)
            SDL_DestroyTexture(texture_);
        if (renderer_)
            SDL_DestroyRenderer(renderer_);
        if (window_)
            SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool Open(std::string* error)
    {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            return Fail(error);
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(0, &bounds) != 0)
            return Fail(error);
        display_ = {bounds.w, bounds.h};
        scale_ = ScaleFactorFor(display_);
        desktop_ = DesktopSizeFor(display_, scale_);
        window_ = SDL_CreateWindow("Pallomar", bounds.x, bounds.y, bounds.w, bounds.h,
            SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
        if (!window_)
            return Fail(error);
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_)
            return Fail(error);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
            SDL_TEXTUREACCESS_STREAMING, desktop_.width, desktop_.height);
        if (!texture_)
            return Fail(error);
        wakeEvent_ = SDL_RegisterEvents(1);
        SDL_SetWindowHitTest(window_, &SdlBackend::HitTest, this);
        SDL_StopTextInput();
        return true;
    }

    Size DesktopSize() const override { return desktop_; }
    int Scale() const override { return scale_; }

    void Present(const Bitmap& framebuffer, const Rect& area) override
    {
        Rect r = area.Intersection(Rect{0, 0, desktop_.width, desktop_.height});
        if (r.IsEmpty())
            return;
        SDL_Rect changed{r.left, r.top, r.Width(), r.Height()};
        const std::uint8_t* first = framebuffer.Row(r.top) + r.left * 4;
        SDL_UpdateTexture(texture_, &changed, first, framebuffer.Stride());
        SDL_Rect whole{0, 0, desktop_.width * scale_, desktop_.height * scale_};
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &whole);
        SDL_RenderPresent(renderer_);
    }

    void Poll() override
    {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            Handle(e);
    }

    void WaitForEvents(std::uint32_t timeoutMs) override
    {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(timeoutMs)))
            Handle(e);
    }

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
        SDL_SetClipboardText(std::string(text).c_str());
    }
    std::string ClipboardText() override
    {
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }
    void SetTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }
    void StartTextInput() override { SDL_StartTextInput(); }
    void StopTextInput() override { SDL_StopTextInput(); }

private:
    static bool Fail(std::string* error)
    {
        if (error)
            *error = SDL_GetError();
        return false;
    }

    static SDL_HitTestResult SDLCALL HitTest(SDL_Window*, const SDL_Point* area, void* data)
    {
        auto* self = static_cast<SdlBackend*>(data);
        Point p = DisplayToDesktop({area->x, area->y}, self->scale_);
        return WindowSystem::HitTestAt(p) == HitArea::Caption ? SDL_HITTEST_DRAGGABLE
                                                              : SDL_HITTEST_NORMAL;
    }

    Point Desktop(int x, int y) const { return DisplayToDesktop({x, y}, scale_); }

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
            int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (steps == 0)
                return;
            int x = 0;
            int y = 0;
            SDL_GetMouseState(&x, &y);
            m.id = msg::MouseWheel;
            m.point = Desktop(x, y);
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
                WindowSystem::DirtyDesktop(Rect{0, 0, desktop_.width, desktop_.height});
                return;
            default:
                return;
            }
            break;
        case SDL_QUIT:
            m.id = msg::SystemCommand;
            m.first = static_cast<std::uint64_t>(SystemCommandKind::Close);
            break;
        default:
            return;
        }
        WindowSystem::QueueInput(m);
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    Uint32 wakeEvent_ = static_cast<Uint32>(-1);
    Size display_;
    Size desktop_;
    int scale_ = 1;
};

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend(std::string* error)
{
    auto backend = std::make_unique<SdlBackend>();
    if (!backend->Open(error))
        return nullptr;
    return backend;
}

}  // namespace platform
