/*
 * Runs a nested message loop that holds one window in front of its disabled owner until a result
 * is set, the window is destroyed or the quit message arrives. Handlers called from Dispatch run
 * inside RunModal, so one of them can call EndModal, which records a result and a flag that the
 * loop reads before it takes the next message.
 */
#include "platform/window/window.h"

#include "platform/window/window_system.h"

namespace platform {

int Window::RunModal()
{
    if (!node_)
        return -1;
    // The loop counts as a running handler: a window that deletes itself when destroyed
    // waits until the loop has let go of it.
    ++handlerDepth_;
    WindowHandle self = handle_;
    Window* owner = Owner();
    WindowHandle ownerHandle = owner ? owner->Handle() : 0;
    bool disabledOwner = false;
    if (owner && owner->IsEnabled()) {
        owner->Enable(false);
        disabledOwner = true;
    }
    ++modalDepth_;
    if (WindowSystem::Lookup(self) == this) {
        Show(true);
        Activate();
    }
    int result = -1;
    for (;;) {
        if (WindowSystem::Lookup(self) != this)
            break;
        if (modalEnded_) {
            result = modalResult_;
            break;
        }
        Message m;
        if (!NextMessage(m)) {
            PostQuit(static_cast<int>(static_cast<std::int64_t>(m.first)));
            break;
        }
        if (!PreTranslate(m)) {
            TranslateKeys(m);
            Dispatch(m);
        }
    }
    --modalDepth_;
    modalEnded_ = false;
    // The owner is enabled before the window hides, because hiding an active window looks for an
    // enabled top-level window to activate.
    if (Window* o = WindowSystem::Lookup(ownerHandle); o && disabledOwner)
        o->Enable(true);
    if (WindowSystem::Lookup(self) == this)
        Show(false);
    if (Window* o = WindowSystem::Lookup(ownerHandle))
        o->Activate();
    if (--handlerDepth_ == 0)
        HandlersDone();
    return result;
}

void Window::EndModal(int result)
{
    modalResult_ = result;
    modalEnded_ = true;
    if (WindowSystem::OnDesktopThread())
        WindowSystem::Get()->loopEndRequested = true;
}

}  // namespace platform
