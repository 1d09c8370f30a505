#pragma once
// One line of digit-font text over the main face: the clocks' second face and the
// numbers the game shows in the font. The view's background is the part of the face
// that lies under it, cut out in face coordinates, so it matches the face wherever
// the face sits on the desktop.

#include <string>
#include <string_view>

#include "platform/framework/view.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/surface.h"
#include "platform/resources/resource_module.h"
#include "skin/digit_font.h"
#include "skin/skin_image.h"

// Composes the face's part under faceRect and the text over it in an off-screen
// bitmap, then puts it at (0, 0) of target in one blit. What of faceRect lies outside
// the face is black. The buffer is kept between calls so that a tick allocates
// nothing once its size is known.
class FaceTextPainter {
public:
    void Paint(platform::Surface& target, const SkinImage* face, const platform::Rect& faceRect,
        const DigitFont& font, std::string_view text);

private:
    platform::MemorySurface buffer_;
};

class DigitsView : public platform::View {
public:
    // Loads the font and creates the view as a visible child of parent at rect (face
    // coordinates) moved by origin, the face's top-left corner in the parent. The face
    // must outlive the view. False when the window cannot be created.
    bool Create(platform::Window* parent, const SkinImage* face, std::string_view fontScript,
        const platform::Rect& rect, platform::Point origin, int controlId = 0,
        const platform::ResourceModule* module = nullptr);

    // Stores the text and draws it at once, outside the paint cycle.
    void SetText(std::string_view text);
    const std::string& GetText() const { return text_; }
    const platform::Rect& FaceRect() const { return faceRect_; }
    const DigitFont& Font() const { return font_; }

protected:
    void OnDrawView(platform::Surface& surface) override;
    bool OnEraseBackground(platform::Surface&) override { return true; }

private:
    DigitFont font_;
    std::string text_;
    platform::Rect faceRect_;
    const SkinImage* face_ = nullptr;
    FaceTextPainter painter_;
};
