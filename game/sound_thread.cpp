/*
 * Plays sounds one after another on a worker thread fed through its message queue. A move becomes
 * a list of ids, each posted as a request of its own, and the loop takes them in turn until the
 * quit message. The free functions reach the thread through one shared pointer, and do nothing
 * while it is null.
 */
#include "game/sound_thread.h"

namespace {

SoundThread* currentThread = nullptr;

// The announcement's square code: a1 is 0, h1 7, h8 63.
int SoundSquare(Square sq) { return sq ^ 56; }

int SoundLoop(platform::MessageQueue& queue)
{
    for (;;) {
        platform::Message m;
        if (!queue.Take(m)) {
            queue.WaitFor(1000);
            continue;
        }
        if (m.id == platform::msg::Quit)
            return 1;
        // An id without a WAVE resource is skipped.
        if (m.id == SoundRequestMessage)
            platform::PlayWaveResource(static_cast<std::uint32_t>(m.first & 0xFFFF));
    }
}

}  // namespace

SoundThread::~SoundThread()
{
    Quit();
    // Another thread object may have been made current since; its pointer must stay.
    if (currentThread == this)
        currentThread = nullptr;
}

bool SoundThread::Start() { return worker.Start(SoundLoop); }

void SoundThread::Quit()
{
    if (!worker.IsStarted() || quit)
        return;
    // Set before the quit message is posted, so Running turns false and no request is queued
    // behind it. It also makes a second Quit, such as the destructor's, return at once.
    quit = true;
    worker.PostQuit(0);
    worker.Join();
}

void SoundThread::PlaySoundRequest(int id)
{
    if (Running())
        worker.Post(SoundRequestMessage, static_cast<std::uint64_t>(id & 0xFFFF), 0);
}

void SoundThread::AnnounceMove(const ExtendedMove& move)
{
    for (int id : AnnouncementIds(move))
        PlaySoundRequest(id);
}

std::vector<int> AnnouncementIds(const ExtendedMove& move)
{
    if (move.IsNull() || !OnBoard(move.start) || !OnBoard(move.dest))
        return {};
    // A white move from e2 to e4 without a capture gives 997, 1500 plus the piece type, 1012 and
    // 1128.
    std::vector<int> ids;
    ids.push_back(SideOf(move.movedPiece) == White ? WhiteMoveSound : BlackMoveSound);
    ids.push_back(1500 + TypeOf(move.movedPiece));
    ids.push_back(1000 + SoundSquare(move.start));
    if (IsPiece(move.capturedPiece)) {
        ids.push_back(999);
        ids.push_back(1500 + move.capturedPiece);
    }
    ids.push_back(1100 + SoundSquare(move.dest));
    return ids;
}

SoundThread* CurrentSoundThread() { return currentThread; }

void SetCurrentSoundThread(SoundThread* thread) { currentThread = thread; }

void PlaySoundRequest(int id)
{
    if (currentThread != nullptr)
        currentThread->PlaySoundRequest(id);
}

void AnnounceMove(const ExtendedMove& move)
{
    if (currentThread != nullptr)
        currentThread->AnnounceMove(move);
}
