/*
 * Draws one centred line over a copied piece of the face. Build keeps a pointer to the face and
 * the piece's place on it; erasing puts that piece back, then painting adds the text.
 */
#include "skin/skin_static.h"

#include "platform/text/text_draw.h"

bool SkinStatic::Build(const StaticElement& element, platform::Window* parent,
    const SkinImage& face, platform::Point origin)
{
    name_ = element.name;
    rect_ = element.rect;
    color_ = element.color;
    face_ = &face;
    SetText({});
    return Create(
        parent, rect_.Offset(origin), platform::style::Child | platform::style::Visible, 100);
}

bool SkinStatic::OnEraseBackground(platform::Surface& surface)
{
    // The face under the element, so the text stands on the window's own picture.
    face_->DrawPart(surface, ClientRect(), rect_, platform::RasterOp::Copy);
    return true;
}

void SkinStatic::OnPaint(platform::Surface& surface, const platform::Rect&)
{
    surface.SetTextAlignment(platform::TextAlign::Center);
    surface.SetBackgroundMode(platform::BackgroundMode::Transparent);
    surface.SetFont(nullptr);
    const int middle = ClientRect().Width() / 2;
    // The shadow goes first, so the coloured text, one pixel up and left, lies over it.
    surface.SetInkColor(platform::Rgb(0, 0, 0));
    platform::DrawTextLine(surface, middle + 1, 6, Text());
    surface.SetInkColor(color_);
    platform::DrawTextLine(surface, middle, 5, Text());
}
