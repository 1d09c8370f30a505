#pragma once
// A short text over the main face that shows for half a second and then fades into
// what lies behind it: the MESSAGE script's dialog, its static "msg" holding the text.
// A left press on the face ends it at once, and the press then does what it does
// without a message.

#include <cstdint>
#include <string>

#include "platform/gfx/surface.h"
#include "skin/skinned_dialog.h"

// The fade's timer: ten ticks fully shown, then 24 at falling opacity; the 35th ends it.
inline constexpr std::uint32_t FadeTimerId = 1000;
inline constexpr std::uint32_t FadeTimerPeriod = 50;
inline constexpr int FadeDelayTicks = 10;
inline constexpr int FadeAlphaStep = 10;

class FadingMessage : public SkinnedDialog {
public:
    FadingMessage(std::string text, platform::Point origin, platform::Window* parent,
        const platform::ResourceModule* module = nullptr);

    const std::string& MessageText() const { return text_; }
    int Alpha() const { return alpha_; }
    int DelayTicks() const { return delayTicks_; }
    // One step of the fade (a timer tick, or a repaint once the fade has begun).
    void FadeStep();

protected:
    bool OnDialogOpen() override;
    bool OnEraseBackground(platform::Surface& surface) override;
    void OnPaint(platform::Surface& surface, const platform::Rect& dirty) override;
    void OnTimer(std::uint32_t timerId) override;
    void OnMouseDown(platform::MouseButton button, platform::Point p, std::uint32_t) override;
    void OnApplicationActivate(bool active) override;

private:
    void FadeStepOn(platform::Surface& dc);
    void HideControls();
    // What the opener's window shows under the dialog.
    void TakeBackground();

    std::string text_;
    int alpha_ = 255;
    int delayTicks_ = FadeDelayTicks;
    bool erasedBeforePaint_ = false;  // this repaint's erase has made its step
    // The snapshots and the frame are made with the window, so a fade step allocates
    // nothing.
    platform::MemorySurface faceSnapshot_;
    platform::MemorySurface background_;
    platform::MemorySurface frame_;
};
