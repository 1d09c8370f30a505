#pragma once
// The face's sign of whose turn it is: a gold line under the clock caption of the
// side to move, and "the computer thinks" between the pause button and the clocks
// from the user's move until the computer's reply is played. Neither shows once the
// game is over. Under the Level button, the level the computer plays at.

#include <functional>
#include <memory>
#include <string>

#include "game/ports.h"
#include "platform/framework/view.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/surface.h"
#include "platform/text/font.h"
#include "skin/skin_image.h"

class GameDocument;

inline constexpr char ComputerThinksText[] = "Компьютер думает…";

class TurnSign : public TurnSignPort {
public:
    // Where the two parts stand on the face: the text, and the strip left of the
    // clocks that holds both captions.
    static constexpr platform::Rect TextPlace{14, 375, 146, 393};
    static constexpr platform::Rect CaptionPlace{4, 396, 51, 457};
    // The caption lines' rows in the caption strip (face coordinates): White, Black.
    static constexpr int CaptionLineY[2] = {414, 453};
    // The level's name, under the Level button.
    static constexpr platform::Rect LevelPlace{27, 209, 129, 226};

    TurnSign();
    ~TurnSign();

    // Children of parent, placed by origin, the face's corner in parent; registers
    // with the document. The face and the document must outlive the windows. False
    // when a window cannot be made.
    bool Create(platform::Window* parent, const SkinImage* face, platform::Point origin,
        GameDocument& document);

    // The sign's text now (untranslated), empty when none; the side whose caption is
    // marked, or -1.
    std::string Text() const;
    int MarkedSide() const;
    // The level's name (untranslated).
    std::string LevelText() const;
    void TurnChanged() override;

private:
    class Part;
    void DrawText(platform::Surface& surface);
    void DrawMark(platform::Surface& surface);
    void DrawLevel(platform::Surface& surface);

    const SkinImage* face_ = nullptr;
    GameDocument* chess_ = nullptr;
    std::unique_ptr<Part> text_;
    std::unique_ptr<Part> mark_;
    std::unique_ptr<Part> level_;
    std::shared_ptr<platform::Font> font_;
    std::string shownText_;
    int shownSide_ = -1;
    std::string shownLevel_;
};
