/*
 * Splits the bytes of a descriptor into lines on a reader thread and hands them over through a
 * deque guarded by one mutex. Read assembles each line for Push, Pop and TryPop take from the
 * front, and PutBack returns lines there. Each change to the deque stores its new size in waiting
 * before the mutex is released, so HasWaiting needs no lock.
 */
#include "engine/console/command_queue.h"

#include <cerrno>
#include <iterator>

#include <poll.h>
#include <unistd.h>

CommandQueue::CommandQueue(int fd)
    : inputFd(fd)
{
    // The pipe has to exist before the thread starts, because Read polls its read end. If it
    // cannot be made, Read polls the input alone.
    if (pipe(wakeFds) != 0)
        wakeFds[0] = wakeFds[1] = -1;
    reader = std::thread([this] { Read(); });
}

CommandQueue::~CommandQueue()
{
    if (wakeFds[1] >= 0) {
        char byte = 0;
        [[maybe_unused]] ssize_t n = write(wakeFds[1], &byte, 1);
    }
    reader.join();
    // Closed only after the join, while no reader can still be polling them.
    for (int fd : wakeFds)
        if (fd >= 0)
            close(fd);
}

bool CommandQueue::TryPop(std::string& line)
{
    std::lock_guard lock(mutex);
    return TakeOldest(line);
}

bool CommandQueue::Pop(std::string& line)
{
    std::unique_lock lock(mutex);
    arrived.wait(lock, [this] { return !lines.empty() || Ended(); });
    return TakeOldest(line);
}

void CommandQueue::PutBack(std::deque<std::string>& taken)
{
    if (taken.empty())
        return;
    {
        std::lock_guard lock(mutex);
        // With a, b taken and c waiting, the order becomes a, b, c.
        lines.insert(lines.begin(), std::make_move_iterator(taken.begin()),
            std::make_move_iterator(taken.end()));
        waiting.store(static_cast<int>(lines.size()), std::memory_order_relaxed);
    }
    taken.clear();
    arrived.notify_one();
}

bool CommandQueue::TakeOldest(std::string& line)
{
    if (lines.empty())
        return false;
    line = std::move(lines.front());
    lines.pop_front();
    waiting.store(static_cast<int>(lines.size()), std::memory_order_relaxed);
    return true;
}

void CommandQueue::Push(std::string line)
{
    {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
        waiting.store(static_cast<int>(lines.size()), std::memory_order_relaxed);
    }
    arrived.notify_one();
}

void CommandQueue::End()
{
    {
        std::lock_guard lock(mutex);
        // Set under the mutex so that Pop cannot miss the notification between testing its
        // condition and going to sleep.
        ended.store(true, std::memory_order_relaxed);
    }
    arrived.notify_one();
}

void CommandQueue::Read()
{
    std::string partial;
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{inputFd, POLLIN, 0}, {wakeFds[0], POLLIN, 0}};
        int ready = poll(fds, wakeFds[0] >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            End();
            return;
        }
        // Tested before the input, so unread input does not hold up the destructor.
        if (fds[1].revents != 0)
            return;
        ssize_t n = read(inputFd, buffer, sizeof buffer);
        if (n <= 0) {
            // A last line without a newline still counts, and goes in before End so that Pop
            // delivers it first.
            if (!partial.empty())
                Push(std::move(partial));
            End();
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == '\n') {
                if (!partial.empty() && partial.back() == '\r')
                    partial.pop_back();
                Push(std::move(partial));
                // A moved-from string has unspecified contents, so it is emptied before the next
                // line.
                partial.clear();
            } else if (partial.size() <= MaxLine) {
                partial += buffer[i];
            }
        }
    }
}
