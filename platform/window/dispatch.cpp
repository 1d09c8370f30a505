/*
 * Carries messages to windows and turns each into a call of the matching virtual handler. Send
 * builds a message and runs it at once through Deliver, while Post hands it to PostToWindow.
 * Deliver counts the handlers running on a window, so that a window destroyed by its own handler
 * gets its final destruction only when the outermost one returns. HandleMessage unpacks the
 * message's fields by id, and the default handlers at the end do nothing, pass the matter to a
 * parent or control, or carry out closing.
 */
#include "platform/window/window.h"

#include "platform/clock/clock.h"
#include "platform/window/window_system.h"

namespace platform {

// The window may be gone once this returns, so a caller that goes on using it must know that it
// still exists.
std::int64_t WindowSystem::Deliver(Window& window, const Message& m)
{
    // While this is above zero, DestroyWindow puts off HandlersDone. If a handler sends its own
    // window another message, the count goes 1, 2, 1, and only the drop to 0 finishes the
    // destruction.
    ++window.handlerDepth_;
    // Compared after the handler to see whether any painting was done meanwhile. The handler may
    // also destroy the window, which is why node_ is tested before its invalid area is cleared.
    std::uint64_t paintsBefore = Get()->paintsDone;
    std::int64_t result = window.HandleMessage(m);
    // A window whose handling of the paint neither painted nor validated would be asked
    // again for ever: it counts as painted.
    if (m.id == msg::Paint && window.node_ && Get()->paintsDone == paintsBefore)
        ClearInvalid(*window.node_);
    if (--window.handlerDepth_ == 0)
        window.HandlersDone();  // may delete the window
    return result;
}

// Handled before the call returns, without passing through the queue. A window without a node gets
// nothing and the result is 0, the same value many handlers return.
std::int64_t Window::Send(std::uint32_t id, std::uint64_t first, std::int64_t second)
{
    if (!node_)
        return 0;
    Message m;
    m.window = handle_;
    m.id = id;
    m.first = first;
    m.second = second;
    m.time = TickCount();
    return WindowSystem::Deliver(*this, m);
}

bool Window::Post(std::uint32_t id, std::uint64_t first, std::int64_t second)
{
    // A message that carries a pointer goes on to PostToWindow even when the window has no node;
    // any other is refused here.
    if (!node_ && !msg::CarriesPointer(id))
        return false;
    return PostToWindow(handle_, id, first, second);
}

// The sender travels as a handle in second, 0 for none, and HandleMessage turns it back into a
// window. True means that OnCommand returned true.
bool Window::SendCommand(int commandId, int code, Window* from)
{
    return Send(msg::Command, CommandParam(commandId, code),
               static_cast<std::int64_t>(from ? from->Handle() : 0)) != 0;
}

// The result comes from posting, not from OnCommand, which has not run by then.
bool Window::PostCommand(int commandId, int code)
{
    return Post(msg::Command, CommandParam(commandId, code));
}

bool Window::FilterMessage(const Message&) { return false; }

// --- the dispatch point ----------------------------------------------------------

std::int64_t Window::HandleMessage(const Message& m)
{
    auto asButton = [](std::uint64_t v) { return static_cast<MouseButton>(v); };
    // Holds the modifiers for mouse, key and character messages only. In other messages second
    // carries a handle or a pointer, and this value goes unused.
    auto mods = static_cast<std::uint32_t>(m.second);
    switch (m.id) {
    case msg::Create:
        return OnCreate() ? 1 : 0;
    case msg::Destroy:
        OnDestroy();
        return 0;
    case msg::Paint:
        // OnPaint is not called from here directly; the window system's Paint runs the painting.
        WindowSystem::Paint(*this);
        return 0;
    case msg::EraseBackground: {
        // The message carries the bare address of a Surface, so the surface must outlive the
        // handling. The result is 1 only when there is a surface and the handler reports it
        // erased.
        auto* s = reinterpret_cast<Surface*>(m.second);
        return s && OnEraseBackground(*s) ? 1 : 0;
    }
    case msg::MouseDown:
        OnMouseDown(asButton(m.first), m.point, mods);
        return 0;
    case msg::MouseUp:
        OnMouseUp(asButton(m.first), m.point, mods);
        return 0;
    case msg::MouseDoubleClick:
        OnMouseDoubleClick(asButton(m.first), m.point, mods);
        return 0;
    case msg::MouseMove:
        OnMouseMove(m.point, static_cast<std::uint32_t>(m.first), mods);
        return 0;
    case msg::MouseWheel:
        // The wheel amount is signed but travels in an unsigned field: -120 arrives as 2^64 - 120,
        // and the cast through the signed 64-bit type gives -120 back.
        OnMouseWheel(m.point, static_cast<int>(static_cast<std::int64_t>(m.first)), mods);
        return 0;
    case msg::KeyDown:
        OnKeyDown(static_cast<Key>(m.first), mods);
        return 0;
    case msg::KeyUp:
        OnKeyUp(static_cast<Key>(m.first), mods);
        return 0;
    case msg::Char:
        OnChar(static_cast<char32_t>(m.first), mods);
        return 0;
    case msg::Timer:
        OnTimer(static_cast<std::uint32_t>(m.first));
        return 0;
    case msg::Command:
        // Splits what SendCommand and PostCommand packed with CommandParam, so both sides must
        // keep to the same layout.
        return OnCommand(CommandId(m.first), CommandCode(m.first),
                   FromHandle(static_cast<WindowHandle>(m.second)))
            ? 1
            : 0;
    case msg::SystemCommand:
        OnSystemCommand(static_cast<SystemCommandKind>(m.first));
        return 0;
    case msg::Close:
        OnClose();
        return 0;
    case msg::Activate:
        OnActivate(m.first != 0, FromHandle(static_cast<WindowHandle>(m.second)));
        return 0;
    case msg::ActivateApp:
        OnApplicationActivate(m.first != 0);
        return 0;
    case msg::MouseActivate:
        return static_cast<std::int64_t>(
            OnMouseActivate(FromHandle(static_cast<WindowHandle>(m.second))));
    case msg::HitTest:
        return static_cast<std::int64_t>(OnHitTest(m.point));
    case msg::FocusGained:
        OnFocusGained(FromHandle(static_cast<WindowHandle>(m.second)));
        return 0;
    case msg::FocusLost:
        OnFocusLost(FromHandle(static_cast<WindowHandle>(m.second)));
        return 0;
    case msg::CaptureLost:
        OnCaptureLost();
        return 0;
    case msg::Move:
        OnMove();
        return 0;
    case msg::Size:
        // The size is read when the message is handled, not taken from it, so a late message
        // reports the client area as it is by then.
        OnSize(ClientRect().GetSize());
        return 0;
    case msg::Show:
        OnShow(m.first != 0);
        return 0;
    case msg::Enable:
        OnEnable(m.first != 0);
        return 0;
    case msg::VScroll:
    case msg::HScroll: {
        // The low half of first is the code and the high half the position: 0x0000000700000005
        // gives code 5 and position 7. Going through 32 bits keeps a negative position, so a high
        // half of 0xFFFFFFFF gives -1.
        int code = static_cast<int>(static_cast<std::uint32_t>(m.first));
        int position = static_cast<int>(static_cast<std::uint32_t>(m.first >> 32));
        Window* bar = FromHandle(static_cast<WindowHandle>(m.second));
        if (m.id == msg::VScroll)
            OnVScroll(code, position, bar);
        else
            OnHScroll(code, position, bar);
        return 0;
    }
    case msg::DrawItem:
        // The handler works on the sender's own structure through its address. The answer is 1
        // even when there is none.
        if (auto* info = reinterpret_cast<DrawItemInfo*>(m.second))
            OnDrawItem(*info);
        return 1;
    case msg::MeasureItem:
        if (auto* info = reinterpret_cast<MeasureItemInfo*>(m.second))
            OnMeasureItem(*info);
        return 1;
    case msg::ControlColor: {
        auto* info = reinterpret_cast<ControlColorInfo*>(m.second);
        // Tells the sender whether a handler supplied colours; a missing structure counts as no.
        return info && OnControlColor(*info) ? 1 : 0;
    }
    default:
        break;
    }
    // Reached only by ids without a case above, so a listed message keeps its own handler whatever
    // its number. Ids from ProgramMessage up go to the program's hook, the rest to
    // DefaultHandling.
    if (m.id >= msg::ProgramMessage)
        return OnProgramMessage(m.id, m.first, m.second);
    return DefaultHandling(m);
}

std::int64_t Window::DefaultHandling(const Message&) { return 0; }

bool Window::OnEraseBackground(Surface& surface)
{
    // Without a background colour nothing is filled, and false tells the sender that the old
    // pixels are still there.
    if (!background_)
        return false;
    surface.Fill(ClientRect(), *background_);
    return true;
}

// The empty handlers here and below let a subclass override just the messages it cares about.
void Window::OnPaint(Surface&, const Rect&) { }
void Window::OnMouseDown(MouseButton, Point, std::uint32_t) { }
void Window::OnMouseUp(MouseButton, Point, std::uint32_t) { }
void Window::OnMouseDoubleClick(MouseButton, Point, std::uint32_t) { }
void Window::OnMouseMove(Point, std::uint32_t, std::uint32_t) { }
void Window::OnMouseWheel(Point, int, std::uint32_t) { }
void Window::OnKeyDown(Key, std::uint32_t) { }
void Window::OnKeyUp(Key, std::uint32_t) { }
void Window::OnChar(char32_t, std::uint32_t) { }
void Window::OnTimer(std::uint32_t) { }
bool Window::OnCommand(int, int, Window*) { return false; }

void Window::OnSystemCommand(SystemCommandKind kind)
{
    // Close goes out as a message of its own, so an OnClose override also governs closing by
    // system command. Other kinds do nothing here.
    if (kind == SystemCommandKind::Close)
        Send(msg::Close);
}

// Closing destroys the window unless a subclass overrides this, for instance to ask first or to
// stay open.
void Window::OnClose() { Destroy(); }
void Window::OnActivate(bool, Window*) { }
void Window::OnApplicationActivate(bool) { }

MouseActivation Window::OnMouseActivate(Window* topLevel)
{
    // The question climbs from parent to parent with the same top-level window until an override
    // answers. A window without a parent that has no override answers Activate.
    if (Window* parent = Parent())
        return static_cast<MouseActivation>(parent->Send(
            msg::MouseActivate, 0, static_cast<std::int64_t>(topLevel ? topLevel->Handle() : 0)));
    return MouseActivation::Activate;
}

HitArea Window::OnHitTest(Point) { return HitArea::Client; }
void Window::OnFocusGained(Window*) { }
void Window::OnFocusLost(Window*) { }
void Window::OnCaptureLost() { }
void Window::OnMove() { }
void Window::OnSize(Size) { }
void Window::OnShow(bool) { }
void Window::OnEnable(bool) { }
void Window::OnVScroll(int, int, Window*) { }
void Window::OnHScroll(int, int, Window*) { }

// Sends the request back to the control it concerns, so a control can draw itself without its
// parent knowing how. The test against this stops a window that is its own control from reflecting
// to itself.
void Window::OnDrawItem(DrawItemInfo& info)
{
    if (info.control && info.control != this)
        info.control->OnReflectedDrawItem(info);
}
void Window::OnMeasureItem(MeasureItemInfo& info)
{
    if (info.control && info.control != this)
        info.control->OnReflectedMeasureItem(info);
}
// True only when the control's own handler says so; with no control, or with this window as the
// control, the answer is false.
bool Window::OnControlColor(ControlColorInfo& info)
{
    return info.control && info.control != this && info.control->OnReflectedControlColor(info);
}
void Window::OnReflectedDrawItem(DrawItemInfo&) { }
void Window::OnReflectedMeasureItem(MeasureItemInfo&) { }
bool Window::OnReflectedControlColor(ControlColorInfo&) { return false; }

// Program messages that no subclass handles answer 0, as unknown ones do in DefaultHandling.
std::int64_t Window::OnProgramMessage(std::uint32_t, std::uint64_t, std::int64_t) { return 0; }

}  // namespace platform
