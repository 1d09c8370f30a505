#pragma once
// The progress bar of the layouts: the filled picture NAME_ left of the split, the
// empty one NAME right of it. Its owner sets position and range.

#include <string>

#include "platform/window/window.h"
#include "skin/layout_script.h"
#include "skin/skin_image.h"

class SkinProgress : public platform::Window {
public:
    bool Build(const ProgressElement& element, platform::Window* parent,
        const platform::ResourceModule* module = nullptr);

    const std::string& Name() const { return name_; }
    int Position() const { return position_; }
    int Range() const { return range_; }
    // Both repaint.
    void SetPosition(int position);
    void SetRange(int range);
    // Columns left of it show the filled picture.
    int Split() const;

protected:
    bool OnEraseBackground(platform::Surface& surface) override;
    void OnPaint(platform::Surface& surface, const platform::Rect& dirty) override;

private:
    std::string name_;
    SkinImage empty_;
    SkinImage filled_;
    int position_ = 0;
    int range_ = 0;
};
