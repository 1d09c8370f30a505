#pragma once
// The scroller block of the layouts: a list of entries stepped through with its left,
// right and type buttons, and pictures that follow the current entry (picture number
// position + the image's own number).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "skin/layout_script.h"
#include "skin/picture_view.h"
#include "skin/relayout.h"

class ImageButton;

class Scroller {
public:
    Scroller() = default;
    ~Scroller();
    Scroller(const Scroller&) = delete;
    Scroller& operator=(const Scroller&) = delete;

    // The block's pictures, as children of parent. Its buttons are the dialog's
    // controls; the dialog hands each one over with AddButton.
    void Build(const ScrollerElement& element, platform::Window* parent,
        const platform::ResourceModule* module = nullptr);
    // Takes the button's role from its kind word (jbut) or its name (but): left steps
    // back, right forward, type to the next entry of the same kind.
    void AddButton(const ButtonElement& element, ImageButton* button);

    // Moves by the button's id; true when the id is one of the block's buttons.
    bool Step(int commandId);
    // Clamped to the entries (0 when there are none).
    void SetPosition(int index);
    int Position() const { return position_; }
    const std::vector<std::string>& Entries() const { return entries_; }
    // The entry's first word and the rest after its first blank.
    std::pair<std::string, std::string> EntryParts(int index) const;

    std::optional<int> BackId() const { return backId_; }
    std::optional<int> ForwardId() const { return forwardId_; }
    std::optional<int> KindId() const { return kindId_; }
    ImageButton* BackButton() const { return backButton_; }
    ImageButton* ForwardButton() const { return forwardButton_; }
    ImageButton* KindButton() const { return kindButton_; }
    const ControlList<PictureView>& Images() const { return images_; }

private:
    std::string FirstWord(int index) const { return EntryParts(index).first; }
    void ShowPictures();

    std::vector<std::string> entries_;
    int position_ = 0;
    std::optional<int> backId_;
    std::optional<int> forwardId_;
    std::optional<int> kindId_;
    ImageButton* backButton_ = nullptr;
    ImageButton* forwardButton_ = nullptr;
    ImageButton* kindButton_ = nullptr;
    ControlList<PictureView> images_;
    std::vector<int> imageNumbers_;
};
