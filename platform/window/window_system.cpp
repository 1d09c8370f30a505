/*
 * Makes the calling thread the desktop thread and later takes the desktop down again. Start fills
 * in the whole WindowSystem before it publishes the instance pointer, and hands out the shared
 * queue last. Stop destroys the windows first, then withdraws the queue, the wake hook and the
 * instance pointer, so that other threads lose their ways in before the object is deleted.
 */
#include "platform/window/window_system.h"

#include <cstdio>
#include <mutex>

#include "platform/clock/clock.h"
#include "platform/window/backend.h"

namespace platform {

namespace {

std::mutex desktopQueueMutex;
std::shared_ptr<MessageQueue> desktopQueue;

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

bool WindowSystem::Start(std::unique_ptr<Backend> backend, bool offscreen)
{
    auto* ws = new WindowSystem;
    ws->thread = std::this_thread::get_id();
    ws->queue = MessageQueue::Current();
    // Messages left in this thread's queue from before the start are dropped, so none reaches the
    // new desktop.
    Message stale;
    while (ws->queue->Take(stale)) { }
    ws->offscreen = offscreen;
    // Read here because the next line moves the backend away and leaves the parameter null.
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
    WindowSystem::instance.store(ws, std::memory_order_release);
    {
        std::lock_guard lock(desktopQueueMutex);
        desktopQueue = ws->queue;
    }
    return true;
}

void WindowSystem::Stop()
{
    WindowSystem* ws = WindowSystem::Get();
    if (!ws || !WindowSystem::OnDesktopThread())
        return;
    // A topmost window already being destroyed ends the loop, so DestroyWindow is not entered for
    // it again.
    while (!ws->topLevels.empty() && !ws->topLevels.back()->destroying)
        WindowSystem::DestroyWindow(*ws->topLevels.back()->window, true);
    {
        std::lock_guard lock(desktopQueueMutex);
        desktopQueue.reset();
    }
    ws->queue->SetWakeHook(nullptr);
    Message stale;
    while (ws->queue->Take(stale)) { }
    {
        // Waits for a WakeDesktop still inside the backend; a later one finds a null instance.
        // Only then may the backend go with ws.
        std::lock_guard lock(wakeMutex);
        WindowSystem::instance.store(nullptr, std::memory_order_release);
    }
    delete ws;
    BackingStore::anyDamage.store(false);
}

}  // namespace platform
