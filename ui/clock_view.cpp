#include "ui/clock_view.h"

#include "game/game_document.h"

ClockView::ClockView(GameDocument& document)
    : chess_(document)
{
    AttachDocument(&document);
    chess_.SetClockWindow(this);
    chess_.GetClock().SetDisplay(this);
    // The first update starts the periods, timer 1 and fresh clocks; a repaint shows
    // both current times.
    SetFirstUpdateHandler([this] { chess_.StartClock(); });
    SetRepaintHandler([this] { chess_.GetClock().Repaint(); });
}

ClockView::~ClockView() { Disconnect(); }

void ClockView::OnTimer(std::uint32_t timerId)
{
    if (timerId == 1)
        chess_.GetClock().Tick();
}

void ClockView::OnDestroy()
{
    // The document outlives its views: it must not reach this window once it is gone.
    Disconnect();
    ClockDisplay::OnDestroy();
}

void ClockView::Disconnect()
{
    if (!connected_)
        return;
    connected_ = false;
    StopTimer(1);
    chess_.SetClockWindow(nullptr);
    chess_.GetClock().SetDisplay(nullptr);
}
