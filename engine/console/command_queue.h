#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// Lines of standard input, read on a thread of their own so that a running search
// sees "stop" at its next message pump. HasWaiting is one relaxed atomic load: the
// pump calls it after every move searched. End of input is no line: Pop reports it
// once every line before it is taken, so that work asked for before the end (a
// piped "go depth 8" or "bench") runs to its end instead of being cut short.
class CommandQueue {
public:
    explicit CommandQueue(int inputFd);
    ~CommandQueue();
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    // A longer line is cut: MaxLine characters and one more, so that the cut shows.
    static constexpr size_t MaxLine = 1 << 16;

    bool HasWaiting() const { return waiting.load(std::memory_order_relaxed) != 0; }
    // The input has ended; lines read before the end may still wait.
    bool Ended() const { return ended.load(std::memory_order_relaxed); }
    // Takes the oldest line; false when none waits.
    bool TryPop(std::string& line);
    // Waits for a line; false once the input has ended and nothing waits.
    bool Pop(std::string& line);
    // Puts lines taken earlier back ahead of every line waiting, in their order, to
    // be taken again.
    void PutBack(std::deque<std::string>& taken);

private:
    void Read();
    void Push(std::string line);
    void End();
    // With the mutex held.
    bool TakeOldest(std::string& line);

    int inputFd;
    int wakeFds[2] = {-1, -1};  // written by the destructor to end the reader
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::string> lines;
    std::atomic<int> waiting{0};
    std::atomic<bool> ended{false};
    std::thread reader;
};
