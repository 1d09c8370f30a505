/*
 * Maps window handles to live windows through a table of slots that are used again. The low 32
 * bits of a handle are the slot index and the high 32 bits the slot's generation, so slot 3 in
 * generation 2 gives 0x0000000200000003. Freeing a handle raises the generation, which makes
 * Lookup reject old copies.
 */
#include "platform/window/window.h"

#include "platform/window/window_system.h"

namespace platform {

bool WindowSystem::OnDesktopThread()
{
    WindowSystem* ws = Get();
    return ws && std::this_thread::get_id() == ws->thread;
}

Window* WindowSystem::Lookup(WindowHandle handle)
{
    WindowSystem* ws = Get();
    // InputTarget marks input that has no receiver yet, so it never names a window.
    if (!ws || handle == 0 || handle == InputTarget)
        return nullptr;
    std::uint32_t index = static_cast<std::uint32_t>(handle);
    std::uint32_t generation = static_cast<std::uint32_t>(handle >> 32);
    if (index >= ws->slots.size() || ws->slots[index].generation != generation)
        return nullptr;
    return ws->slots[index].window;
}

WindowHandle WindowSystem::NewHandle(Window& window)
{
    WindowSystem* ws = Get();
    std::uint32_t index;
    // The slot freed last is used first, and the table grows only when none is free.
    if (!ws->freeSlots.empty()) {
        index = ws->freeSlots.back();
        ws->freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(ws->slots.size());
        ws->slots.push_back({});
    }
    ws->slots[index].window = &window;
    return (static_cast<WindowHandle>(ws->slots[index].generation) << 32) | index;
}

void WindowSystem::FreeHandle(WindowHandle handle)
{
    // The next window in the slot gets another generation: the old handle finds nothing.
    WindowSystem* ws = Get();
    // The index is not checked, so the handle must be one that NewHandle gave out.
    std::uint32_t index = static_cast<std::uint32_t>(handle);
    ws->slots[index].window = nullptr;
    ++ws->slots[index].generation;
    ws->freeSlots.push_back(index);
}

WindowNode* WindowSystem::NodeOf(WindowHandle handle)
{
    Window* w = Lookup(handle);
    return w ? w->node_ : nullptr;
}

Window* Window::FromHandle(WindowHandle handle) { return WindowSystem::Lookup(handle); }

}  // namespace platform
