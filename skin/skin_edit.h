#pragma once
// The edit field of the layouts: a single-line field in its own colours, with a
// Times New Roman font sized to its height. Enter and a double click tell the parent.

#include <memory>
#include <string>

#include "platform/controls/edit_field.h"
#include "platform/gfx/color.h"
#include "platform/text/font.h"
#include "skin/layout_script.h"

// Sent to the field's parent on Enter and on a double click: first the field's
// control id, second 0. The load and save dialogs take a slot with it.
inline constexpr std::uint32_t EditActivatedMessage = 4000;

class SkinEdit : public platform::EditField {
public:
    // The field of an edit line at its rectangle moved by origin.
    bool Build(const EditElement& element, platform::Window* parent, platform::Point origin = {});

    const std::string& Name() const { return name_; }
    const platform::Rect& LayoutRect() const { return rect_; }
    platform::Color TextColor() const { return textColor_; }
    platform::Color Background() const { return background_; }
    const platform::Font& FieldFont() const { return *font_; }

protected:
    bool OnReflectedControlColor(platform::ControlColorInfo& info) override;
    void OnMouseDoubleClick(
        platform::MouseButton button, platform::Point p, std::uint32_t modifiers) override;
    void OnKeyDown(platform::Key key, std::uint32_t modifiers) override;

private:
    void TellParent();

    std::string name_;
    platform::Rect rect_;
    platform::Color textColor_;
    platform::Color background_;
    std::shared_ptr<platform::Font> font_;
};
