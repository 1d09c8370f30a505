#pragma once
// What the two chess clocks look like: White's time drawn in the clock window
// itself, Black's in a digits view beside the face's label for Black. The time
// keeping lives with the game and drives this display through ShowTime; it hears of
// the window's first update and repaints through the two handlers.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/framework/view.h"
#include "platform/gfx/geometry.h"
#include "platform/resources/resource_module.h"
#include "skin/digit_font.h"
#include "skin/digits_view.h"
#include "skin/layout_script.h"
#include "skin/skin_image.h"

// "%02d:%02d:%02d" of hours, minutes and seconds; hours above 99 take more digits
// and a negative count shows as 0.
std::string FormatClockTime(int seconds);

class ClockDisplay : public platform::View {
public:
    // Both clocks' window id.
    static constexpr int WindowId = 101;
    // The clock index drawn in this window; any other goes to the digits view.
    static constexpr int OwnIndex = 1;

    // From the `clock` line of the main layout: the first rectangle is this window,
    // the second the digits view, both in face coordinates and placed at origin (the
    // face's top-left corner in parent); both use the named font. The face must
    // outlive the display. False when either window cannot be created.
    bool CreateFromLayout(platform::Window* parent, const SkinImage* face,
        const ClockElement& layout, platform::Point origin,
        const platform::ResourceModule* module = nullptr);
    // The same from the rest of the line after the word `clock`.
    bool CreateFromLayout(platform::Window* parent, const SkinImage* face, std::string_view line,
        platform::Point origin, const platform::ResourceModule* module = nullptr);

    // Formats the time and shows it at once: index 1 (White) in this window, any
    // other index (Black) in the digits view.
    void ShowTime(int seconds, int index);

    // Run when the frame's views are first updated (the time keeping starts its
    // timer here) and when this window is asked to repaint (the time keeping shows
    // both current times). Without a repaint handler the last texts are drawn again.
    void SetFirstUpdateHandler(std::function<void()> handler)
    {
        onFirstUpdate_ = std::move(handler);
    }
    void SetRepaintHandler(std::function<void()> handler) { onRepaint_ = std::move(handler); }

    const std::string& OwnText() const { return text_; }
    DigitsView* Digits() const { return digits_.get(); }
    const platform::Rect& FaceRect() const { return faceRect_; }

    void OnFirstUpdate() override;

protected:
    void OnDrawView(platform::Surface& surface) override;
    bool OnEraseBackground(platform::Surface&) override { return true; }

private:
    DigitFont font_;
    std::string text_;
    platform::Rect faceRect_;  // this window's rectangle on the face
    const SkinImage* face_ = nullptr;
    std::unique_ptr<DigitsView> digits_;
    FaceTextPainter painter_;
    std::function<void()> onFirstUpdate_;
    std::function<void()> onRepaint_;
    bool repainting_ = false;
};
