#include "app/frame/captured_pieces_view.h"

#include "game/game_document.h"

bool CapturedPiecesView::CreateFromLayout(platform::Window* parent, const SkinImage* face,
    const FiguresElement& element, platform::Point origin, GameDocument& document,
    const PiecePictures* pictures)
{
    face_ = face;
    pieces_ = pictures;
    chess_ = &document;
    faceRect_ = element.rect;
    AttachDocument(&document);
    return Create(parent, element.rect.Offset(origin),
        platform::style::Child | platform::style::Visible, WindowId, "figs");
}

void CapturedPiecesView::Compose(const Board& board)
{
    // The face under the view; what lies off the face is black.
    if (!CopyFaceUnder(buffer_, face_, faceRect_))
        return;
    if (pieces_ == nullptr)
        return;
    // Each piece code on the board.
    std::array<int, 16> count{};
    for (Piece piece : board.squares)
        ++count[static_cast<std::size_t>(piece & 15)];
    // Per type, Black's missing pieces continue the top row and White's the
    // bottom row; a promotion can leave more than the full set, which draws nothing.
    int x[2] = {0, 0};
    for (int type = Pawn; type <= King; ++type) {
        for (int row = 0; row < 2; ++row) {
            const int code = type + (row == 1 ? WhiteBit : 0);
            const int missing =
                FullCount[static_cast<std::size_t>(type)] - count[static_cast<std::size_t>(code)];
            const AlphaImage* picture = pieces_->PiecePicture(code);
            for (int i = 0; i < missing; ++i) {
                if (picture != nullptr)
                    picture->Draw(buffer_,
                        platform::Rect::FromSize(
                            platform::Point{x[row], row * CellSize}, {CellSize, CellSize}));
                x[row] += CellSize;
            }
        }
    }
}

void CapturedPiecesView::OnDrawView(platform::Surface& surface)
{
    if (chess_ == nullptr)
        return;
    Compose(chess_->Position());
    if (!buffer_.IsNull())
        surface.Copy(ClientRect(), buffer_, platform::Point{0, 0});
}
