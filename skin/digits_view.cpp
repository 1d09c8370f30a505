/*
 * Shows a line of text over a cut of the face, composed off screen first. SetText and OnDrawView
 * both paint from the stored text, so a repaint shows the latest one.
 */
#include "skin/digits_view.h"

void FaceTextPainter::Paint(platform::Surface& target, const SkinImage* face,
    const platform::Rect& faceRect, const DigitFont& font, std::string_view text)
{
    // When the face part cannot be copied, the target keeps what it showed.
    if (!CopyFaceUnder(buffer_, face, faceRect))
        return;
    font.Draw(0, 0, text, buffer_);
    target.Copy(platform::Rect::FromSize(platform::Point{0, 0}, faceRect.GetSize()), buffer_,
        platform::Point{0, 0});
}

bool DigitsView::Create(platform::Window* parent, const SkinImage* face,
    std::string_view fontScript, const platform::Rect& rect, platform::Point origin, int controlId,
    const platform::ResourceModule* module)
{
    face_ = face;
    faceRect_ = rect;
    font_.Load(fontScript, module);
    return Window::Create(
        parent, rect.Offset(origin), platform::style::Child | platform::style::Visible, controlId);
}

void DigitsView::SetText(std::string_view text)
{
    text_ = text;
    // Text set before the window exists is kept for its first paint.
    if (!Exists())
        return;
    platform::Surface surface = GetSurface();
    painter_.Paint(surface, face_, faceRect_, font_, text_);
}

void DigitsView::OnDrawView(platform::Surface& surface)
{
    painter_.Paint(surface, face_, faceRect_, font_, text_);
}
