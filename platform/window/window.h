#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/surface.h"
#include "platform/window/message.h"

namespace platform {

class Window;
struct BackingStore;
struct WindowNode;

// Style bits given to Window::Create.
namespace style {
enum : std::uint32_t {
    Child = 1u << 0,  // lives in its parent's client area; otherwise a top-level (popup) window
    Visible = 1u << 1,
    Disabled = 1u << 2,
    // Class styles.
    DoubleClicks = 1u << 8,     // a second press within the interval comes as a double click
    OwnSurface = 1u << 9,       // a private drawing context: surface state survives between uses
    ParentClipping = 1u << 10,  // draws clipped by the parent's area, not its own
};
}

// What a point of a window is, as its hit test reports it.
enum class HitArea { Client, Caption, Transparent, Nowhere };

enum class MouseActivation { Activate, NoActivate, ActivateAndSwallow, NoActivateAndSwallow };

// Owner-drawn controls: the control sends these to its parent, whose default
// handling hands them back to the control (OnReflected...).
namespace draw_item {
enum : std::uint32_t { DrawEntire = 1, SelectChanged = 2, FocusChanged = 4 };
enum : std::uint32_t { Selected = 1, Focused = 2, Disabled = 4, Pressed = 8, Default = 16 };
}  // namespace draw_item
struct DrawItemInfo {
    int controlId = 0;
    Window* control = nullptr;
    int itemIndex = -1;
    std::uint32_t action = draw_item::DrawEntire;
    std::uint32_t state = 0;
    Surface* surface = nullptr;
    Rect rect;  // in the control's client coordinates
    std::uint64_t itemData = 0;
};
struct MeasureItemInfo {
    int controlId = 0;
    Window* control = nullptr;
    int itemIndex = -1;
    int itemWidth = 0;
    int itemHeight = 0;
    std::uint64_t itemData = 0;
};
// An edit field (or other control) asks its parent for its colours before drawing.
struct ControlColorInfo {
    Window* control = nullptr;
    Surface* surface = nullptr;       // set text colour and background mode on it
    std::optional<Color> background;  // the brush to fill the background with
};

// A timer callback, run in place of OnTimer; a callable may carry its own object (a
// control's glow timer captures the control).
using TimerCallback = std::function<void(Window& window, std::uint32_t timerId)>;

// A window: a node of the window tree plus its virtual handlers. The C++ object is
// owned by whoever created it; Create makes the window exist on the desktop and
// Destroy (or the destruction of its parent) removes it again, children first.
// Destroying a window from inside one of its own handlers is safe. The object may
// be reused for a new Create after Destroy.
class Window {
public:
    Window();
    virtual ~Window();  // destroys the window if it still exists (without calling handlers)
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Child windows: rect in the parent's client coordinates. Top-level windows:
    // rect in desktop coordinates and parent is the owner (may be null). Sends
    // OnCreate; false from it (or a child without parent) destroys the window and
    // returns false.
    bool Create(Window* parent, const Rect& rect, std::uint32_t styleBits, int controlId = 0,
        std::string_view text = {});
    void Destroy();
    // Destroys the window (its handlers run as for Destroy) and deletes the object as
    // soon as none of its handlers is running: at once, or when the outermost returns.
    // The way to drop a control from inside its own click, as a dialog that lays itself
    // out again does. A window handed over here must not delete itself as well.
    static void DestroyAndDelete(std::unique_ptr<Window> window);
    bool Exists() const { return node_ != nullptr; }
    WindowHandle Handle() const { return handle_; }
    static Window* FromHandle(WindowHandle handle);  // null when gone

    // --- the tree ---
    Window* Parent() const;  // null for top-level windows
    Window* Owner() const;   // top-level windows: the owner given to Create
    Window* TopLevel();      // this window's top-level ancestor (itself for top-levels)
    bool IsChild() const;
    bool IsDescendantOf(const Window* ancestor) const;
    Window* FirstChild() const;                // the bottom of the children's z-order
    Window* NextSibling() const;               // the next one up
    Window* ChildWithId(int controlId) const;  // direct children only
    void BringToTop();                         // top of its siblings' z-order

    // --- properties ---
    int ControlId() const { return controlId_; }
    void SetControlId(int id) { controlId_ = id; }
    const std::string& Text() const { return text_; }
    void SetText(std::string_view text);  // no repaint
    // The picture the desktop shows for the program (its window list, its switcher)
    // while this is the program's main window: the first window without owner shown,
    // whose text is also the desktop's title. 32-bit pictures keep their alpha,
    // 24-bit ones are opaque; an empty one leaves the desktop's picture as it is.
    void SetIcon(const Bitmap& icon);
    const Bitmap& Icon() const { return icon_; }
    std::uint32_t Style() const { return style_; }

