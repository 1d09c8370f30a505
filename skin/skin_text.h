#pragma once
// The text pane of the layouts: a window over its parent's face that keeps a picture,
// a caption and a number for whoever writes into it. It paints nothing itself.

#include <string>

#include "platform/window/window.h"
#include "skin/layout_script.h"
#include "skin/skin_image.h"

class SkinText : public platform::Window {
public:
    // The window is (left, top, right, top + height) moved by origin.
    bool Build(const TextElement& element, platform::Window* parent, platform::Point origin = {},
        const platform::ResourceModule* module = nullptr);

    const std::string& Name() const { return name_; }
    // The layout's caption word with one blank in front.
    const std::string& Caption() const { return caption_; }
    int Number() const { return number_; }
    int Height() const { return height_; }
    const SkinImage& Picture() const { return picture_; }

protected:
    std::uint32_t ClassStyle() const override { return platform::style::ParentClipping; }
    bool OnEraseBackground(platform::Surface&) override { return true; }

private:
    std::string name_;
    std::string caption_;
    int number_ = 0;
    int height_ = 0;
    SkinImage picture_;
};
