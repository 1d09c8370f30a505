#pragma once
// The two chess clocks on the face: the skin's clock display, driven by the game's
// clock. Its window owns the clock's one-second timer 1.

#include "game/ports.h"
#include "skin/clock_display.h"

class GameDocument;

class ClockView : public ClockDisplay, public ClockDisplayPort {
public:
    explicit ClockView(GameDocument& document);
    ~ClockView() override;

    // Side 1 (White) in this window, side 0 (Black) in the digits view.
    void ShowTime(int seconds, int side) override { ClockDisplay::ShowTime(seconds, side); }

protected:
    void OnTimer(std::uint32_t timerId) override;
    void OnDestroy() override;

private:
    void Disconnect();

    GameDocument& chess_;
    bool connected_ = true;
};
