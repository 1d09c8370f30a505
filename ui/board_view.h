#pragma once
// The board view: the board and its pieces drawn from the board skin, and the user's
// moves made by dragging a piece with the mouse. A legal drop becomes the user's move
// through the document; an illegal one sends the piece back with the error beep.

#include <array>
#include <cstdint>
#include <memory>

#include "game/game_document.h"
#include "game/ports.h"
#include "platform/framework/view.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/surface.h"
#include "rules/move.h"
#include "rules/square.h"
#include "skin/board_skin.h"
#include "skin/layout_script.h"

// The board view's control id; the commands it answers itself are
// CommandVisualEffects and CommandHighlight (game/command_ids.h).
inline constexpr int BoardViewId = 100;
// A layout divisor is brought into 1 to this: 0 or a missing one reads as 1.
inline constexpr int MaxDivisor = 8;

inline constexpr char HighlightOffText[] = "Подсветка выключена";
inline constexpr char HighlightOnText[] = "Подсветка включена";
inline constexpr char EffectsOffText[] = "Эффекты выключены";
inline constexpr char EffectsOnText[] = "Эффекты включены";

// The looks of a square mark (the mark tile's looks 1 to 3).
inline constexpr int IllegalTargetLook = 1;
inline constexpr int LegalTargetLook = 2;  // also the computer's move
inline constexpr int PickedUpLook = 3;

class BoardView : public platform::View, public BoardViewPort {
public:
    BoardView();
    ~BoardView() override;

    // Builds the view from the layout's display line at origin (the face's corner) as a
    // child of parent, attached to the document; false when the skin cannot be drawn
    // (LoadSkin failed: its message was shown) or the window cannot be created.
    bool CreateFromLayout(platform::Window& parent, const DisplayElement& element,
        platform::Point origin, GameDocument& document);

    // --- BoardViewPort (::Move, the chess move: Window::Move moves the window) ---
    void ShowMoveMarks(::Move move) override;
    void ClearMarks() override;
    void RepaintNow() override;
    int ChoosePromotion(::Move move) override;

    // --- square geometry, in board-picture coordinates ---
    platform::Point SquareCentre(int square) const;
    platform::Rect SquareRect(int square) const;
    // InvalidSquare outside the board's squares.
    int SquareAt(platform::Point boardPoint) const;
    // A point of the window in board-picture coordinates, and back (the divisor's
    // shrink, rounded down).
    platform::Point ToBoard(platform::Point windowPoint) const;
    platform::Point ToWindow(platform::Point boardPoint) const;

    bool HandleCommand(int commandId, int code) override;

    // Drawn from Black's side: the document's rotation.
    bool Rotated() const { return chess != nullptr && chess->Rotated(); }
    int Divisor() const { return divisor; }
    const BoardSkin& Skin() const { return skin; }
    int Mark(int i) const { return marks[i]; }
    int MarkLook(int i) const { return markLook[i]; }
    int DragSource() const { return drag.dragSource; }
    int PickedSquare() const { return drag.picked; }
    bool Highlighting() const { return highlighting; }
    bool Effects() const { return effects; }
    // The dragged piece reaches beyond the view: its own window above the face draws it.
    bool PieceInTheAir() const { return airborne; }

protected:
    void OnFirstUpdate() override;
    void OnDrawView(platform::Surface& surface) override;
    bool OnEraseBackground(platform::Surface&) override { return true; }
    void OnMouseDown(platform::MouseButton button, platform::Point p, std::uint32_t) override;
    void OnMouseMove(platform::Point p, std::uint32_t buttonsHeld, std::uint32_t) override;
    void OnMouseUp(platform::MouseButton button, platform::Point p, std::uint32_t) override;
    void OnCaptureLost() override;
    void OnDestroy() override;

private:
    class PieceInAir;
    struct DragState {
        Square picked = InvalidSquare;  // the square pressed on, when it held a piece
        Square dragSource = InvalidSquare;
        platform::Point dragPos;    // the dragged piece's centre
        platform::Point grabPoint;  // the last mouse point handled
    };

    // Screen column and row (1 to 8, from the top-left) of a square, and back.
    void ScreenPlace(int square, int& column, int& row) const;
    int SquareShownAt(int column, int row) const;
    platform::Rect PieceRect(platform::Point centre) const;
    const SkinImage& ShownPicture() const;

    // Composes area (board-picture coordinates) in the off-screen bitmap and puts it on
    // target, the window's surface.
    void Paint(platform::Surface& target, const platform::Rect& area);
    void Compose(const platform::Rect& area);
    void DrawPiece(int piece, platform::Point centre, const platform::Rect& area);
    // With effects, a piece's shadow: its picture moved by its anchor, lift times over
    // (a piece in the hand stands higher than one on the board).
    platform::Rect ShadowRect(const PieceSprite& sprite, platform::Point centre, int lift) const;
    void DrawShadow(int piece, platform::Point centre, int lift, const platform::Rect& area);
    // What the dragged piece covers at centre, its shadow included.
    platform::Rect DraggedArea(platform::Point centre) const;
    // The dragged piece in its own window over the face, or that window hidden.
    void ShowInAir();
    void HideInAir();
    // Moves the dragged piece so that it follows the mouse to p and paints what changed;
    // extra is an area that must be painted with it.
    void RedrawDragged(platform::Point p, const platform::Rect& extra = {});
    // The piece goes back to its square; the marks are gone.
    void ReturnPiece();
    void ToggleHighlight();
    void ToggleEffects();

    GameDocument* chess = nullptr;
    platform::Point faceCorner;  // the main face's top-left corner in the parent
    BoardSkin skin;  // sprites, markTile, the two board pictures and boardRect
    platform::MemorySurface canvas;

    std::int32_t divisor = 1;
    std::array<int, 2> marks{InvalidSquare, InvalidSquare};
    std::array<int, 2> markLook{0, 0};
    std::array<platform::Rect, 2> markRect{};
    platform::Rect pieceRect;
    DragState drag;
    std::unique_ptr<PieceInAir> inAir;
    bool airborne = false;  // the dragged piece is drawn by inAir, not by the view
    bool highlighting = true;
    bool effects = true;
    bool forceHighlight = false;  // a move shown at once marks its squares whatever the setting
    bool releasing = false;       // the view's own release of the mouse, not a lost capture
};
