#include "ui/board_view.h"

#include <algorithm>

#include "game/game_commands.h"
#include "game/preferences.h"
#include "platform/sound/audio.h"
#include "rules/piece.h"
#include "ui/promotion_dialog.h"

namespace {

using platform::Point;
using platform::Rect;

// Division rounding towards minus infinity: blocks around a piece dragged left of or
// above the board still hold the piece.
int FloorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
int CeilDiv(int a, int b) { return -FloorDiv(-a, b); }

// The dragged piece's shadow stands twice as far from it as a shadow on the board.
constexpr int LiftInHand = 2;

}  // namespace

// A window of the dragged piece's size above the face: the piece can be carried over
// the whole face, while the board view draws only inside itself. It takes no input
// (the board view holds the mouse during a drag) and is never activated.
class BoardView::PieceInAir : public platform::Window {
public:
    // Moves the window to desktop over owner's window and takes for its picture what
    // owner shows there now, its children included; false when it cannot be made.
    bool Place(platform::Window& owner, const Rect& desktop)
    {
        if (!Exists() && !Create(&owner, desktop, platform::style::Disabled))
            return false;
        Move(desktop, false);
        const platform::Size size = desktop.GetSize();
        if (picture.GetSize() != size && !picture.Create(size.width, size.height))
            return false;
        // Straight from the owner's pixels: its surface leaves out its children.
        platform::Surface behind = owner.GetSurface();
        if (!behind.IsNull() && behind.Target() != nullptr)
            picture.Copy(Rect::FromSize(Point{}, size), behind.Target()->Ref(),
                owner.DesktopToClient(desktop.TopLeft()) + behind.Origin());
        return true;
    }
    platform::MemorySurface& Picture() { return picture; }
    void Reveal()
    {
        Show(true);
        Invalidate(false);
        UpdateNow();
    }

protected:
    bool OnEraseBackground(platform::Surface&) override { return true; }
    void OnPaint(platform::Surface& surface, const Rect&) override
    {
        surface.Copy(ClientRect(), picture.Picture(), Point{});
    }

private:
    platform::MemorySurface picture;
};

BoardView::BoardView() = default;

BoardView::~BoardView()
{
    if (chess != nullptr)
        chess->DetachBoardView(this);
}

bool BoardView::CreateFromLayout(
    platform::Window& parent, const DisplayElement& element, Point origin, GameDocument& document)
{
    // A divisor of 0 (or a missing one) reads as 1, not as a division by zero.
    divisor = std::clamp(element.divisor, 1, MaxDivisor);
    // The skin is loaded once, before the window exists.
    if (!LoadSkin(skin, ReadSkinPaths(document.SettingsKey())))
        return false;
    const SkinImage& picture = skin.boardPicture;
    if (!canvas.Create(picture.Width(), picture.Height()))
        return false;
    // The window at the element's place, the picture's size over the divisor; its
    // dialogs open over the face.
    chess = &document;
    faceCorner = origin;
    const Rect rect = Rect{element.x, element.y, element.x + picture.Width() / divisor,
        element.y + picture.Height() / divisor}
                          .Offset(origin);
    if (!Create(
            &parent, rect, platform::style::Child | platform::style::Visible, BoardViewId, "board"))
        return false;
    AttachDocument(&document);
    return true;
}

void BoardView::OnFirstUpdate()
{
    if (chess != nullptr)
        chess->SetBoardView(this);
    View::OnFirstUpdate();
    drag.dragSource = InvalidSquare;
    markRect = {};
    pieceRect = {};
}

void BoardView::OnDestroy()
{
    HideInAir();
    if (inAir && inAir->Exists())
        inAir->Destroy();
    View::OnDestroy();
    if (chess != nullptr)
        chess->DetachBoardView(this);
}

// --- square geometry ---

void BoardView::ScreenPlace(int square, int& column, int& row) const
{
    column = FileOf(square);
    row = RowOf(square);
    if (Rotated()) {
        column = 9 - column;
        row = 9 - row;
    }
}

