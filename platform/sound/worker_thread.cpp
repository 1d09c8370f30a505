/*
 * Runs a caller's body on a new thread and hands that thread's message queue back to the starter.
 * Post and PostQuit have no effect until Start has succeeded. The exit code and the ended flag
 * live in shared atomics that the thread holds too.
 */
#include "platform/sound/worker_thread.h"

#include <future>
#include <system_error>

namespace platform {

WorkerThread::~WorkerThread()
{
    if (thread_.joinable())
        thread_.detach();
}

bool WorkerThread::Start(Body body)
{
    if (IsStarted() || !body)
        return false;
    std::promise<std::shared_ptr<MessageQueue>> queueReady;
    std::future<std::shared_ptr<MessageQueue>> queue = queueReady.get_future();
    try {
        // The thread owns the promise and shares only what the shared pointers hold,
        // so it may outlive this object.
        thread_ = std::thread([body = std::move(body), queueReady = std::move(queueReady),
                                  ended = ended_, exitCode = exitCode_]() mutable {
            std::shared_ptr<MessageQueue> own = MessageQueue::Current();
            queueReady.set_value(own);
            exitCode->store(body(*own));
            ended->store(true);
        });
    } catch (const std::system_error&) {
        return false;
    }
    // Blocks until the new thread has handed over its queue, which is what makes IsStarted true.
    queue_ = queue.get();
    id_ = thread_.get_id();
    return true;
}

bool WorkerThread::Post(std::uint32_t id, std::uint64_t first, std::int64_t second)
{
    return queue_ != nullptr && queue_->Post(id, first, second);
}

void WorkerThread::PostQuit(int exitCode)
{
    if (queue_ != nullptr)
        queue_->PostQuit(exitCode);
}

int WorkerThread::Join()
{
    // A second Join finds nothing joinable and returns the stored exit code; -1 is for a thread
    // that never started.
    if (!thread_.joinable())
        return IsStarted() ? exitCode_->load() : -1;
    thread_.join();
    return exitCode_->load();
}

}  // namespace platform
