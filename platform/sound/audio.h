#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/resources/resource_module.h"

namespace platform {

// Where sound goes. Sdl plays on the audio device (with no device it behaves as
// Silent); Silent plays nothing; Recording plays nothing and writes down what was
// asked, for tests. The mode is taken at first use from PALLOMAR_AUDIO ("sdl",
// "silent", "record"); without it, the offscreen desktop (PALLOMAR_BACKEND=offscreen)
// records and the real one plays.
enum class AudioMode { Sdl, Silent, Recording };
AudioMode CurrentAudioMode();
void SetAudioMode(AudioMode mode);

enum class BeepKind { Plain, Error };

// Plays the WAVE resource with that id (or name) of the module (null: the program)
// and returns when it has finished. False when the module has no such resource; a
// sound that cannot be played (no device, damaged data) returns at once.
bool PlayWaveResource(ResourceName name, const ResourceModule* module = nullptr);
// The plain and the error beep: short tones that play while the caller goes on.
void PlayBeep(BeepKind kind);

// Music: one track at a time, played from a file (MP3 and the other formats of the
// mixer). OpenMusic fails quietly on a missing or damaged file. The finished
// callback runs on the audio thread when a track ends by itself, never after
// StopMusic or CloseMusic.
bool OpenMusic(const std::string& file);
bool PlayMusic(std::function<void()> finished);
void StopMusic();
void CloseMusic();
bool IsMusicPlaying();

// What the recording mode wrote down, oldest first.
struct PlayedSound {
    enum class Kind { Wave, Beep, Music };
    Kind kind = Kind::Wave;
    std::uint32_t id = NoResourceId;  // Wave: the resource id; Beep: 0 plain, 1 error
    std::string file;                 // Music: the file; Wave: a resource's name
    bool operator==(const PlayedSound&) const = default;
};
std::vector<PlayedSound> PlayedSounds();
void ClearPlayedSounds();
// Recording mode: ends the track that plays, as if it had come to its end.
void FinishRecordedMusic();

}  // namespace platform
