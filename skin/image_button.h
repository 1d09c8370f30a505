#pragma once
// The picture button of the layouts: a push button, check box or radio button drawn
// from two pictures, NAME (lit or pressed) and NAME_ (normal). Buttons of the main
// window glow while the pointer is over them and fade out after it leaves.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/controls/button.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/surface.h"
#include "platform/resources/resource_module.h"
#include "skin/layout_script.h"
#include "skin/skin_image.h"

// The glow's fade timer: a tick every 70 ms takes 30 to 49 off the glow level.
inline constexpr std::uint32_t GlowTimerId = 1000;
inline constexpr std::uint32_t GlowTimerPeriod = 70;

class ImageButton : public platform::Button {
public:
    ImageButton()
        : Button(platform::ButtonKind::OwnerDraw)
    {
    }

    // Builds the button of a jbut or but line at its position moved by origin (the
    // main window passes its face's corner, dialogs (0, 0)). False, and no window,
    // when a picture or bitmap does not load.
    bool Build(const ButtonElement& element, platform::Window* parent, platform::Point origin,
        bool glowEnabled, const platform::ResourceModule* module = nullptr);

    const std::string& PictureName() const { return pictureName_; }
    int Id() const { return id_; }
    // "check", "radio", "left", "right", "type" or empty.
    const std::string& KindName() const { return kind_; }
    bool IsRadio() const { return kind_ == "radio"; }
    // -1 for a plain push button; 0 unchecked and 1 checked for check and radio buttons.
    int State() const { return state_; }
    // Repaints when the state changes.
    void SetState(int state);

    bool GlowEnabled() const { return glowEnabled_; }
    std::uint8_t GlowLevel() const { return glowLevel_; }
    bool GlowTimerRunning() const { return glowTimerRunning_; }
    // One tick of the fade (what timer 1000 runs).
    void GlowStep();

protected:
    void OnReflectedDrawItem(platform::DrawItemInfo& info) override;
    void OnMouseMove(
        platform::Point p, std::uint32_t buttonsHeld, std::uint32_t modifiers) override;
    void OnCaptureLost() override;
    void OnTimer(std::uint32_t timerId) override;
    void OnDestroy() override;

private:
    // The normal look with the lit one blended over it at glowLevel, composed off
    // screen and put on the button in one blit.
    void PaintGlow();
    void ComposeGlow();
    void StartFade();
    void StopFade();

    std::string pictureName_;
    int id_ = 0;
    std::string kind_;
    int state_ = -1;
    SkinImage lit_;
    SkinImage normal_;
    platform::Bitmap bitmaps_[2];  // but: lit (id), normal (id + 1)
    bool fromBitmaps_ = false;
    bool glowEnabled_ = false;
    std::uint8_t glowLevel_ = 0;
    bool glowTimerRunning_ = false;
    platform::MemorySurface
        glowFrame_;  // made once with the window, so a glow step allocates nothing
};