int BoardView::SquareShownAt(int column, int row) const
{
    if (Rotated()) {
        column = 9 - column;
        row = 9 - row;
    }
    return (row - 1) * 8 + column - 1;
}

Point BoardView::SquareCentre(int square) const
{
    const Rect& b = skin.boardRect;
    int c = 0, r = 0;
    ScreenPlace(square, c, r);
    return {static_cast<int>(b.left + b.Width() * (c - 0.5) / 8),
        static_cast<int>(b.top + b.Height() * (r - 0.5) / 8)};
}

Rect BoardView::SquareRect(int square) const
{
    const Rect& b = skin.boardRect;
    const int w = b.Width(), h = b.Height();
    int c = 0, r = 0;
    ScreenPlace(square, c, r);
    return {
        b.left + w * (c - 1) / 8, b.top + h * (r - 1) / 8, b.left + w * c / 8, b.top + h * r / 8};
}

int BoardView::SquareAt(Point p) const
{
    const Rect& b = skin.boardRect;
    if (!b.Contains(p))
        return InvalidSquare;
    const int c = 8 * (p.x - b.left) / b.Width() + 1;
    const int r = 8 * (p.y - b.top) / b.Height() + 1;
    return SquareShownAt(c, r);
}

// The board is drawn from a picture divisor times the window's size: a window pixel
// stands for the middle of its block of picture pixels.
Point BoardView::ToBoard(Point p) const
{
    return {p.x * divisor + divisor / 2, p.y * divisor + divisor / 2};
}

Point BoardView::ToWindow(Point p) const { return {FloorDiv(p.x, divisor), FloorDiv(p.y, divisor)}; }

Rect BoardView::PieceRect(Point centre) const
{
    const int hw = skin.boardRect.Width() / 16, hh = skin.boardRect.Height() / 16;
    return {centre.x - hw, centre.y - hh, centre.x + hw, centre.y + hh};
}

const SkinImage& BoardView::ShownPicture() const
{
    const SkinImage& turned = skin.boardPictureTurned;
    return Rotated() && !turned.IsEmpty() && turned.GetSize() == skin.boardPicture.GetSize()
        ? turned
        : skin.boardPicture;
}

// --- painting ---

void BoardView::OnDrawView(platform::Surface& surface)
{
    const Rect window = surface.ClipBox().Intersection(ClientRect());
    Paint(surface,
        Rect{window.left * divisor, window.top * divisor, window.right * divisor,
            window.bottom * divisor});
    markRect = {};
    // A piece in the air is drawn where it is; the next drag step must still put the
    // board back under its old place.
    if (!OnBoard(drag.dragSource))
        pieceRect = {};
    // A piece dropped in its own window stays there until the board is drawn again.
    if (!OnBoard(drag.dragSource))
        HideInAir();
}

void BoardView::Paint(platform::Surface& target, const Rect& area)
{
    // Whole window pixels only: the area grows to multiples of the divisor.
    const platform::Size shown{skin.boardPicture.Width() / divisor * divisor,
        skin.boardPicture.Height() / divisor * divisor};
    const Rect u =
        Rect{FloorDiv(area.left, divisor) * divisor, FloorDiv(area.top, divisor) * divisor,
            CeilDiv(area.right, divisor) * divisor, CeilDiv(area.bottom, divisor) * divisor}
            .Intersection(Rect::FromSize(Point{}, shown));
    if (u.IsEmpty() || canvas.IsNull())
        return;
    Compose(u);
    if (divisor == 1) {
        target.Copy(u, canvas, u.TopLeft());
        return;
    }
    const Rect w{u.left / divisor, u.top / divisor, u.right / divisor, u.bottom / divisor};
    target.Blend(w, canvas, u, 255, platform::AlphaMode::Constant);
}

