#pragma once

// The desktop thread's window system: the tree, the handle table, capture, focus,
// activation, timers, painting and the routing of desktop input. Internal to the
// platform; programs use window.h.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/gfx/backing_store.h"
#include "platform/gfx/surface.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"

namespace platform {

class Backend;

// Raw desktop input waits in the queue under this window value; the target is found
// when the message is taken (the capture or focus may have changed meanwhile).
constexpr WindowHandle InputTarget = ~WindowHandle{0};

// The tick count of the next timer due while no timer runs.
constexpr std::uint64_t Never = ~std::uint64_t{0};

struct WindowNode {
    Window* window = nullptr;
    WindowNode* parent = nullptr;
    WindowHandle owner = 0;             // top-level windows
    std::vector<WindowNode*> children;  // bottom of the z-order first
    Rect rect;                          // parent client coordinates, desktop for top-levels
    bool visible = false;
    bool enabled = true;
    bool destroying = false;
    RectList invalid;  // client coordinates
    bool erase = false;
    std::shared_ptr<BackingStore> store;  // top-level windows
    WindowHandle lastFocus = 0;           // top-level windows: focus comes back here
    SurfaceState privateState;            // style::OwnSurface
};

struct Timer {
    WindowHandle window = 0;
    std::uint32_t id = 0;
    std::uint32_t period = 0;
    std::uint64_t due = 0;
    // Shared, so that a callback that stops or restarts its own timer runs to its end.
    std::shared_ptr<TimerCallback> callback;
    bool running = false;
};

// The desktop thread's queue, for posts from any thread; null while the desktop is
// stopped.
std::shared_ptr<MessageQueue> DesktopQueue();

struct WindowSystem {
    struct Slot {
        Window* window = nullptr;
        std::uint32_t generation = 1;
    };

    std::thread::id thread;
    std::shared_ptr<MessageQueue> queue;
    std::unique_ptr<Backend> backend;
    bool offscreen = false;

    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::vector<WindowNode*> topLevels;  // bottom of the z-order first
    int paintPending = 0;                // windows with something to paint

    WindowHandle titled =
        0;  // the first window without owner shown: its text is the program's title
    WindowHandle capture = 0;
    WindowHandle focus = 0;
    WindowHandle active = 0;

    std::vector<Timer> timers;
    std::size_t timerCapacity = DefaultTimerCapacity;
    std::size_t runningTimers = 0;
    std::uint64_t nextDue = Never;

    // Input state as taken from the queue.
    std::uint32_t buttonsHeld = 0;
    WindowHandle lastPress = 0;
    MouseButton lastPressButton = MouseButton::Left;
    std::uint32_t lastPressTime = 0;
    Point lastPressPoint;

    std::uint64_t lastPoll = 0;
    RectList desktopDirty;  // composed areas that must be redone (moves, shows, destroys)
    Bitmap framebuffer;

    std::uint64_t paintsDone = 0;  // calls of Paint, to tell whether a handler painted
    // A modal loop was ended while a wait ran code of its own (the offscreen idle
    // handler): the wait returns, so the loop sees its end without a further message.
    bool loopEndRequested = false;

    // The one instance, on the desktop thread; null before StartPlatform. Other threads
    // read it to find out that they are not the desktop thread.
    static inline std::atomic<WindowSystem*> instance{nullptr};
    static WindowSystem* Get() { return instance.load(std::memory_order_acquire); }
    static bool OnDesktopThread();

    // --- start and stop (window_system.cpp) ---
    // Makes the calling thread the desktop thread over the backend StartPlatform chose;
    // false when the framebuffer cannot be had.
    static bool Start(std::unique_ptr<Backend> backend, bool offscreen);
    // Destroys the remaining windows and lets go of the backend.
    static void Stop();

    // --- handles (handles.cpp): a slot index and the slot's generation ---
    static WindowHandle NewHandle(Window& window);
    static void FreeHandle(WindowHandle handle);
    static Window* Lookup(WindowHandle handle);
    static WindowNode* NodeOf(WindowHandle handle);

    // --- delivery (dispatch.cpp): the handler runs with the window held against final
    // destruction ---
    static std::int64_t Deliver(Window& window, const Message& m);
    static void RunTimerCallback(Window& window, std::uint32_t timerId);

    // --- invalidation and painting (invalidation.cpp, painting.cpp) ---
    static void MarkInvalid(WindowNode& node, const Rect& clientRect, bool erase);
    static void ClearInvalid(WindowNode& node);
    static void ClearInvalidTree(WindowNode& node);
    static WindowNode* NextToPaint();
    static void Paint(Window& window);
    static Surface SurfaceFor(Window& window, const Rect* limit);
    // Where a node's client area lies in its top-level's store; clip is the visible part.
    static Point StoreOffset(const WindowNode& node);
    static Rect StoreClip(const WindowNode& node);
    // Takes out of s (drawing in node's client coordinates) the visible siblings above
    // node and above each of its ancestors.
    static void ExcludeSiblingsAbove(Surface& s, const WindowNode& node);
    static WindowNode* TopNode(WindowNode* node);  // window_tree.cpp
    static void DirtyDesktop(const Rect& desktopRect);

    // --- input (input_routing.cpp) ---
    // A move of the desktop's own merges with a move still waiting last (a fast pointer
    // sends many between two polls); mergeMove false keeps each one (injected input).
    static void QueueInput(const Message& raw, bool mergeMove = true);
    static bool ResolveInput(Message& m);  // false: nobody takes it
    static Window* WindowAt(Point desktop, HitArea* area = nullptr);
    static HitArea HitTestAt(Point desktop);

    // --- timers (timers.cpp) ---
    static bool TakeTimer(Message& out, std::uint64_t now);
    static Timer* FindTimer(WindowHandle window, std::uint32_t timerId);
    static void StopTimersOf(WindowHandle window);
    static void RecomputeNextDue();

    // --- focus and activation (focus.cpp) ---
    static void ActivateNode(WindowNode* node);
    static void ActivateSomething(WindowHandle except);
    static void SetFocusTo(Window* window);

    // --- the loop (message_loop.cpp) ---
    static void PollBackend(bool force);
    static bool TakeFromDesktop(Message& out);
    static bool WaitOnDesktop(Message& out);

    // --- destruction (destruction.cpp) ---
    static void DestroyWindow(Window& window, bool callOwnHandlers);
};

}  // namespace platform
