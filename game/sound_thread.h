#pragma once
// Move sounds on a worker thread, so that the game never waits for one to end. The
// game posts sound ids; the thread plays, in order, those with a WAVE resource.

#include <cstdint>
#include <vector>

#include "platform/sound/audio.h"
#include "platform/sound/worker_thread.h"
#include "rules/move.h"

// The request: the sound id in the low 16 bits of the first parameter.
inline constexpr std::uint32_t SoundRequestMessage = 100;
inline constexpr int WhiteMoveSound = 997;
inline constexpr int BlackMoveSound = 998;

class SoundThread {
public:
    SoundThread() = default;
    // Asks the thread to quit and waits for it: nothing plays after its owner is gone.
    ~SoundThread();
    SoundThread(const SoundThread&) = delete;
    SoundThread& operator=(const SoundThread&) = delete;

    bool Start();
    // Posts the quit message and joins; harmless when never started.
    void Quit();
    bool Running() const { return worker.IsStarted() && !quit; }

    // Posts the request and returns at once; nothing when the thread is not running.
    void PlaySoundRequest(int id);
    // The announcement of a move just played (move built before it was made).
    void AnnounceMove(const ExtendedMove& move);

private:
    platform::WorkerThread worker;
    bool quit = false;
};

// The ids announcing move, in order: the mover's colour, the piece, its start
// square, the capture and the piece taken, the destination. Squares count from a1
// (0) to h8 (63). The null move announces nothing.
std::vector<int> AnnouncementIds(const ExtendedMove& move);

// The thread of the running program; null when none runs.
SoundThread* CurrentSoundThread();
void SetCurrentSoundThread(SoundThread* thread);
// Through the current thread, when there is one.
void PlaySoundRequest(int id);
void AnnounceMove(const ExtendedMove& move);