void BoardView::Compose(const Rect& area)
{
    platform::SurfaceStateGuard saved(canvas);
    canvas.IntersectClip(area);
    // The board.
    ShownPicture().DrawAt(canvas, area, platform::RasterOp::Copy);
    // The marks.
    for (int i = 0; i < 2; ++i) {
        if (!(highlighting || forceHighlight) || !OnBoard(marks[i])) {
            markRect[i] = {};
            continue;
        }
        const Rect square = SquareRect(marks[i]);
        skin.markTile.MoveTo(square.left, square.top);
        skin.markTile.Draw(canvas, markLook[i], Point{});
        markRect[i] = skin.markTile.Rect();
    }
    if (chess == nullptr)
        return;
    // With effects, the shadows of the pieces on the board: they fall on the
    // board, under every piece.
    const Board& board = chess->Position();
    if (effects) {
        for (int s = 0; s < 64; ++s)
            if (s != drag.dragSource)
                DrawShadow(board.squares[s], SquareCentre(s), 1, area);
    }
    // The pieces row by row from the top, so that lower ones cover those above;
    // the dragged piece (with its shadow) is slotted in by its height, unless its
    // own window draws it.
    const bool dragging = OnBoard(drag.dragSource);
    const int dragged = dragging ? board.squares[drag.dragSource] : Empty;
    bool draggedDrawn = !dragging || airborne;
    const auto drawDragged = [&] {
        if (effects)
            DrawShadow(dragged, drag.dragPos, LiftInHand, area);
        DrawPiece(dragged, drag.dragPos, area);
        draggedDrawn = true;
    };
    for (int r = 1; r <= 8; ++r) {
        for (int c = 1; c <= 8; ++c) {
            const int s = SquareShownAt(c, r);
            if (s == drag.dragSource)
                continue;
            const Point centre = SquareCentre(s);
            if (!draggedDrawn && drag.dragPos.y < centre.y)
                drawDragged();
            DrawPiece(board.squares[s], centre, area);
        }
    }
    // A dragged piece below every row is drawn last.
    if (!draggedDrawn)
        drawDragged();
}

void BoardView::DrawPiece(int piece, Point centre, const Rect& area)
{
    const PieceSprite* sprite = skin.Sprite(piece);
    const Rect rect = PieceRect(centre);
    if (sprite != nullptr && rect.Intersects(area))
        sprite->Plain().Draw(canvas, rect);
}

Rect BoardView::ShadowRect(const PieceSprite& sprite, Point centre, int lift) const
{
    return PieceRect(centre).Offset(sprite.shadowAnchor.x * lift, sprite.shadowAnchor.y * lift);
}

void BoardView::DrawShadow(int piece, Point centre, int lift, const Rect& area)
{
    const PieceSprite* sprite = skin.Sprite(piece);
    if (sprite == nullptr || sprite->shadow.IsEmpty())
        return;
    const Rect rect = ShadowRect(*sprite, centre, lift);
    if (rect.Intersects(area))
        sprite->shadow.Draw(canvas, rect);
}

Rect BoardView::DraggedArea(Point centre) const
{
    const Rect piece = PieceRect(centre);
    const PieceSprite* sprite =
        OnBoard(drag.dragSource) ? skin.Sprite(chess->Position().squares[drag.dragSource]) : nullptr;
    if (!effects || sprite == nullptr || sprite->shadow.IsEmpty())
        return piece;
    return piece.Union(ShadowRect(*sprite, centre, LiftInHand));
}

void BoardView::ShowInAir()
{
    const PieceSprite* sprite = skin.Sprite(chess->Position().squares[drag.dragSource]);
    if (sprite == nullptr)
        return;
    // The window's pixels around the piece, in the view's and the desktop's coordinates.
    const Rect area = DraggedArea(drag.dragPos);
    const Rect inView{FloorDiv(area.left, divisor), FloorDiv(area.top, divisor),
        CeilDiv(area.right, divisor), CeilDiv(area.bottom, divisor)};
    if (!inAir)
        inAir = std::make_unique<PieceInAir>();
    if (!inAir->Place(*TopLevel(), inView.Offset(ClientToDesktop(Point{}))))
        return;
    const auto local = [&](const Rect& r) {
        return Rect{FloorDiv(r.left, divisor), FloorDiv(r.top, divisor), FloorDiv(r.right, divisor),
            FloorDiv(r.bottom, divisor)}
            .Offset(-inView.left, -inView.top);
    };
    platform::MemorySurface& picture = inAir->Picture();
    if (effects && !sprite->shadow.IsEmpty())
        sprite->shadow.Draw(picture, local(ShadowRect(*sprite, drag.dragPos, LiftInHand)));
    sprite->Plain().Draw(picture, local(PieceRect(drag.dragPos)));
    inAir->Reveal();
}

