#include "platform/sound/audio.h"
#include "platform/sound/worker_thread.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "tests/platform/sound/wave_file.h"

namespace platform {

void PrintTo(const PlayedSound& s, std::ostream* out)
{
    *out << "{kind " << static_cast<int>(s.kind) << ", id " << s.id << ", \"" << s.file << "\"}";
}

namespace {

constexpr std::uint32_t SoundRequest = 100;

std::vector<std::uint8_t> SoundResources()
{
    return BuildResourceContainer({{"WAVE", "", 997, WaveFile(60)}, {"WAVE", "", 998, WaveFile(80)},
        {"WAVE", "", 990, {'R', 'I', 'F', 'F', 'x'}}});  // damaged
}

// The sound thread's loop: take without waiting, end at the quit message, play a
// request's id when the program holds that sound, wait when nothing is there.
int SoundLoop(MessageQueue& queue)
{
    for (;;) {
        Message m;
        if (queue.Take(m)) {
            if (m.id == msg::Quit)
                return 1;
            if (m.id == SoundRequest)
                PlayWaveResource(static_cast<std::uint32_t>(m.first & 0xFFFF));
            continue;
        }
        queue.WaitFor(1000);
    }
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resources_ = SoundResources();
        ResourceModule::SetProgramResources(resources_);
        SetAudioMode(AudioMode::Recording);
        ClearPlayedSounds();
    }
    void TearDown() override { ResourceModule::SetProgramResources({}); }
    std::vector<std::uint8_t> resources_;
};

TEST_F(SoundTest, WorkerPlaysPostedSoundsInOrderAndSkipsMissingOnes)
{
    WorkerThread worker;
    EXPECT_FALSE(worker.Post(SoundRequest, 997));  // not started: nothing is posted
    ASSERT_TRUE(worker.Start(SoundLoop));
    EXPECT_NE(worker.Id(), std::this_thread::get_id());
    // A White pawn e2-e4, then a Black knight g8 takes f6: only the colour ids sound.
    for (std::uint64_t id : {997, 1501, 1012, 1128, 998, 1502, 1062, 999, 1509, 1145}) {
        EXPECT_TRUE(worker.Post(SoundRequest, id | 0xABCD0000u));  // only the low 16 bits count
    }
    worker.Post(4321, 997);  // other messages are dropped
    worker.PostQuit();
    EXPECT_EQ(worker.Join(), 1);
    EXPECT_EQ(PlayedSounds(),
        (std::vector<PlayedSound>{
            {PlayedSound::Kind::Wave, 997, ""}, {PlayedSound::Kind::Wave, 998, ""}}));
}

TEST_F(SoundTest, PostsFromManyThreadsAllArrive)
{
    std::atomic<int> received{0};
    WorkerThread worker;
    ASSERT_TRUE(worker.Start([&](MessageQueue& queue) {
        Message m;
        while (queue.Wait(m))
            received += m.id == SoundRequest;
        return static_cast<int>(m.first);
    }));
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                worker.Post(SoundRequest, 1);
        });
    }
    for (auto& p : posters)
        p.join();
    worker.PostQuit(7);
    EXPECT_EQ(worker.Join(), 7);
    EXPECT_EQ(received.load(), 2000);
}

// The object goes at exit without waiting; the thread carries on to its own end.
TEST_F(SoundTest, ThreadObjectMayGoWhileTheThreadRuns)
{
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    {
        WorkerThread worker;
        ASSERT_TRUE(worker.Start([release, finished](MessageQueue&) {
            while (!release->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            finished->store(true);
            return 1;
        }));
    }
    release->store(true);
    for (int i = 0; i < 2000 && !finished->load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(finished->load());
}

TEST_F(SoundTest, RecordingWritesDownWavesAndBeeps)
{
    EXPECT_TRUE(PlayWaveResource(998));
    EXPECT_FALSE(PlayWaveResource(1500));
    PlayBeep(BeepKind::Error);
    PlayBeep(BeepKind::Plain);
    EXPECT_EQ(PlayedSounds(),
        (std::vector<PlayedSound>{{PlayedSound::Kind::Wave, 998, ""},
            {PlayedSound::Kind::Beep, 1, ""}, {PlayedSound::Kind::Beep, 0, ""}}));
}

// With no audio device every call returns at once and reports nothing wrong.
TEST_F(SoundTest, NoAudioDeviceIsNoFailure)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SetAudioMode(AudioMode::Sdl);
    EXPECT_TRUE(PlayWaveResource(997));
    EXPECT_TRUE(PlayWaveResource(990));
    EXPECT_FALSE(PlayWaveResource(1000));
    PlayBeep(BeepKind::Plain);
    EXPECT_TRUE(PlayedSounds().empty());
}

}  // namespace
}  // namespace platform
