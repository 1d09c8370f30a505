#pragma once
// A picture at its own size: the image lines of the layouts and the pictures that
// follow a scroller.

#include <string>
#include <string_view>

#include "platform/framework/view.h"
#include "skin/skin_image.h"

class PictureView : public platform::View {
public:
    // The picture (a name, or digits for a numeric resource id) at (x, y). A picture
    // that does not decode leaves an empty view of no size; the view is still made.
    bool Build(std::string_view picture, platform::Window* parent, platform::Point at, int id,
        const platform::ResourceModule* module = nullptr);

    // Loads another picture and repaints at once.
    void SetPicture(std::string_view picture);
    void SetPicture(int number) { SetPicture(std::to_string(number)); }
    platform::Size Size() const { return image_.GetSize(); }
    const SkinImage& Image() const { return image_; }
    const std::string& PictureName() const { return pictureName_; }

protected:
    void OnDrawView(platform::Surface& surface) override;
    bool OnEraseBackground(platform::Surface& surface) override;
    // A press on a picture does not make it the frame's active view.
    platform::MouseActivation OnMouseActivate(platform::Window* topLevel) override;

private:
    SkinImage image_;
    std::string pictureName_;
    const platform::ResourceModule* module_ = nullptr;
};
