#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/window/message_queue.h"

namespace platform {

// A worker thread with a message queue of its own: any thread posts to it, and the
// worker takes its messages without waiting (MessageQueue::Take), waits for the next
// one (WaitFor, or Wait, which ends at the quit message 18) and decides what to do
// with each. The queue exists before Start returns, so nothing posted is lost.
class WorkerThread {
public:
    // The worker's body; what it returns is the thread's exit code.
    using Body = std::function<int(MessageQueue& queue)>;

    WorkerThread() = default;
    // A thread still running is left to end with the process, as the desktop does
    // with a thread object deleted without waiting.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the thread at once; false when it cannot start (or has started already).
    bool Start(Body body);
    bool IsStarted() const { return queue_ != nullptr; }
    // False when the thread never started.
    bool Post(std::uint32_t id, std::uint64_t first = 0, std::int64_t second = 0);
    void PostQuit(int exitCode = 0);
    std::thread::id Id() const { return id_; }

    // Waits for the thread to end; its exit code, or -1 when it never started.
    int Join();
    bool HasEnded() const { return ended_->load(); }

private:
    std::thread thread_;
    std::thread::id id_;
    std::shared_ptr<MessageQueue> queue_;
    std::shared_ptr<std::atomic<bool>> ended_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<int>> exitCode_ = std::make_shared<std::atomic<int>>(-1);
};

}  // namespace platform
