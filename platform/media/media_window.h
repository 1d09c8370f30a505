#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window.h"

namespace platform {

// The modes of a media window.
enum class MediaMode : std::uint32_t { NotReady = 0, Stopped = 1, Playing = 2 };

// Posted to the owner when the media window's mode changes by itself (the track came
// to its end): first is the new MediaMode, second the media window's handle. The
// owner's own calls change the mode without telling it back, so an owner that
// stops the music does not hear "stopped" and start the next track.
inline constexpr std::uint32_t MediaNotifyMessage = msg::ProgramMessage + 0x7000;

// The media window: an invisible child that opens one file at a time (MP3 and
// the mixer's other formats), plays it and tells its owner when it has stopped.
// A missing or damaged file fails quietly: Open returns false and nothing plays.
// A name upper-cased by a folder search still opens (the file system's case is
// found again).
class MediaWindow : public Window {
public:
    MediaWindow() = default;
    ~MediaWindow() override;

    // Creates the window as a child of owner, with no file.
    bool CreateFor(Window& owner);

    bool Open(const std::string& file);
    bool Play();
    void Stop();
    void Close();
    MediaMode Mode() const { return mode_; }
    const std::string& File() const { return file_; }

protected:
    void OnDestroy() override;
    std::int64_t OnProgramMessage(
        std::uint32_t id, std::uint64_t first, std::int64_t second) override;

private:
    MediaMode mode_ = MediaMode::NotReady;
    std::string file_;
    std::uint64_t generation_ = 0;  // tells an old track's end from the current one's
};

}  // namespace platform
