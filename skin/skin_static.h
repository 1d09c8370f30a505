#pragma once
// The static text of the layouts: a line the program sets by name, drawn centred over
// the part of the face behind it with a one-pixel shadow down and to the right.

#include <string>

#include "platform/controls/static_text.h"
#include "platform/gfx/color.h"
#include "skin/layout_script.h"
#include "skin/skin_image.h"

class SkinStatic : public platform::StaticText {
public:
    // face is the owning window's face picture; it must outlive the static.
    bool Build(const StaticElement& element, platform::Window* parent, const SkinImage& face,
        platform::Point origin = {});

    const std::string& Name() const { return name_; }
    const platform::Rect& LayoutRect() const { return rect_; }
    platform::Color TextColor() const { return color_; }
    // Takes effect at the next repaint.
    void SetStaticText(std::string_view text) { SetText(text); }

protected:
    bool OnEraseBackground(platform::Surface& surface) override;
    void OnPaint(platform::Surface& surface, const platform::Rect& dirty) override;

private:
    std::string name_;
    platform::Rect rect_;  // face coordinates
    platform::Color color_;
    const SkinImage* face_ = nullptr;
};