    Rect RectInParent() const;  // parent client coordinates (desktop for top-levels)
    Rect ScreenRect() const;    // desktop coordinates
    Rect ClientRect() const;    // (0, 0, width, height)
    Point ClientToDesktop(Point p) const;
    Point DesktopToClient(Point p) const;
    void Move(const Rect& rectInParent, bool repaint = true);

    void Show(bool visible);
    bool IsShownFlag() const;  // its own visible flag
    bool IsVisible() const;    // it and every ancestor shown
    void Enable(bool enabled);
    bool IsEnabled() const;  // its own flag

    // Background that the default OnEraseBackground fills with; none leaves it alone.
    void SetBackground(std::optional<Color> color) { background_ = color; }

    // --- messages ---
    std::int64_t Send(std::uint32_t id, std::uint64_t first = 0, std::int64_t second = 0);
    // False when the window is gone; a message that carries a pointer
    // (msg::CarriesPointer) is refused: an assertion in debug builds, false otherwise.
    bool Post(std::uint32_t id, std::uint64_t first = 0, std::int64_t second = 0);
    // Sends Command(id, code) to this window, from `from`.
    bool SendCommand(int commandId, int code = 0, Window* from = nullptr);
    // Posts it instead: it runs when the loop takes it, after what waits already.
    bool PostCommand(int commandId, int code = 0);

    // --- painting (before Create and after the window is gone, these do nothing) ---
    void Invalidate(bool erase = true);                    // the whole window
    void Invalidate(const Rect& rect, bool erase = true);  // client coordinates
    void Validate();
    bool NeedsPaint() const;
    // Paints now whatever of this window and its children is invalid.
    void UpdateNow();
    // A drawing context for drawing outside the paint cycle, at once.
    Surface GetSurface();

    // --- timers ---
    // Starts (or restarts) timer id of this window; false when the timer table is full.
    // With a callback the ticks run it instead of OnTimer; a tick of a timer stopped
    // since the tick was taken runs nothing.
    bool StartTimer(std::uint32_t timerId, std::uint32_t periodMs, TimerCallback callback = {});
    bool StopTimer(std::uint32_t timerId);

    // --- capture, focus, activation ---
    void CaptureMouse();
    static void ReleaseMouse();
    static Window* MouseCapture();
    // Puts a press back ahead of the desktop's waiting input, at a desktop point, to
    // be routed afresh when it is taken: a modal window that ends on a press hands
    // the press on to what lies under it once its loop is over.
    static void RepostMousePress(MouseButton button, Point desktop);
    void TakeFocus();
    static Window* Focus();
    void Activate();  // top-level windows
    static Window* ActiveWindow();

    // --- modal loops ---
    // Shows the window and pumps messages until EndModal; the owner is disabled for the
    // run and enabled again afterwards. Returns the result given to EndModal, or -1 when
    // the window is destroyed or a quit arrives (the quit is posted again).
    int RunModal();
    void EndModal(int result);
    bool InModalLoop() const { return modalDepth_ > 0; }

    // The one dispatch point: turns a message into a call of a handler. Override to
    // see messages before the handlers; call the base for the rest.
    virtual std::int64_t HandleMessage(const Message& m);
    // Gets each message of a loop before it is translated and dispatched (walked from
    // the message's window up to its top-level window); true swallows it.
    virtual bool FilterMessage(const Message& m);

protected:
    // Style bits every window of this class has, whatever its creator passes (the
    // class styles of the desktop's control classes: edit fields and lists take double
    // clicks, statics draw with their parent's clipping).
    virtual std::uint32_t ClassStyle() const { return 0; }