void BoardView::HideInAir()
{
    airborne = false;
    if (inAir && inAir->Exists())
        inAir->Show(false);
}

void BoardView::RepaintNow()
{
    Invalidate(false);
    UpdateNow();
}

void BoardView::ShowMoveMarks(::Move move)
{
    marks = {move.start, move.dest};
    markLook = {LegalTargetLook, LegalTargetLook};
    forceHighlight = true;
    RepaintNow();
    forceHighlight = false;
}

void BoardView::ClearMarks() { marks = {InvalidSquare, InvalidSquare}; }

// --- drag and drop ---

void BoardView::OnMouseDown(platform::MouseButton button, Point p, std::uint32_t)
{
    if (button != platform::MouseButton::Left || chess == nullptr)
        return;
    HideInAir();
    const Point b = ToBoard(p);
    // Not the user's turn.
    if (!chess->UserToMove()) {
        if (chess->Prefs().beepOnError)
            platform::PlayBeep(platform::BeepKind::Plain);
        drag.picked = InvalidSquare;
        return;
    }
    // A piece of either colour is picked up.
    const int s = SquareAt(b);
    drag.picked = static_cast<Square>(s);
    if (!OnBoard(s) || !IsPiece(chess->Position().squares[s])) {
        drag.picked = InvalidSquare;
        return;
    }
    // The old marks go; the start square is marked.
    drag.dragPos = SquareCentre(s);
    drag.dragSource = static_cast<Square>(s);
    Rect oldStart;
    if (OnBoard(marks[0]))
        oldStart = SquareRect(marks[0]);
    if (OnBoard(marks[1]))
        markRect[1] = SquareRect(marks[1]);
    marks = {s, InvalidSquare};
    markLook[0] = PickedUpLook;
    markRect[0] = oldStart.Union(SquareRect(s));
    // The old start mark may lie far from the piece: it is painted with it.
    drag.grabPoint = b;
    RedrawDragged(b, markRect[0]);
    CaptureMouse();
}

void BoardView::OnMouseMove(Point p, std::uint32_t buttonsHeld, std::uint32_t)
{
    if (!OnBoard(drag.dragSource) || (buttonsHeld & platform::mouse::LeftHeld) == 0 ||
        chess == nullptr)
        return;
    const Point b = ToBoard(p);
    if (b == drag.grabPoint)
        return;
    // The target is the square under the piece's centre.
    const int t = SquareAt(b + drag.dragPos - drag.grabPoint);
    // A new target square moves the target mark, marked legal or not.
    if (t != marks[1]) {
        Rect changed;
        if (OnBoard(marks[1]))
            changed = SquareRect(marks[1]);
        if (OnBoard(t))
            changed = changed.Union(SquareRect(t));
        markRect[1] = changed;
        marks[1] = t;
        markLook[1] =
            chess->IsLegalUserMove(drag.picked, t) ? LegalTargetLook : IllegalTargetLook;
    }
    // The piece follows the pointer.
    RedrawDragged(b);
}

