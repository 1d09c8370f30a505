#include "skin/digits_view.h"

#include "platform/gfx/color.h"

void FaceTextPainter::Paint(platform::Surface& target, const SkinImage* face,
    const platform::Rect& faceRect, const DigitFont& font, std::string_view text)
{
    const int width = faceRect.Width();
    const int height = faceRect.Height();
    if (width <= 0 || height <= 0)
        return;
    const platform::Size size = buffer_.GetSize();
    if (buffer_.IsNull() || size.width != width || size.height != height) {
        if (!buffer_.Create(width, height, 32))
            return;
    }
    const platform::Rect whole{0, 0, width, height};
    buffer_.Fill(whole, platform::Rgb(0, 0, 0));
    if (face != nullptr && !face->IsEmpty()) {
        // Only the part of the rectangle that lies on the face is copied, one to one.
        const platform::Rect part =
            faceRect.Intersection(platform::Rect{0, 0, face->Width(), face->Height()});
        if (!part.IsEmpty()) {
            face->DrawPart(buffer_, part.Offset(-faceRect.left, -faceRect.top), part,
                platform::RasterOp::Copy);
        }
    }
    font.Draw(0, 0, text, buffer_);
    target.Copy(whole, buffer_, platform::Point{0, 0});
}

bool CDigitsView::Create(platform::Window* parent, const SkinImage* face,
    std::string_view fontScript, const platform::Rect& rect, platform::Point origin, int controlId,
    const platform::ResourceModule* module)
{
    face_ = face;
    faceRect_ = rect;
    font_.Load(fontScript, module);
    return Window::Create(
        parent, rect.Offset(origin), platform::style::Child | platform::style::Visible, controlId);
}

void CDigitsView::SetText(std::string_view text)
{
    text_ = text;
    if (!Exists())
        return;
    platform::Surface surface = GetSurface();
    painter_.Paint(surface, face_, faceRect_, font_, text_);
}

void CDigitsView::OnDrawView(platform::Surface& surface)
{
    painter_.Paint(surface, face_, faceRect_, font_, text_);
}
