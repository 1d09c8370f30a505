#include "platform/sound/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <numbers>

namespace platform {
namespace {

constexpr int MixFrequency = 44100;
constexpr int MixChannels = 2;
constexpr int MixingChannels = 16;

// Two locks. audioMutex guards the state below and is held around mixer calls; the
// audio thread never takes it. hookMutex guards only the finished callback, which
// the audio thread calls with the device locked, and no mixer call is made under it.
// Were they one, a mixer call waiting for the device and the audio thread waiting
// for the lock would wait for each other for ever.
std::mutex audioMutex;
std::mutex hookMutex;
bool modeChosen = false;
AudioMode mode = AudioMode::Silent;
bool deviceTried = false;
bool deviceOpen = false;
std::vector<PlayedSound> played;
Mix_Music* music = nullptr;
std::string musicFile;
std::function<void()> musicFinished;  // hookMutex
bool musicPlaying = false;            // hookMutex
std::vector<std::int16_t> beepSamples[2];
Mix_Chunk* beepChunks[2] = {nullptr, nullptr};

AudioMode ModeFromEnvironment()
{
    const char* audio = std::getenv("PALLOMAR_AUDIO");
    if (audio != nullptr) {
        if (std::strcmp(audio, "record") == 0)
            return AudioMode::Recording;
        if (std::strcmp(audio, "silent") == 0)
            return AudioMode::Silent;
        if (std::strcmp(audio, "sdl") == 0)
            return AudioMode::Sdl;
    }
    const char* backend = std::getenv("PALLOMAR_BACKEND");
    if (backend != nullptr && std::strcmp(backend, "offscreen") == 0)
        return AudioMode::Recording;
    return AudioMode::Sdl;
}

AudioMode ModeLocked()
{
    if (!modeChosen) {
        mode = ModeFromEnvironment();
        modeChosen = true;
    }
    return mode;
}

// Runs on the audio thread with the device locked: only hands the news on.
void OnMusicFinished()
{
    std::function<void()> finished;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        if (!musicPlaying)
            return;
        musicPlaying = false;
        finished = std::move(musicFinished);
    }
    if (finished)
        finished();
}

// A short tone with soft edges, so that it does not click.
std::vector<std::int16_t> Tone(double hertz, int milliseconds, double volume)
{
    int frames = MixFrequency * milliseconds / 1000;
    int edge = MixFrequency * 5 / 1000;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * MixChannels);
    for (int i = 0; i < frames; ++i) {
        double envelope = std::min(
            {1.0, i / static_cast<double>(edge), (frames - i) / static_cast<double>(edge)});
        double value =
            std::sin(2 * std::numbers::pi * hertz * i / MixFrequency) * envelope * volume * 32767;
        for (int c = 0; c < MixChannels; ++c)
            samples[static_cast<std::size_t>(i) * MixChannels + c] =
                static_cast<std::int16_t>(value);
    }
    return samples;
}

// The device is opened once, on first use. Without one the real mode plays nothing.
bool DeviceLocked()
{
    if (ModeLocked() != AudioMode::Sdl)
        return false;
    if (deviceTried)
        return deviceOpen;
    deviceTried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudioDevice(MixFrequency, AUDIO_S16SYS, MixChannels, 1024, nullptr, 0) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_Init(MIX_INIT_MP3);
    Mix_AllocateChannels(MixingChannels);
    Mix_HookMusicFinished(OnMusicFinished);
    beepSamples[0] = Tone(880, 90, 0.35);
    beepSamples[1] = Tone(220, 180, 0.45);
    for (int k = 0; k < 2; ++k) {
        beepChunks[k] = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(beepSamples[k].data()),
            static_cast<Uint32>(beepSamples[k].size() * sizeof(std::int16_t)));
    }
    deviceOpen = true;
    return true;
}

}  // namespace

AudioMode CurrentAudioMode()
{
    std::lock_guard<std::mutex> lock(audioMutex);
    return ModeLocked();
}

void SetAudioMode(AudioMode newMode)
{
    std::lock_guard<std::mutex> lock(audioMutex);
    modeChosen = true;
    mode = newMode;
}

