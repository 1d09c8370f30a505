#include "platform/media/media_window.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/platform/scratch_folder.h"
#include "tests/platform/sound/wave_file.h"

#include "platform/backend/desktop.h"
#include "platform/sound/audio.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The frame's part: it hears the media window's news.
class Owner : public Window {
public:
    std::vector<MediaMode> heard;

protected:
    std::int64_t OnProgramMessage(
        std::uint32_t id, std::uint64_t first, std::int64_t second) override
    {
        if (id == MediaNotifyMessage)
            heard.push_back(static_cast<MediaMode>(first));
        return Window::OnProgramMessage(id, first, second);
    }
};

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Ten silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, mono): a quarter-second
// MP3 made by hand, its side information all zero.
std::vector<std::uint8_t> SilentMp3()
{
    std::vector<std::uint8_t> out;
    for (int frame = 0; frame < 10; ++frame) {
        const std::uint8_t header[] = {0xFF, 0xFB, 0x90, 0xC0};
        out.insert(out.end(), std::begin(header), std::end(header));
        out.resize(out.size() + 417 - 4, 0);
    }
    return out;
}

class MediaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("PALLOMAR_BACKEND", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(StartPlatform());
    }
    static void TearDownTestSuite() { StopPlatform(); }

    void SetUp() override
    {
        ASSERT_TRUE(owner_.Create(nullptr, Rect{0, 0, 100, 100}, 0));
        ASSERT_TRUE(media_.CreateFor(owner_));
        SetAudioMode(AudioMode::Recording);
        ClearPlayedSounds();
    }
    void TearDown() override
    {
        media_.Destroy();
        owner_.Destroy();
    }

    // Runs the loop until the owner has heard something, for at most a few seconds.
    void PumpUntilHeard()
    {
        for (int i = 0; i < 500 && owner_.heard.empty(); ++i) {
            ProcessPending();
            usleep(10000);
        }
    }

    ScratchFolder scratch_{"media", true};
    Owner owner_;
    MediaWindow media_;
};

TEST_F(MediaTest, OwnerHearsWhenTheTrackStopsAndOnlyThen)
{
    WriteFile("MUSIC/Track.mp3", {'I', 'D', '3'});
    EXPECT_FALSE(media_.IsVisible());
    // The name as the music search upper-cases it.
    ASSERT_TRUE(media_.Open("MUSIC//TRACK.MP3"));
    EXPECT_EQ(media_.File(), "MUSIC/Track.mp3");
    EXPECT_EQ(media_.Mode(), MediaMode::Stopped);
    ASSERT_TRUE(media_.Play());
    EXPECT_EQ(media_.Mode(), MediaMode::Playing);
    ProcessPending();
    EXPECT_TRUE(owner_.heard.empty());

    FinishRecordedMusic();
    PumpUntilHeard();
    EXPECT_EQ(owner_.heard, std::vector<MediaMode>{MediaMode::Stopped});
    EXPECT_EQ(media_.Mode(), MediaMode::Stopped);
    EXPECT_EQ(PlayedSounds(),
        (std::vector<PlayedSound>{{PlayedSound::Kind::Music, NoResourceId, "MUSIC/Track.mp3"}}));

    // The owner's own stop is not reported back to it.
    owner_.heard.clear();
    ASSERT_TRUE(media_.Play());
    media_.Stop();
    FinishRecordedMusic();
    ProcessPending();
    EXPECT_TRUE(owner_.heard.empty());
}

TEST_F(MediaTest, MissingFileFailsQuietly)
{
    EXPECT_FALSE(media_.Open("nothing.mp3"));
    EXPECT_EQ(media_.Mode(), MediaMode::NotReady);
    EXPECT_FALSE(media_.Play());
    FinishRecordedMusic();
    ProcessPending();
    EXPECT_TRUE(owner_.heard.empty());
    EXPECT_TRUE(PlayedSounds().empty());
}

// The real mixer on SDL's dummy audio device, which consumes sound at the real pace.
TEST_F(MediaTest, MixerPlaysATrackToItsEndAndRefusesADamagedOne)
{
    SetAudioMode(AudioMode::Sdl);
    WriteFile("broken.mp3", {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0, 'x', 'y'});
    EXPECT_FALSE(media_.Open("broken.mp3"));
    EXPECT_FALSE(media_.Play());

    for (const char* track : {"short.mp3", "short.wav"}) {
        WriteFile(track, std::string_view(track) == "short.mp3" ? SilentMp3() : WaveFile(150));
        owner_.heard.clear();
        ASSERT_TRUE(media_.Open(track)) << track;
        ASSERT_TRUE(media_.Play()) << track;
        PumpUntilHeard();
        EXPECT_EQ(owner_.heard, std::vector<MediaMode>{MediaMode::Stopped}) << track;
        EXPECT_EQ(media_.Mode(), MediaMode::Stopped);
        EXPECT_FALSE(IsMusicPlaying());
    }

    // Sound effects share the device; a damaged one is skipped without harm.
    std::vector<std::uint8_t> sounds = BuildResourceContainer(
        {{"WAVE", "", 997, WaveFile(40)}, {"WAVE", "", 990, {'R', 'I', 'F', 'F', 1, 2}}});
    ResourceModule::SetProgramResources(sounds);
    EXPECT_TRUE(PlayWaveResource(997));
    EXPECT_TRUE(PlayWaveResource(990));
    PlayBeep(BeepKind::Error);
    ResourceModule::SetProgramResources({});
}

}  // namespace
}  // namespace platform
