#include "skin/fading_message.h"

using platform::Point;
using platform::Rect;

FadingMessage::FadingMessage(std::string text, Point origin, platform::Window* parent,
    const platform::ResourceModule* module)
    : SkinnedDialog("message", origin, parent, module)
    , text_(std::move(text))
{
}

bool FadingMessage::OnDialogOpen()
{
    // 1. The face and text at full opacity, the delay and the fade's three buffers.
    SkinnedDialog::OnDialogOpen();
    SetStaticText("msg", text_);
    alpha_ = 255;
    delayTicks_ = FadeDelayTicks;
    const platform::Size size = ClientRect().GetSize();
    faceSnapshot_.Create(size.width, size.height);
    background_.Create(size.width, size.height);
    frame_.Create(size.width, size.height);
    if (!StartTimer(FadeTimerId, FadeTimerPeriod))
        FinishDialog(1);  // without a timer it could never go away
    // The opener is disabled while the message shows, so a press on it would be lost:
    // the message takes the mouse and hands a press on (5).
    CaptureMouse();
    return false;
}

void FadingMessage::OnMouseDown(platform::MouseButton button, Point p, std::uint32_t)
{
    // 5. A left press on the opener's window ends the message at once and goes on to
    //    what lies under it when the message is gone: a drag begun on the board while
    //    the message shows is the user's move, not lost.
    platform::Window* opener = Opener();
    const Point at = ClientToDesktop(p);
    if (button != platform::MouseButton::Left || opener == nullptr || !opener->Exists() ||
        !opener->TopLevel()->ScreenRect().Contains(at))
        return;
    StopTimer(FadeTimerId);
    RepostMousePress(button, at);
    FinishDialog(1);
}

void FadingMessage::TakeBackground()
{
    platform::Window* opener = Opener();
    if (opener == nullptr || !opener->Exists() || background_.IsNull())
        return;
    platform::Window* top = opener->TopLevel();
    platform::Surface behind = top->GetSurface();
    if (behind.IsNull() || behind.Target() == nullptr)
        return;
    // Straight from the window's pixels: its surface leaves out its children's
    // areas for drawing, but they are part of what shows behind the message.
    const Point at = top->DesktopToClient(ScreenRect().TopLeft()) + behind.Origin();
    background_.Copy(ClientRect(), behind.Target()->Ref(), at);
}

bool FadingMessage::OnEraseBackground(platform::Surface& surface)
{
    // 2. Fully shown: keep what lies behind, then the face. Fading: a step.
    if (alpha_ < 255) {
        erasedBeforePaint_ = true;
        FadeStepOn(surface);
        return true;
    }
    TakeBackground();
    return SkinnedDialog::OnEraseBackground(surface);
}

void FadingMessage::OnPaint(platform::Surface& surface, const Rect& dirty)
{
    // A repaint is one step of the fade, whether it began with an erase or not.
    const bool stepped = erasedBeforePaint_;
    erasedBeforePaint_ = false;
    if (alpha_ < 255 && !stepped) {
        FadeStepOn(surface);
        return;
    }
    SkinnedDialog::OnPaint(surface, dirty);
}

void FadingMessage::OnTimer(std::uint32_t timerId)
{
    if (timerId == FadeTimerId)
        FadeStep();
    else
        SkinnedDialog::OnTimer(timerId);
}

void FadingMessage::FadeStep()
{
    if (!Exists())
        return;
    if (delayTicks_ > 0) {
        --delayTicks_;
        return;
    }
    // The first step hides the controls before it asks for the surface, so that the
    // surface has no children's areas to leave out.
    if (alpha_ == 255)
        HideControls();
    platform::Surface dc = GetSurface();
    FadeStepOn(dc);
}

void FadingMessage::HideControls()
{
    // Without a repaint: the store still shows them for the snapshot, and the fade's
    // frames cover them. Hidden, a repaint of theirs cannot put them back at full
    // opacity in the middle of the fade.
    for (platform::Window* child = FirstChild(); child != nullptr; child = child->NextSibling())
        child->Show(false);
    Validate();
}

void FadingMessage::FadeStepOn(platform::Surface& dc)
{
    // 3. After the delay, each step blends the face a step fainter over the background.
    if (delayTicks_ > 0) {
        --delayTicks_;
        return;
    }
    if (alpha_ == 255) {
        // The dialog as it shows now, controls and text included, read from its pixels.
        HideControls();
        if (dc.Target() != nullptr && !faceSnapshot_.IsNull())
            faceSnapshot_.Copy(ClientRect(), dc.Target()->Ref(), dc.Origin());
    }
    alpha_ -= FadeAlphaStep;
    if (alpha_ < FadeAlphaStep) {
        StopTimer(FadeTimerId);
        FinishDialog(1);
        return;
    }
    if (frame_.IsNull())
        return;
    const Rect all = ClientRect();
    frame_.Copy(all, background_.Picture(), Point{});
    frame_.Blend(all, faceSnapshot_.Picture(), all, static_cast<std::uint8_t>(alpha_),
        platform::AlphaMode::Constant);
    dc.Copy(all, frame_.Picture(), Point{});
}

void FadingMessage::OnApplicationActivate(bool active)
{
    // 4. Coming back to the program: the main window again at once.
    if (active && Opener() != nullptr && Opener()->Exists()) {
        platform::Window* top = Opener()->TopLevel();
        top->Invalidate(true);
        top->UpdateNow();
    }
    SkinnedDialog::OnApplicationActivate(active);
}
