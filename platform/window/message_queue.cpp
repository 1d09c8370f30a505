/*
 * Holds a thread's messages in a ring that doubles when full. head_ is the oldest entry and count_
 * the number waiting, and both change only under the mutex. count_ is atomic as well, so Take can
 * see an empty queue without locking. Posting wakes a thread blocked in Wait or WaitFor, and a
 * post from another thread also calls the wake hook if one is set.
 */
#include "platform/window/message_queue.h"

#include <chrono>

#include "platform/clock/clock.h"

namespace platform {

namespace {
// Must not be 0: positions are taken modulo the size, and growing doubles it.
constexpr std::size_t InitialCapacity = 256;
}

std::shared_ptr<MessageQueue> MessageQueue::Current()
{
    // Made on a thread's first call. Whoever copies the pointer can keep the queue beyond the end
    // of the thread.
    thread_local std::shared_ptr<MessageQueue> queue = std::make_shared<MessageQueue>();
    return queue;
}

MessageQueue::MessageQueue()
    : ring_(InitialCapacity)
    , owner_(std::this_thread::get_id())
{
}

// The caller holds the mutex. Positions wrap: with size 256, head 250 and 10 waiting, the new
// message goes to slot 260 % 256 = 4.
void MessageQueue::PushLocked(Message m)
{
    if (m.time == 0)
        m.time = TickCount();
    std::size_t count = count_.load(std::memory_order_relaxed);
    if (count == ring_.size()) {
        // Grow, keeping the order: steady traffic never gets here again.
        std::vector<Message> bigger(ring_.size() * 2);
        for (std::size_t i = 0; i < count; ++i)
            bigger[i] = ring_[(head_ + i) % ring_.size()];
        ring_.swap(bigger);
        head_ = 0;
    }
    ring_[(head_ + count) % ring_.size()] = m;
    count_.store(count + 1, std::memory_order_release);
}

bool MessageQueue::Post(const Message& m)
{
    {
        std::lock_guard lock(mutex_);
        PushLocked(m);
    }
    // Notified after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    ready_.notify_one();
    if (auto wake = wake_.load(); wake && std::this_thread::get_id() != owner_)
        wake();
    return true;
}

bool MessageQueue::PostFront(const Message& m)
{
    {
        std::lock_guard lock(mutex_);
        PushLocked(m);  // makes room, then moves the new last message to the head
        std::size_t count = count_.load(std::memory_order_relaxed);
        std::size_t size = ring_.size();
        Message last = ring_[(head_ + count - 1) % size];
        // Steps back with wrap, so head 0 of 256 becomes 255. The count stays right, because the
        // old copy of the message now lies just past the end.
        head_ = (head_ + size - 1) % size;
        ring_[head_] = last;
    }
    ready_.notify_one();
    return true;
}

bool MessageQueue::Post(std::uint32_t id, std::uint64_t first, std::int64_t second)
{
    Message m;
    m.id = id;
    m.first = first;
    m.second = second;
    return Post(m);
}

void MessageQueue::PostQuit(int exitCode)
{
    // Widened with its sign, so an exit code of -1 comes back as -1 in RunLoop.
    Post(msg::Quit, static_cast<std::uint64_t>(static_cast<std::int64_t>(exitCode)));
}

bool MessageQueue::PostMouseMove(const Message& m)
{
    {
        std::lock_guard lock(mutex_);
        std::size_t count = count_.load(std::memory_order_relaxed);
        if (count > 0) {
            Message& last = ring_[(head_ + count - 1) % ring_.size()];
            // Only the very last message is replaced, so a move never passes a press: move, down,
            // move stays three messages.
            if (last.id == msg::MouseMove && last.window == m.window) {
                last = m;
                if (last.time == 0)
                    last.time = TickCount();
                // No notify is needed, as the queue was not empty before.
                return true;
            }
        }
    }
    return Post(m);
}

bool MessageQueue::Take(Message& out)
{
    if (count_.load(std::memory_order_acquire) == 0)
        return false;
    std::lock_guard lock(mutex_);
    // Read again under the lock, since another taker may have emptied the queue after the first
    // look.
    std::size_t count = count_.load(std::memory_order_relaxed);
    if (count == 0)
        return false;
    out = ring_[head_];
    head_ = (head_ + 1) % ring_.size();
    count_.store(count - 1, std::memory_order_release);
    return true;
}

// Returns false for Quit, which is taken out and left in out. The loop is there because the
// message may be gone again before Take gets it.
bool MessageQueue::Wait(Message& out)
{
    for (;;) {
        if (Take(out))
            return out.id != msg::Quit;
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return count_.load(std::memory_order_relaxed) != 0; });
    }
}

// Only tells whether something is waiting and takes nothing. False means the time ran out.
bool MessageQueue::WaitFor(std::uint32_t timeoutMs)
{
    std::unique_lock lock(mutex_);
    return ready_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
        [this] { return count_.load(std::memory_order_relaxed) != 0; });
}

// Closes the gaps in place and keeps the order: dropping A from A B A C leaves B C with a count of
// 2. kept never passes i, so no unread message is overwritten. Messages to the thread itself have
// window 0 and are not dropped.
void MessageQueue::DropMessagesFor(WindowHandle window)
{
    if (window == 0)
        return;
    std::lock_guard lock(mutex_);
    std::size_t count = count_.load(std::memory_order_relaxed);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Message& m = ring_[(head_ + i) % ring_.size()];
        if (m.window == window)
            continue;
        if (kept != i)
            ring_[(head_ + kept) % ring_.size()] = m;
        ++kept;
    }
    count_.store(kept, std::memory_order_release);
}

}  // namespace platform
