/*
 * Keeps a current position in a list of text entries and makes a set of pictures follow it. Build
 * copies the entries and creates the picture windows, and AddButton records which command ids move
 * the position. Step, given one of those ids, and SetPosition change it and finish with
 * ShowPictures, which loads the matching picture into each window.
 */
#include "skin/scroller.h"

#include <algorithm>

// The pictures go the way every control of a re-layout goes.
Scroller::~Scroller() { DestroyOldest(images_, images_.size()); }

void Scroller::Build(const ScrollerElement& element, platform::Window* parent,
    const platform::ResourceModule* module)
{
    entries_ = element.entries;
    for (const ScrollerImage& image : element.images) {
        auto view = std::make_unique<PictureView>();
        if (!view->Build(std::to_string(image.number), parent, platform::Point{image.x, image.y},
                image.number, module)) {
            // A view that was not made gets no number either, so images_ and imageNumbers_ keep
            // matching indexes.
            continue;
        }
        images_.push_back(std::move(view));
        imageNumbers_.push_back(image.number);
    }
}

void Scroller::AddButton(const ButtonElement& element, ImageButton* button)
{
    const std::string& role = element.fromBitmaps ? element.picture : element.kind;
    if (role == "left") {
        backId_ = element.id;
        backButton_ = button;
    } else if (role == "right") {
        forwardId_ = element.id;
        forwardButton_ = button;
    } else if (role == "type") {
        kindId_ = element.id;
        kindButton_ = button;
    }
}

std::pair<std::string, std::string> Scroller::EntryParts(int index) const
{
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        return {};
    const std::string& entry = entries_[static_cast<std::size_t>(index)];
    const std::size_t blank = entry.find(' ');
    if (blank == std::string::npos)
        return {entry, {}};
    return {entry.substr(0, blank), entry.substr(blank + 1)};
}

bool Scroller::Step(int commandId)
{
    // An id not yet set by AddButton is an empty optional, which equals no command id.
    const bool forward = forwardId_ == commandId;
    const bool back = backId_ == commandId;
    const bool kind = kindId_ == commandId;
    if (!forward && !back && !kind)
        return false;
    const int count = static_cast<int>(entries_.size());
    if (count > 0) {
        // Scan cyclically from the neighbour; coming back round leaves the position.
        const std::string current = FirstWord(position_);
        // Adding count - 1 modulo count steps back one without going negative: with 5 entries, 0
        // goes to 4.
        const int step = back ? count - 1 : 1;
        for (int i = (position_ + step) % count; i != position_; i = (i + step) % count) {
            const bool same = FirstWord(i) == current;
            // With entries "a 1", "a 2", "b 1" and position 0, type stops at 1 and right at 2.
            if (kind ? same : !same) {
                position_ = i;
                break;
            }
        }
    }
    ShowPictures();
    return true;
}

void Scroller::SetPosition(int index)
{
    // Without entries last is 0 rather than -1, which keeps the clamp's range valid.
    const int last = std::max(0, static_cast<int>(entries_.size()) - 1);
    position_ = std::clamp(index, 0, last);
    ShowPictures();
}

void Scroller::ShowPictures()
{
    for (std::size_t i = 0; i < images_.size(); ++i) {
        if (images_[i]->Exists())
            images_[i]->SetPicture(position_ + imageNumbers_[i]);
    }
}
