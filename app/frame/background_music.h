#pragma once
// The background music: the MP3 files found under the start folder, played one after
// another in random order through the platform's media window.

#include <functional>
#include <string>
#include <vector>

#include "platform/media/media_window.h"

struct MusicTrack {
    std::string prefix;  // the folders descended into, each followed by "//", upper-cased
    std::string name;    // the file name, upper-cased
    std::string path;    // the file under its real name, as the media window opens it
};

// Every "*.MP3" file under folder (any case): the folder's own first, then each
// sub-folder's, recursively. Symbolic links to folders are not followed and the walk
// stops at the folder search's depth limit.
std::vector<MusicTrack> FindMusic(const std::string& folder);

class BackgroundMusic {
public:
    // The random pick: a number from 0 to count - 1. The C library's by default.
    using Picker = std::function<std::size_t(std::size_t count)>;

    BackgroundMusic() = default;
    BackgroundMusic(const BackgroundMusic&) = delete;
    BackgroundMusic& operator=(const BackgroundMusic&) = delete;

    void SetTracks(std::vector<MusicTrack> tracks) { tracks_ = std::move(tracks); }
    const std::vector<MusicTrack>& Tracks() const { return tracks_; }
    // The invisible media window, a child of owner, which tells owner when a track ends.
    bool CreateWindow(platform::Window& owner);
    platform::MediaWindow* Window() const { return window_.get(); }
    void SetPicker(Picker picker) { picker_ = std::move(picker); }

    // A random track, when the music is on, the window exists and there is a track.
    // A track that does not open is dropped from the list, and another is tried, so a
    // broken file is never tried again. False when nothing plays.
    bool Play(bool musicOn);
    // The media window's notification: a stopped track is followed by another.
    void OnModeChanged(platform::MediaMode mode, bool musicOn);
    void Stop();

private:
    std::vector<MusicTrack> tracks_;
    std::unique_ptr<platform::MediaWindow> window_;
    Picker picker_;
};
