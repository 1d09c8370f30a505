#pragma once

#include "platform/controls/control.h"

namespace platform {

// A line of text (or several, split at line feeds). Before drawing it asks its
// parent for its colours (ControlColor); unasked it draws black on the dialog face.
class StaticText : public Control {
public:
    explicit StaticText(TextAlign align = TextAlign::Left)
        : align_(align)
    {
    }
    void SetAlign(TextAlign align) { align_ = align; }

protected:
    // Text taller than the static still shows whole, clipped only by the parent.
    std::uint32_t ClassStyle() const override { return style::ParentClipping; }
    void OnPaint(Surface& surface, const Rect& dirty) override;
    bool OnEraseBackground(Surface& surface) override;
    HitArea OnHitTest(Point desktopPoint) override;

private:
    TextAlign align_;
};

}  // namespace platform
