/*
 * Lists a game record's entries in a child window drawn over its part of the face, with a scroll
 * thumb of its own. Scrolling is held twice, as the first visible line and as the thumb's offset
 * in pixels; when one is changed, the other is derived from it through ScrollRange. An append
 * arrives through the record's observer hook and sends the list to its end, while the mouse
 * handlers move the thumb or step by a line. Each paint composes the picture in an off-screen
 * buffer and then copies it to the window.
 */
#include "ui/move_list_view.h"

#include <algorithm>

#include "game/game_document.h"
#include "platform/resources/bitmap_resource.h"
#include "rules/notation.h"

// Unhooks the view, so that the record is not left with a pointer to a destroyed observer.
MoveListView::~MoveListView() { ShowRecord(nullptr); }

void MoveListView::ShowRecord(GameRecord* record)
{
    // Only this view's own hook is removed: an observer set on the old record in the meantime
    // stays.
    if (record_ != nullptr && record_->Observer() == this)
        record_->SetObserver(nullptr);
    record_ = record;
    if (record_ != nullptr)
        record_->SetObserver(this);
}

bool MoveListView::Create(platform::Window* parent, const SkinImage* face, std::string_view fontScript,
    const platform::Rect& rect, platform::Point origin, const platform::ResourceModule* module)
{
    face_ = face;
    faceRect_ = rect;
    font_.Load(fontScript, module);
    // The extra pixel also keeps the height at 1 or more when the font has none, because Rows
    // divides by it.
    lineHeight_ = std::max(font_.Height(), 0) + 1;
    // A program without the thumb still lists its moves; the thumb just is not drawn.
    if (!platform::LoadBitmapResource(ThumbBitmap, thumb_, module))
        thumb_.Clear();
    return Window::Create(parent, rect.Offset(origin),
        platform::style::Child | platform::style::Visible, LogControlId, "log");
}

bool MoveListView::CreateFromLayout(platform::Window* parent, const SkinImage* face,
    const LogElement& line, platform::Point origin, const platform::ResourceModule* module)
{
    return Create(parent, face, line.font, line.rect, origin, module);
}

void MoveListView::SetPiecePictures(const PiecePictures* pictures)
{
    pieces_ = pictures;
    if (Exists())
        Invalidate(false);
}

bool MoveListView::OnCreate()
{
    firstVisible_ = 0;
    thumbOffset_ = 0;
    // The thumb's travel is the 134-pixel track less its own height: a thumb 20 high can move 114.
    // Create therefore loads the thumb before it creates the window.
    maxThumbOffset_ = std::max((TrackBottom - TrackTop) - thumb_.Height(), 0);
    return true;
}

// Whole lines only: a face 150 high with lines of 12 has room for (150 - 5) / 12 = 12.
int MoveListView::Rows() const { return std::max((faceRect_.Height() - TopMargin) / lineHeight_, 0); }

platform::Rect MoveListView::ThumbRect() const
{
    const int top = TrackTop + thumbOffset_;
    return {TrackLeft, top, TrackLeft + thumb_.Width(), top + thumb_.Height()};
}

platform::Rect MoveListView::DownArea() const
{
    const int w = faceRect_.Width();
    const int h = faceRect_.Height();
    return {w - 13, h - 4, w, h};
}

std::string MoveListView::EndLine() const
{
    // With no document, or one of another type, the cast gives null and the line is empty, which
    // ScrollRange counts as no row and Compose does not draw.
    const auto* chess = dynamic_cast<const GameDocument*>(CurrentDocument());
    return chess != nullptr ? GameEndLine(chess->Ending()) : std::string();
}

int MoveListView::ScrollRange() const
{
    return std::max(Lines() + (EndLine().empty() ? 0 : 1) - Rows(), 0);
}

void MoveListView::FirstVisibleFromThumb()
{
    const int range = ScrollRange();
    firstVisible_ = range > 0 && maxThumbOffset_ > 0 ? range * thumbOffset_ / maxThumbOffset_ : 0;
}

void MoveListView::ThumbFromFirstVisible()
{
    // With every line in view there is nothing to scroll: the list stays at its top,
    // whatever was asked.
    const int range = ScrollRange();
    firstVisible_ = std::clamp(firstVisible_, 0, range);
    thumbOffset_ = range > 0 ? maxThumbOffset_ * firstVisible_ / range : 0;
}

