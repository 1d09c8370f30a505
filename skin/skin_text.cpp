/*
 * Copies a layout element's values into the pane and creates its window, whose bottom comes from
 * the element's height, so the rectangle's own bottom is ignored.
 */
#include "skin/skin_text.h"

bool SkinText::Build(const TextElement& element, platform::Window* parent, platform::Point origin,
    const platform::ResourceModule* module)
{
    name_ = element.name;
    caption_ = " " + element.caption;
    number_ = element.number;
    height_ = element.height;
    picture_.LoadJpegResource(element.picture, module);
    const platform::Rect rect{
        element.rect.left, element.rect.top, element.rect.right, element.rect.top + element.height};
    return Create(
        parent, rect.Offset(origin), platform::style::Child | platform::style::Visible, 100);
}
