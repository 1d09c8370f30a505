/*
 * Paints three small child windows over the main face from the game document's state: the thinking
 * text, the line marking a side, and the level's name. Create builds the windows and registers the
 * sign with the document; TurnChanged then compares the current state with the values last shown
 * and repaints just the windows that differ. The drawing methods read the state again and record
 * what they show, so a repaint from any cause keeps those values current.
 */
#include "ui/turn_sign.h"

#include "engine/level.h"
#include "game/game_document.h"
#include "platform/text/text_draw.h"
#include "platform/text/translation.h"

// One window of the sign: the face under it and what the sign draws over it.
class TurnSign::Part : public platform::View {
public:
    Part(const SkinImage* face, const platform::Rect& place,
        std::function<void(platform::Surface&)> draw)
        : face_(face)
        , place_(place)
        , draw_(std::move(draw))
    {
    }

protected:
    void OnDrawView(platform::Surface& surface) override
    {
        // The face is copied into the buffer first, which wipes the previous drawing; the finished
        // picture then reaches the window in one copy, without flicker. If the face cannot be
        // copied, nothing is drawn.
        if (!CopyFaceUnder(buffer_, face_, place_))
            return;
        draw_(buffer_);
        surface.Copy(ClientRect(), buffer_, platform::Point{0, 0});
    }
    // Reports the background as handled, since the buffer covers the whole window.
    bool OnEraseBackground(platform::Surface&) override { return true; }

private:
    const SkinImage* face_;
    platform::Rect place_;
    std::function<void(platform::Surface&)> draw_;
    platform::MemorySurface buffer_;
};

TurnSign::TurnSign() = default;

// The main window takes the sign back from the document as it goes.
TurnSign::~TurnSign() = default;

bool TurnSign::Create(
    platform::Window* parent, const SkinImage* face, platform::Point origin, GameDocument& document)
{
    face_ = face;
    chess_ = &document;
    font_ = platform::Font::Create("DejaVu Sans", 11, platform::FontWeightBold);
    // Each part calls back into this sign, which owns it, so the sign must stay at the same
    // address while its windows live.
    text_ = std::make_unique<Part>(face, TextPlace, [this](platform::Surface& s) { DrawText(s); });
    mark_ = std::make_unique<Part>(face, CaptionPlace, [this](platform::Surface& s) { DrawMark(s); });
    level_ = std::make_unique<Part>(face, LevelPlace, [this](platform::Surface& s) { DrawLevel(s); });
    const auto style = platform::style::Child | platform::style::Visible;
    // The first failure stops the chain and returns before the document is given the sign.
    if (!text_->Create(parent, TextPlace.Offset(origin), style, 0) ||
        !mark_->Create(parent, CaptionPlace.Offset(origin), style, 0) ||
        !level_->Create(parent, LevelPlace.Offset(origin), style, 0))
        return false;
    // Recorded before registration, so the first TurnChanged has real values to compare with.
    shownText_ = Text();
    shownSide_ = MarkedSide();
    shownLevel_ = LevelText();
    document.SetTurnSign(this);
    return true;
}

std::string TurnSign::Text() const
{
    if (chess_ == nullptr || chess_->GameOver() || chess_->UserToMove())
        return {};
    return ComputerThinksText;
}

int TurnSign::MarkedSide() const
{
    if (chess_ == nullptr || chess_->GameOver())
        return -1;
    return chess_->Position().sideToMove;
}

std::string TurnSign::LevelText() const
{
    if (chess_ == nullptr)
        return {};
    return LevelByIndex(chess_->Level()).name;
}

void TurnSign::TurnChanged()
{
    // A shown value changes only if its window exists; otherwise the difference remains for a
    // later call. UpdateNow paints at once instead of leaving it to the message loop.
    if (LevelText() != shownLevel_ && level_ && level_->Exists()) {
        shownLevel_ = LevelText();
        level_->Invalidate(false);
        level_->UpdateNow();
    }
    if (Text() != shownText_ && text_ && text_->Exists()) {
        shownText_ = Text();
        text_->Invalidate(false);
        text_->UpdateNow();
    }
    if (MarkedSide() != shownSide_ && mark_ && mark_->Exists()) {
        shownSide_ = MarkedSide();
        mark_->Invalidate(false);
        mark_->UpdateNow();
    }
}

void TurnSign::DrawText(platform::Surface& surface)
{
    shownText_ = Text();
    // With no text the part still shows the bare face, which is how an old text disappears.
    if (shownText_.empty())
        return;
    surface.SetFont(font_);
    surface.SetBackgroundMode(platform::BackgroundMode::Transparent);
    surface.SetTextAlignment(platform::TextAlign::Center);
    surface.SetInkColor(platform::Rgb(250, 214, 120));
    platform::DrawTextLine(surface, TextPlace.Width() / 2, 2, platform::Translate(shownText_));
    // The buffer outlives this paint, so the font and alignment are put back for the next one.
    surface.SetFont(nullptr);
    surface.SetTextAlignment(platform::TextAlign::Left);
}

void TurnSign::DrawMark(platform::Surface& surface)
{
    shownSide_ = MarkedSide();
    if (shownSide_ < 0)
        return;
    // Under the caption's text, which ends at the strip's right side less a few pixels.
    const int y = CaptionLineY[shownSide_ == White ? 0 : 1] - CaptionPlace.top;
    // Rows and columns are relative to the strip: White's line is at 414 - 396 = 18, Black's at
    // 453 - 396 = 57, and both end at 47 - 4 = 43.
    const int right = CaptionPlace.Width() - 4;
    const int left = shownSide_ == White ? 8 : 10;
    surface.Fill(platform::Rect{left, y, right, y + 2}, platform::Rgb(226, 190, 96));
}

void TurnSign::DrawLevel(platform::Surface& surface)
{
    shownLevel_ = LevelText();
    if (shownLevel_.empty())
        return;
    surface.SetFont(font_);
    surface.SetBackgroundMode(platform::BackgroundMode::Transparent);
    surface.SetTextAlignment(platform::TextAlign::Center);
    surface.SetInkColor(platform::Rgb(196, 214, 200));
    platform::DrawTextLine(surface, LevelPlace.Width() / 2, 2, platform::Translate(shownLevel_));
    surface.SetFont(nullptr);
    surface.SetTextAlignment(platform::TextAlign::Left);
}
