#pragma once
// The panel at the right of the main face that lists the moves of the game, one line
// per half-move with a picture of the moving piece, with a scroll thumb of its own.
// It observes the game record and repaints after every append.

#include <string>
#include <string_view>

#include "game/game_record.h"
#include "platform/framework/view.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/surface.h"
#include "platform/resources/resource_module.h"
#include "skin/alpha_image.h"
#include "skin/digit_font.h"
#include "skin/layout_script.h"
#include "skin/skin_image.h"
#include "ui/game_end_line.h"

// The board skin's flat picture of each piece, as the log view draws it. The board
// view's skin implements it; tests use a stand-in.
class PiecePictures {
public:
    // The picture of a piece code (type and WhiteBit); null when there is none.
    virtual const AlphaImage* PiecePicture(int piece) const = 0;

protected:
    ~PiecePictures() = default;
};

class MoveListView : public platform::View, public GameRecordObserver {
public:
    static constexpr int LogControlId = 102;
    static constexpr int ThumbBitmap = 145;
    // The thumb runs from TrackTop to TrackBottom at TrackLeft.
    static constexpr int TrackLeft = 123;
    static constexpr int TrackTop = 9;
    static constexpr int TrackRight = 132;
    static constexpr int TrackBottom = 143;
    static constexpr platform::Rect UpArea{88, 1, 120, 13};
    // The first line starts this far down, and this many rows of the height are not
    // counted as room for lines.
    static constexpr int TopMargin = 5;
    static constexpr int PieceLeft = 20;

    MoveListView() = default;
    ~MoveListView() override;

    // Loads the font and the thumb and creates the visible child "log" of parent at
    // rect (face coordinates) moved by origin, the face's top-left corner in the
    // parent. The face must outlive the view. False
    // when the window cannot be created.
    bool Create(platform::Window* parent, const SkinImage* face, std::string_view fontScript,
        const platform::Rect& rect, platform::Point origin,
        const platform::ResourceModule* module = nullptr);
    // The same from the `log` line of the main face's layout.
    bool CreateFromLayout(platform::Window* parent, const SkinImage* face, const LogElement& line,
        platform::Point origin, const platform::ResourceModule* module = nullptr);

    // Where the moving pieces' pictures come from; null draws lines without them.
    // The pictures must outlive the view (or be replaced first).
    void SetPiecePictures(const PiecePictures* pictures);

    // The record the view lists and observes, null for none; it must outlive the view
    // (or be replaced first).
    void ShowRecord(GameRecord* record);
    const GameRecord* Record() const { return record_; }

    // What follows an append: the thumb to the bottom, the last lines shown, and the
    // window repainted at once.
    void Refresh();

    int FirstVisible() const { return firstVisible_; }
    int ThumbOffset() const { return thumbOffset_; }
    int MaxThumbOffset() const { return maxThumbOffset_; }
    int LineHeight() const { return lineHeight_; }
    // Lines that fit in the window.
    int Rows() const;
    platform::Rect ThumbRect() const;
    platform::Rect DownArea() const;
    platform::Rect Track() const { return {TrackLeft, TrackTop, TrackRight, TrackBottom}; }
    const platform::Rect& FaceRect() const { return faceRect_; }

protected:
    bool OnCreate() override;
    void OnRecordChanged() override { Refresh(); }
    // The document changed (a new or loaded game empties the record): the lines are
    // placed again for the thumb where it is.
    void OnUpdate(platform::View* sender, std::int64_t hint) override;
    void OnDrawView(platform::Surface& surface) override;
    bool OnEraseBackground(platform::Surface&) override { return true; }
    void OnMouseDown(platform::MouseButton button, platform::Point p, std::uint32_t mods) override;
    void OnMouseMove(platform::Point p, std::uint32_t buttonsHeld, std::uint32_t mods) override;
    void OnMouseUp(platform::MouseButton button, platform::Point p, std::uint32_t mods) override;
    void OnCaptureLost() override { dragging_ = false; }

private:
    // The game's result under the last entry once it is over; empty before.
    std::string EndLine() const;
    // Entries, and the result line, beyond what fits; 0 when they all fit.
    int ScrollRange() const;
    void FirstVisibleFromThumb();
    void ThumbFromFirstVisible();
    // One line up (-1) or down (+1); repaints when the thumb moved.
    void ScrollBy(int lines);
    int Lines() const { return record_ != nullptr ? record_->Count() : 0; }
    void RepaintNow();
    void Compose();

    GameRecord* record_ = nullptr;
    DigitFont font_;
    platform::Bitmap thumb_;
    const SkinImage* face_ = nullptr;
    const PiecePictures* pieces_ = nullptr;
    GameEndLinePainter endLine_;
    platform::Rect faceRect_;
    platform::MemorySurface buffer_;
    int lineHeight_ = 1;
    int firstVisible_ = 0;
    int thumbOffset_ = 0;
    int maxThumbOffset_ = 0;
    bool dragging_ = false;
};