bool PlayWaveResource(ResourceName name, const ResourceModule* module)
{
    const Resource* wave = FindResourceIn(module, "WAVE", name);
    if (wave == nullptr)
        return false;
    Mix_Chunk* chunk = nullptr;
    int channel = -1;
    {
        std::lock_guard<std::mutex> lock(audioMutex);
        if (ModeLocked() == AudioMode::Recording) {
            played.push_back({PlayedSound::Kind::Wave, wave->id, std::string(wave->name)});
            return true;
        }
        if (!DeviceLocked())
            return true;
        SDL_RWops* rw =
            SDL_RWFromConstMem(wave->bytes.data(), static_cast<int>(wave->bytes.size()));
        chunk = rw != nullptr ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (chunk == nullptr)
            return true;
        channel = Mix_PlayChannel(-1, chunk, 0);
    }
    // Synchronous: wait until the channel falls silent, and never much longer than
    // the sound lasts (a device that stops consuming must not hang the caller).
    Uint32 lengthMs = chunk->alen / (MixFrequency * MixChannels * sizeof(std::int16_t) / 1000);
    Uint32 deadline = SDL_GetTicks() + lengthMs + 1000;
    while (channel >= 0 && Mix_Playing(channel) && SDL_GetTicks() < deadline)
        SDL_Delay(5);
    Mix_FreeChunk(chunk);  // also halts it, should it still be playing
    return true;
}

void PlayBeep(BeepKind kind)
{
    std::lock_guard<std::mutex> lock(audioMutex);
    int k = kind == BeepKind::Plain ? 0 : 1;
    if (ModeLocked() == AudioMode::Recording) {
        played.push_back({PlayedSound::Kind::Beep, static_cast<std::uint32_t>(k), {}});
        return;
    }
    if (DeviceLocked() && beepChunks[k] != nullptr)
        Mix_PlayChannel(-1, beepChunks[k], 0);
}

bool OpenMusic(const std::string& file)
{
    CloseMusic();
    std::lock_guard<std::mutex> lock(audioMutex);
    if (ModeLocked() == AudioMode::Recording || !DeviceLocked()) {
        // Without a device the file is still checked, so that a missing one fails alike.
        if (!std::ifstream(file, std::ios::binary).good())
            return false;
        musicFile = file;
        return true;
    }
    music = Mix_LoadMUS(file.c_str());
    if (music == nullptr)
        return false;
    musicFile = file;
    return true;
}

bool PlayMusic(std::function<void()> finished)
{
    std::lock_guard<std::mutex> lock(audioMutex);
    bool recording = ModeLocked() == AudioMode::Recording;
    if (musicFile.empty() || (!recording && music == nullptr))
        return false;  // no device: nothing plays
    {
        std::lock_guard<std::mutex> hook(hookMutex);
        musicFinished = std::move(finished);
        musicPlaying = true;
    }
    if (recording) {
        played.push_back({PlayedSound::Kind::Music, NoResourceId, musicFile});
        return true;
    }
    if (Mix_PlayMusic(music, 0) == 0)
        return true;
    std::lock_guard<std::mutex> hook(hookMutex);
    musicPlaying = false;
    musicFinished = nullptr;
    return false;
}

void StopMusic()
{
    {
        std::lock_guard<std::mutex> hook(hookMutex);
        musicPlaying = false;
        musicFinished = nullptr;
    }
    // Halting runs the finished hook, which now finds nothing playing.
    std::lock_guard<std::mutex> lock(audioMutex);
    if (music != nullptr)
        Mix_HaltMusic();
}

void CloseMusic()
{
    StopMusic();
    std::lock_guard<std::mutex> lock(audioMutex);
    if (music != nullptr)
        Mix_FreeMusic(music);
    music = nullptr;
    musicFile.clear();
}

bool IsMusicPlaying()
{
    std::lock_guard<std::mutex> lock(hookMutex);
    return musicPlaying;
}

std::vector<PlayedSound> PlayedSounds()
{
    std::lock_guard<std::mutex> lock(audioMutex);
    return played;
}

void ClearPlayedSounds()
{
    std::lock_guard<std::mutex> lock(audioMutex);
    played.clear();
}

void FinishRecordedMusic()
{
    {
        std::lock_guard<std::mutex> lock(audioMutex);
        if (ModeLocked() != AudioMode::Recording)
            return;
    }
    OnMusicFinished();
}

}  // namespace platform