void MoveListView::Refresh()
{
    thumbOffset_ = maxThumbOffset_;
    FirstVisibleFromThumb();
    RepaintNow();
}

void MoveListView::OnUpdate(platform::View*, std::int64_t)
{
    // The range may have changed, so the thumb's offset first picks a line within the new range;
    // the second call then sets the thumb to the exact place of that line, or to the top when
    // everything fits.
    FirstVisibleFromThumb();
    ThumbFromFirstVisible();
    Invalidate(false);
}

void MoveListView::ScrollBy(int lines)
{
    const int before = thumbOffset_;
    const int firstBefore = firstVisible_;
    firstVisible_ += lines;
    ThumbFromFirstVisible();
    if (thumbOffset_ != before || firstVisible_ != firstBefore)
        RepaintNow();
}

void MoveListView::RepaintNow()
{
    if (!Exists())
        return;
    Invalidate(false);
    UpdateNow();
}

void MoveListView::OnMouseDown(platform::MouseButton button, platform::Point p, std::uint32_t)
{
    if (button != platform::MouseButton::Left)
        return;
    if (ThumbRect().Contains(p)) {
        // The thumb's top comes to the pointer, kept inside the track so that the list
        // never scrolls past its last line.
        const int offset = std::clamp(p.y - TrackTop, 0, maxThumbOffset_);
        dragging_ = true;
        // With the mouse captured, the release reaches this view even when the pointer has left
        // it, so the drag can end.
        CaptureMouse();
        if (offset != thumbOffset_) {
            thumbOffset_ = offset;
            FirstVisibleFromThumb();
            RepaintNow();
        }
        return;
    }
    if (UpArea.Contains(p)) {
        if (firstVisible_ > 0)
            ScrollBy(-1);
        return;
    }
    if (DownArea().Contains(p))
        ScrollBy(1);
}

void MoveListView::OnMouseMove(platform::Point p, std::uint32_t, std::uint32_t)
{
    if (!dragging_ || !Track().Contains(p))
        return;
    // The track test above already ensures that the pointer is not over the track's top, so only
    // the lower end needs a limit.
    const int offset = std::min(p.y - TrackTop, maxThumbOffset_);
    if (offset == thumbOffset_)
        return;
    thumbOffset_ = offset;
    FirstVisibleFromThumb();
    RepaintNow();
}

void MoveListView::OnMouseUp(platform::MouseButton button, platform::Point, std::uint32_t)
{
    if (button != platform::MouseButton::Left || !dragging_)
        return;
    dragging_ = false;
    if (MouseCapture() == this)
        ReleaseMouse();
}

void MoveListView::Compose()
{
    // The face under the view; what lies off the face is black.
    if (!CopyFaceUnder(buffer_, face_, faceRect_))
        return;
    // One line per entry from the first visible on, taken-back entries included:
    // the moving piece, then the move's coordinate text.
    for (int i = firstVisible_; i < Lines(); ++i) {
        const int y = (i - firstVisible_) * lineHeight_ + TopMargin;
        if (y >= faceRect_.Height())
            break;
        // The loop body runs only when Lines() is above 0, which means that record_ is not null
        // here.
        const ExtendedMove& move = record_->Entry(i).move;
        if (pieces_ != nullptr) {
            if (const AlphaImage* picture = pieces_->PiecePicture(move.movedPiece);
                picture != nullptr && !picture->IsEmpty()) {
                picture->Draw(buffer_,
                    platform::Rect{PieceLeft, y, lineHeight_ + PieceLeft - 1, y + lineHeight_ - 1});
            }
        }
        font_.Draw(lineHeight_ + PieceLeft + 4, y, MoveImage(move), buffer_);
    }
    // The result, once the game is over, under the last entry.
    if (const std::string end = EndLine(); !end.empty()) {
        const int y = (Lines() - firstVisible_) * lineHeight_ + TopMargin;
        if (y >= 0 && y < faceRect_.Height())
            endLine_.Draw(buffer_, PieceLeft, y, lineHeight_, end);
    }
    // The thumb.
    if (!thumb_.IsEmpty()) {
        buffer_.Stretch(
            ThumbRect(), thumb_.Ref(), platform::Rect{0, 0, thumb_.Width(), thumb_.Height()});
    }
}

void MoveListView::OnDrawView(platform::Surface& surface)
{
    Compose();
    if (!buffer_.IsNull())
        surface.Copy(ClientRect(), buffer_, platform::Point{0, 0});
}
