/*
 * Shows one JPEG resource in a child window that takes its size from the decoded image, and can
 * later swap in another picture from the same module.
 */
#include "skin/picture_view.h"

bool PictureView::Build(std::string_view picture, platform::Window* parent, platform::Point at, int id,
    const platform::ResourceModule* module)
{
    module_ = module;
    pictureName_ = picture;
    // Loaded before the window is made, because Create takes its size from the decoded image.
    image_.LoadJpegResource(picture, module);
    return Create(parent, platform::Rect::FromSize(at, image_.GetSize()),
        platform::style::Child | platform::style::Visible, id);
}

void PictureView::SetPicture(std::string_view picture)
{
    pictureName_ = picture;
    image_.LoadJpegResource(picture, module_);
    if (!Exists())
        return;
    // Pictures of one scroller share a size; another size moves the window's edge.
    if (image_.GetSize() != ClientRect().GetSize() && !image_.IsEmpty())
        Move(platform::Rect::FromSize(RectInParent().TopLeft(), image_.GetSize()));
    Invalidate(false);
    UpdateNow();
}

void PictureView::OnDrawView(platform::Surface& surface)
{
    image_.DrawWhole(surface, platform::RasterOp::Copy);
}

// Claims the erase as done, so the old picture stays up until OnDrawView paints over it, without a
// flicker.
bool PictureView::OnEraseBackground(platform::Surface&) { return true; }

platform::MouseActivation PictureView::OnMouseActivate(platform::Window*)
{
    return platform::MouseActivation::NoActivate;
}
