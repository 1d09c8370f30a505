/*
 * Builds the track list from a folder search and plays it through one media window. That window's
 * stop notification leads back into Play, which picks the next track. Until CreateWindow has
 * succeeded, Play returns false and Stop does nothing.
 */
#include "app/frame/background_music.h"

#include <cctype>
#include <cstdlib>

#include "platform/shell/folder_search.h"

namespace {

std::string UpperCase(std::string text)
{
    // toupper is undefined for negative values, which bytes outside ASCII can be as plain char,
    // hence the unsigned cast.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::vector<MusicTrack> FindMusic(const std::string& folder)
{
    std::vector<MusicTrack> tracks;
    for (const platform::FoundFile& found : platform::FindFiles(folder, "*.MP3")) {
        MusicTrack track;
        for (const std::string& sub : found.folders)
            track.prefix += UpperCase(sub) + "//";
        track.name = UpperCase(found.name);
        track.path = folder.empty() ? found.Path() : folder + "/" + found.Path();
        tracks.push_back(std::move(track));
    }
    return tracks;
}

bool BackgroundMusic::CreateWindow(platform::Window& owner)
{
    auto window = std::make_unique<platform::MediaWindow>();
    if (!window->CreateFor(owner))
        return false;
    window_ = std::move(window);
    return true;
}

bool BackgroundMusic::Play(bool musicOn)
{
    if (!musicOn || window_ == nullptr)
        return false;
    while (!tracks_.empty()) {
        const std::size_t count = tracks_.size();
        std::size_t pick = picker_ ? picker_(count) : static_cast<std::size_t>(std::rand());
        // Brings any pick into range: 17 with 5 tracks gives index 2. The loop condition keeps
        // count above zero.
        pick %= count;
        if (window_->Open(tracks_[pick].path) && window_->Play())
            return true;
        // Each failure shortens the list, so the loop ends even when no track opens.
        tracks_.erase(tracks_.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    return false;
}

void BackgroundMusic::OnModeChanged(platform::MediaMode mode, bool musicOn)
{
    if (mode == platform::MediaMode::Stopped)
        Play(musicOn);
}

void BackgroundMusic::Stop()
{
    if (window_ != nullptr)
        window_->Stop();
}