void BoardView::RedrawDragged(Point p, const Rect& extra)
{
    const Rect& board = skin.boardRect;
    const int w = board.Width(), h = board.Height();
    if (w <= 0 || h <= 0)
        return;
    // The piece's new centre.
    const Point n = drag.dragPos + p - drag.grabPoint;
    // The squares the piece covers and one more on each side. Off the board the
    // block goes on in squares of the same size: a piece over the picture's margin
    // is drawn there too, not cut at the board's edge.
    const int c0 = FloorDiv(8 * (n.x - w / 16 - board.left), w) - 1;
    const int c1 = FloorDiv(8 * (n.x + w / 16 - board.left), w) + 1;
    const int r0 = FloorDiv(8 * (n.y - h / 16 - board.top), h) - 1;
    const int r1 = FloorDiv(8 * (n.y + h / 16 - board.top), h) + 1;
    const Rect block{board.left + FloorDiv(w * c0, 8), board.top + FloorDiv(h * r0, 8),
        board.left + CeilDiv(w * c1, 8), board.top + CeilDiv(h * r1, 8)};
    // The area to paint: the new block, the old one and the target mark.
    const Rect u = block.Union(pieceRect).Union(markRect[1]).Union(extra);
    pieceRect = block;
    // The new centre and pointer. A piece reaching beyond the view goes into its
    // own window over the face, once the board beneath it is painted without it.
    drag.dragPos = n;
    drag.grabPoint = p;
    const Rect shown{0, 0, skin.boardPicture.Width() / divisor * divisor,
        skin.boardPicture.Height() / divisor * divisor};
    const Rect covered = DraggedArea(n);
    airborne = OnBoard(drag.dragSource) && covered.Intersection(shown) != covered;
    // The paint.
    platform::Surface surface = GetSurface();
    Paint(surface, u);
    if (airborne)
        ShowInAir();
    else
        HideInAir();
}

void BoardView::ReturnPiece()
{
    const int start = drag.dragSource;
    drag.dragSource = InvalidSquare;
    marks = {InvalidSquare, InvalidSquare};
    // The point that puts the piece's centre back on its square: the piece is drawn
    // there as any other.
    RedrawDragged(drag.grabPoint + SquareCentre(start) - drag.dragPos, markRect[0]);
    markRect = {};
    pieceRect = {};
}

void BoardView::OnMouseUp(platform::MouseButton button, Point p, std::uint32_t)
{
    if (button != platform::MouseButton::Left)
        return;
    // The marks go with the next paint.
    releasing = true;
    ReleaseMouse();
    releasing = false;
    marks = {InvalidSquare, InvalidSquare};
    // Nothing was picked up: nothing to drop.
    if (!OnBoard(drag.dragSource) || chess == nullptr)
        return;
    // The drop takes the square under the pointer, while the mark followed the
    // piece's centre: with a piece grabbed off its centre the two can differ.
    const int t = SquareAt(ToBoard(p));
    // The piece stays where it was dropped until the move repaints the board.
    if (chess->DropPiece(drag.picked, t)) {
        drag.dragSource = InvalidSquare;
        return;
    }
    // An illegal drop: the piece goes back to its square.
    if (chess->Prefs().beepOnError)
        platform::PlayBeep(platform::BeepKind::Error);
    ReturnPiece();
}

void BoardView::OnCaptureLost()
{
    // Another window took the mouse in the middle of a drag: the piece goes home.
    if (releasing || !OnBoard(drag.dragSource))
        return;
    ReturnPiece();
}

int BoardView::ChoosePromotion(::Move)
{
    const int piece = PromotionDialog::Choose(DialogPlace{TopLevel(), faceCorner});
    // Cancelled: the pawn is still drawn where it was dropped.
    if (piece == NoPiece)
        RepaintNow();
    return piece;
}

// --- commands ---

bool BoardView::HandleCommand(int commandId, int)
{
    switch (commandId) {
    case CommandHighlight:
        ToggleHighlight();
        return true;
    case CommandVisualEffects:
        ToggleEffects();
        return true;
    default:
        return false;
    }
}

void BoardView::ToggleHighlight()
{
    const bool was = highlighting;
    highlighting = !highlighting;
    if (chess != nullptr)
        chess->ShowMessage(was ? HighlightOffText : HighlightOnText);
    Invalidate(false);
}

// Effects are the pieces' shadows on the board, and a longer one under a piece in the
// hand.
void BoardView::ToggleEffects()
{
    const bool was = effects;
    effects = !effects;
    if (chess != nullptr)
        chess->ShowMessage(was ? EffectsOffText : EffectsOnText);
    Invalidate(false);
}
