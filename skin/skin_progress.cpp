/*
 * Paints a bar from two pictures that meet at a split column. Setting the position or range only
 * stores it and asks for a repaint; the split is worked out anew from both at each paint.
 */
#include "skin/skin_progress.h"

#include <algorithm>

using platform::Rect;

bool SkinProgress::Build(const ProgressElement& element, platform::Window* parent,
    const platform::ResourceModule* module)
{
    name_ = element.picture;
    // Made without its pictures when they do not load (each has shown its message).
    empty_.LoadJpegResource(name_, module);
    filled_.LoadJpegResource(name_ + "_", module);
    return Create(parent, Rect::FromSize(platform::Point{element.x, element.y}, empty_.GetSize()),
        platform::style::Child | platform::style::Visible | platform::style::OwnSurface, element.id,
        name_);
}

void SkinProgress::SetPosition(int position)
{
    position_ = position;
    Invalidate(false);
}

void SkinProgress::SetRange(int range)
{
    range_ = range;
    Invalidate(false);
}

int SkinProgress::Split() const
{
    if (range_ == 0)
        return 0;
    // The product is taken in long long so that it cannot overflow int. A bar 200 wide at position
    // 30 of 120 splits at 50; a position past the range is held at the full width.
    const long long split = static_cast<long long>(ClientRect().Width()) * position_ / range_;
    return static_cast<int>(std::clamp<long long>(split, 0, ClientRect().Width()));
}

bool SkinProgress::OnEraseBackground(platform::Surface&) { return true; }

void SkinProgress::OnPaint(platform::Surface& surface, const Rect&)
{
    const Rect all = ClientRect();
    const int split = Split();
    const Rect filled{0, 0, split, all.bottom};
    const Rect empty{split, 0, all.right, all.bottom};
    filled_.DrawAt(surface, filled, platform::RasterOp::Copy);
    empty_.DrawAt(surface, empty, platform::RasterOp::Copy);
}
