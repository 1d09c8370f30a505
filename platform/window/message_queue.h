#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/window/message.h"

namespace platform {

// One queue per thread. Any thread may post; only the owning thread takes. The
// desktop thread's queue also yields desktop input, paints and timers (window.h's
// TakeMessage / NextMessage); a worker thread uses its queue directly:
//
//   auto queue = MessageQueue::Current();   // in the worker, handed to the poster
//   Message m;
//   while (queue->Wait(m)) { ... m.id, m.first ... }   // ends at the quit message
//
// The storage is a ring that grows when full, so steady traffic allocates nothing.
class MessageQueue {
public:
    // The calling thread's queue, created on first use. Keep the pointer to post to
    // it from other threads; posting to a queue whose thread has ended is harmless.
    static std::shared_ptr<MessageQueue> Current();

    MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Any thread. A message to the thread itself has window 0.
    bool Post(std::uint32_t id, std::uint64_t first = 0, std::int64_t second = 0);
    bool Post(const Message& m);
    // Ahead of everything waiting (the characters of a key press come next).
    bool PostFront(const Message& m);
    void PostQuit(int exitCode);

    // Owning thread: takes the oldest posted message; false when none waits.
    bool Take(Message& out);
    // Owning thread: waits for a posted message; false when it is the quit message.
    bool Wait(Message& out);
    // Waits at most timeoutMs for something to be posted; true when something waits.
    bool WaitFor(std::uint32_t timeoutMs);
    bool HasWaiting() const { return count_.load(std::memory_order_acquire) != 0; }
    std::size_t Count() const { return count_.load(std::memory_order_acquire); }

    // Drops every waiting message for window (a destroyed window loses them).
    void DropMessagesFor(WindowHandle window);
    // Mouse moves are merged: a move waiting last for the same target is replaced.
    bool PostMouseMove(const Message& m);

    // Called after a post from another thread (the desktop wakes its backend's wait).
    void SetWakeHook(void (*wake)()) { wake_.store(wake); }

private:
    // Appends m, stamped with the present time when it carries none.
    void PushLocked(Message m);

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Message> ring_;
    std::size_t head_ = 0;
    std::atomic<std::size_t> count_{0};
    std::atomic<void (*)()> wake_{nullptr};
    std::thread::id owner_;
};

}  // namespace platform
