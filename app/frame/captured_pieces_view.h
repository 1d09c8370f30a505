#pragma once
// The strip under the board that shows the pieces which have left it: Black's in the
// top row, White's in the bottom row, each a 20 x 20 flat picture of the board skin.

#include <array>
#include <cstdint>

#include "platform/framework/view.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/surface.h"
#include "rules/board.h"
#include "skin/layout_script.h"
#include "skin/skin_image.h"
#include "ui/move_list_view.h"

class GameDocument;

class CapturedPiecesView : public platform::View {
public:
    static constexpr int WindowId = 105;
    static constexpr int CellSize = 20;
    // The full set of each piece type, pawn to king (index 0 unused).
    static constexpr std::array<int, 7> FullCount = {0, 8, 2, 2, 2, 1, 1};

    // The view of the `figs` line: its rectangle (face coordinates) moved by origin,
    // the face's top-left corner in parent, attached to the document. The face and
    // the pictures must outlive the view. False when the window cannot be created.
    bool CreateFromLayout(platform::Window* parent, const SkinImage* face,
        const FiguresElement& element, platform::Point origin, GameDocument& document,
        const PiecePictures* pictures);

    const platform::Rect& FaceRect() const { return faceRect_; }

protected:
    void OnDrawView(platform::Surface& surface) override;
    bool OnEraseBackground(platform::Surface&) override { return true; }
    // A press on the strip leaves the board view the active one.
    platform::MouseActivation OnMouseActivate(platform::Window*) override
    {
        return platform::MouseActivation::NoActivate;
    }

private:
    void Compose(const Board& board);

    const SkinImage* face_ = nullptr;
    const PiecePictures* pieces_ = nullptr;
    GameDocument* chess_ = nullptr;
    platform::Rect faceRect_;
    platform::MemorySurface buffer_;
};
