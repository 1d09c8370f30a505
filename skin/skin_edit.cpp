#include "skin/skin_edit.h"

bool SkinEdit::Build(const EditElement& element, platform::Window* parent, platform::Point origin)
{
    name_ = element.name;
    rect_ = element.rect;
    textColor_ = element.textColor;
    background_ = element.background;
    // Six tenths of a point per pixel of height: a 20-pixel field gets 12 points.
    font_ = platform::Font::CreatePoint("Times New Roman", (rect_.bottom - rect_.top) * 6);
    SetFont(font_, false);
    SetReadOnly(element.readOnly != 0);
    SetTabStop(true);
    // Enter is the field's own key, not the dialog's default command.
    SetWantsEnter(true);
    return Create(parent, rect_.Offset(origin), platform::style::Child | platform::style::Visible,
        element.id);
}

bool SkinEdit::OnReflectedControlColor(platform::ControlColorInfo& info)
{
    info.surface->SetInkColor(textColor_);
    info.surface->SetBackgroundMode(platform::BackgroundMode::Transparent);
    info.background = background_;
    return true;
}

void SkinEdit::TellParent()
{
    if (platform::Window* parent = Parent())
        parent->Send(EditActivatedMessage, static_cast<std::uint64_t>(ControlId()), 0);
}

void SkinEdit::OnMouseDoubleClick(
    platform::MouseButton button, platform::Point p, std::uint32_t modifiers)
{
    const platform::WindowHandle self = Handle();
    TellParent();
    // The parent may have closed the dialog, and this field with it.
    if (platform::Window::FromHandle(self) == this)
        EditField::OnMouseDoubleClick(button, p, modifiers);
}

void SkinEdit::OnKeyDown(platform::Key key, std::uint32_t modifiers)
{
    const platform::WindowHandle self = Handle();
    if (key == platform::Key::Enter)
        TellParent();
    if (platform::Window::FromHandle(self) == this)
        EditField::OnKeyDown(key, modifiers);
}
