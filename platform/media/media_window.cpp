/*
 * Plays one file at a time for an owner window through the shared music player. Open claims the
 * player in musicOwner, Play needs that claim, and Close gives it up. A track's end comes back as
 * a posted message, so mode_ changes in the window's message handling.
 */
#include "platform/media/media_window.h"

#include "platform/shell/folder_search.h"
#include "platform/sound/audio.h"

namespace platform {
namespace {

// From the audio thread to the media window: the track of generation `first` ended.
constexpr std::uint32_t TrackEndedMessage = msg::ProgramMessage + 0x7001;

// The mixer plays one track at a time, so one media window owns it.
MediaWindow* musicOwner = nullptr;

}  // namespace

MediaWindow::~MediaWindow() { Close(); }

bool MediaWindow::CreateFor(Window& owner)
{
    return Create(&owner, Rect{0, 0, 0, 0}, style::Child);
}

bool MediaWindow::Open(const std::string& file)
{
    Close();
    std::string found = ResolvePathIgnoringCase(file);
    // On failure the earlier file is already closed, so the mode stays NotReady.
    if (!OpenMusic(found))
        return false;
    musicOwner = this;
    file_ = found;
    mode_ = MediaMode::Stopped;
    return true;
}

bool MediaWindow::Play()
{
    if (mode_ == MediaMode::NotReady || musicOwner != this || !Exists())
        return false;
    std::uint64_t generation = ++generation_;
    // The callback copies the handle and number instead of this, so it never touches the object.
    WindowHandle self = Handle();
    bool playing =
        PlayMusic([self, generation] { PostToWindow(self, TrackEndedMessage, generation); });
    if (playing)
        mode_ = MediaMode::Playing;
    return playing;
}

void MediaWindow::Stop()
{
    ++generation_;
    if (musicOwner == this)
        StopMusic();
    if (mode_ == MediaMode::Playing)
        mode_ = MediaMode::Stopped;
}

void MediaWindow::Close()
{
    ++generation_;
    // Another window may have claimed the player since; its music must go on.
    if (musicOwner == this) {
        CloseMusic();
        musicOwner = nullptr;
    }
    mode_ = MediaMode::NotReady;
    file_.clear();
}

void MediaWindow::OnDestroy() { Close(); }

std::int64_t MediaWindow::OnProgramMessage(
    std::uint32_t id, std::uint64_t first, std::int64_t second)
{
    if (id != TrackEndedMessage)
        return Window::OnProgramMessage(id, first, second);
    // If play 4 ends just as play 5 starts, its message carries 4 against generation_ 5 and is
    // dropped.
    if (first != generation_ || mode_ != MediaMode::Playing)
        return 0;
    mode_ = MediaMode::Stopped;
    if (Window* owner = Parent()) {
        PostToWindow(owner->Handle(), MediaNotifyMessage,
            static_cast<std::uint64_t>(MediaMode::Stopped), static_cast<std::int64_t>(Handle()));
    }
    return 0;
}

}  // namespace platform