    // --- handlers; each default does the ordinary thing ---
    virtual bool OnCreate() { return true; }
    virtual void OnDestroy() { }
    // After the window and its children are gone and no handler of it is running:
    // the place where self-owned windows delete themselves.
    virtual void OnFinalDestroy() { }
    virtual bool OnEraseBackground(Surface& surface);  // fills with the background colour
    // Once for each area that waits for paint (a few at most), the surface clipped to
    // it; a window drawing with its parent's clipping paints once, over their bounds.
    virtual void OnPaint(Surface& surface, const Rect& dirty);
    virtual void OnMouseDown(MouseButton button, Point p, std::uint32_t modifiers);
    virtual void OnMouseUp(MouseButton button, Point p, std::uint32_t modifiers);
    virtual void OnMouseDoubleClick(MouseButton button, Point p, std::uint32_t modifiers);
    virtual void OnMouseMove(Point p, std::uint32_t buttonsHeld, std::uint32_t modifiers);
    // The wheel turned over this window: steps notches, positive away from the user (up).
    virtual void OnMouseWheel(Point p, int steps, std::uint32_t modifiers);
    virtual void OnKeyDown(Key key, std::uint32_t modifiers);
    virtual void OnKeyUp(Key key, std::uint32_t modifiers);
    virtual void OnChar(char32_t ch, std::uint32_t modifiers);
    virtual void OnTimer(std::uint32_t timerId);
    // true when handled.
    virtual bool OnCommand(int commandId, int code, Window* from);
    virtual void OnSystemCommand(SystemCommandKind kind);  // Close: sends Close
    virtual void OnClose();                                // destroys the window
    virtual void OnActivate(bool active, Window* other);
    virtual void OnApplicationActivate(bool active);
    // Asked of the window under the pointer at a press; children ask their parent.
    virtual MouseActivation OnMouseActivate(Window* topLevel);
    virtual HitArea OnHitTest(Point desktopPoint);
    virtual void OnFocusGained(Window* previous);
    virtual void OnFocusLost(Window* next);
    virtual void OnCaptureLost();
    virtual void OnMove();
    virtual void OnSize(Size size);
    virtual void OnShow(bool visible);
    virtual void OnEnable(bool enabled);
    virtual void OnVScroll(int code, int position, Window* bar);
    virtual void OnHScroll(int code, int position, Window* bar);
    virtual void OnDrawItem(DrawItemInfo& info);          // hands it to info.control
    virtual void OnMeasureItem(MeasureItemInfo& info);    // hands it to info.control
    virtual bool OnControlColor(ControlColorInfo& info);  // hands it to info.control
    virtual void OnReflectedDrawItem(DrawItemInfo& info);
    virtual void OnReflectedMeasureItem(MeasureItemInfo& info);
    virtual bool OnReflectedControlColor(ControlColorInfo& info);
    virtual std::int64_t OnProgramMessage(
        std::uint32_t id, std::uint64_t first, std::int64_t second);

    // What HandleMessage does with a message no handler took.
    std::int64_t DefaultHandling(const Message& m);

private:
    friend struct WindowSystem;

    WindowNode* node_ = nullptr;
    WindowHandle handle_ = 0;
    int controlId_ = 0;
    std::uint32_t style_ = 0;
    std::string text_;
    Bitmap icon_;
    std::optional<Color> background_;
    int modalDepth_ = 0;
    bool modalEnded_ = false;
    int modalResult_ = 0;
    int handlerDepth_ = 0;              // handlers of this window running now
    bool finalDestroyPending_ = false;  // OnFinalDestroy waits for them to return
    bool deleteWhenGone_ = false;       // handed to DestroyAndDelete

    // The outermost handler has returned: the final destruction that waited for it, and
    // the deletion DestroyAndDelete asked for.
    void HandlersDone();
};

// --- the thread's message loop (the desktop thread) ---

// Removes one waiting message: posted messages first, then desktop input, then
// paint requests, then due timers. False at once when nothing waits.
bool TakeMessage(Message& out);
// Waits for one message (sleeping while there is nothing to do). False when it is
// the quit message (out.first holds the exit code).
bool NextMessage(Message& out);
// Turns key presses of Enter, Escape, Backspace, Tab and Ctrl+letter into Char
// messages (the text typed comes as Char messages by itself).
void TranslateKeys(const Message& m);
// Hands the message to its window's HandleMessage, or runs the timer callback.
// Messages of destroyed windows are dropped.
std::int64_t Dispatch(const Message& m);
// Offers the message to FilterMessage from its window up to its top-level.
bool PreTranslate(const Message& m);
void PostQuit(int exitCode);
// From any thread. Refuses, as Window::Post does, a message that carries a pointer.
bool PostToWindow(
    WindowHandle window, std::uint32_t id, std::uint64_t first = 0, std::int64_t second = 0);
// Runs take / pre-translate / translate / dispatch until the quit message; returns its code.
int RunLoop();
// Dispatches everything that waits now (paints and due timers included), without
// sleeping; returns how many messages it handled.
int ProcessPending();

// --- timers ---
constexpr std::size_t DefaultTimerCapacity = 64;
// Sets how many timers may run at once in the process (tests make it small).
void SetTimerCapacity(std::size_t capacity);
std::size_t RunningTimerCount();

// Double clicks: a second press of the same button on the same window within this
// many milliseconds and a few pixels.
constexpr std::uint32_t DoubleClickInterval = 500;
constexpr int DoubleClickDistance = 4;

}  // namespace platform
