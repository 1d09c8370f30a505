#pragma once
// The list of the layouts: owner-drawn items in the layout's colours, with a picture
// scroll bar of its own beside it. Each item's text ends in two marker characters
// that are never shown; a last character '0' draws the item in the marked colour.

#include <memory>
#include <string>

#include "platform/controls/list_box.h"
#include "platform/gfx/color.h"
#include "skin/layout_script.h"
#include "skin/skin_image.h"

class SkinListBox;

// The list's scroll bar: a thumb picture dragged up and down over the face.
class SkinScrollBar : public platform::Window {
public:
    static constexpr int InitialMaximum = 10;

    bool Build(std::string_view thumbPicture, const platform::Rect& rect, SkinListBox& list,
        platform::Window* parent, const SkinImage& face,
        const platform::ResourceModule* module = nullptr);

    void SetMaximum(int maximum) { maximum_ = maximum; }
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    int LastPosition() const { return lastPosition_; }
    const platform::Rect& ThumbRect() const { return thumb_; }

protected:
    bool OnEraseBackground(platform::Surface& surface) override;
    void OnPaint(platform::Surface& surface, const platform::Rect& dirty) override;
    void OnMouseDown(
        platform::MouseButton button, platform::Point p, std::uint32_t modifiers) override;
    void OnMouseUp(
        platform::MouseButton button, platform::Point p, std::uint32_t modifiers) override;
    void OnMouseMove(
        platform::Point p, std::uint32_t buttonsHeld, std::uint32_t modifiers) override;
    void OnCaptureLost() override;

private:
    platform::Rect rect_;  // face coordinates
    const SkinImage* face_ = nullptr;
    SkinImage thumbPicture_;
    platform::Rect thumb_;  // client coordinates
    SkinListBox* list_ = nullptr;
    int minimum_ = 0;
    int maximum_ = InitialMaximum;
    int lastPosition_ = -1;
    bool dragging_ = false;
    platform::Point pointer_;
    platform::MemorySurface frame_;
};

class SkinListBox : public platform::ListBox {
public:
    bool Build(const ListBoxElement& element, platform::Window* parent, const SkinImage& face,
        const platform::ResourceModule* module = nullptr);
    ~SkinListBox() override;

    const SkinScrollBar& ScrollBar() const { return *scrollBar_; }
    SkinScrollBar& ScrollBar() { return *scrollBar_; }
    const ListBoxElement& Layout() const { return layout_; }

protected:
    void OnReflectedMeasureItem(platform::MeasureItemInfo& info) override;
    void OnReflectedDrawItem(platform::DrawItemInfo& info) override;
    void OnPaint(platform::Surface& surface, const platform::Rect& dirty) override;
    bool OnEraseBackground(platform::Surface& surface) override;
    void OnVScroll(int code, int position, platform::Window* bar) override;

private:
    void DrawItem(platform::Surface& surface, int index, const platform::Rect& rect, bool selected,
        bool focused) const;

    ListBoxElement layout_;
    std::unique_ptr<SkinScrollBar> scrollBar_;
};
