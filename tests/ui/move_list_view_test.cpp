#include "ui/move_list_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend/desktop.h"
#include "platform/backend/offscreen.h"
#include "platform/clock/clock.h"
#include "platform/resources/bitmap_resource.h"
#include "rules/notation.h"
#include "rules/piece.h"
#include "tests/skin/skin_fixture.h"

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;

constexpr Rect LogRect{665, 250, 799, 399};  // the `log` line of the main face
constexpr Color WhitePiece{220, 40, 40};
constexpr Color BlackPiece{40, 40, 220};

bool Near(Color a, Color b, int tolerance = 12)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
        std::abs(a.b - b.b) <= tolerance;
}

// The board skin's stand-in: a red square for every White piece, a blue one for
// every Black piece.
class SquarePieces : public PiecePictures {
public:
    SquarePieces()
    {
        module_ = skin_testing::Module({
            {"JPEG", "W",
                skin_testing::SolidJpeg(12, 12, WhitePiece.r, WhitePiece.g, WhitePiece.b)},
            {"JPEG", "B",
                skin_testing::SolidJpeg(12, 12, BlackPiece.r, BlackPiece.g, BlackPiece.b)},
            {"JPEG", "M", skin_testing::GreyJpeg(12, 12, 255)},
        });
        white_.BuildFromPair("W", "M", 255, module_.get());
        black_.BuildFromPair("B", "M", 255, module_.get());
    }
    const AlphaImage* PiecePicture(int piece) const override
    {
        if (!IsPiece(piece))
            return nullptr;
        return SideOf(piece) == White ? &white_ : &black_;
    }

private:
    std::unique_ptr<platform::ResourceModule> module_;
    AlphaImage white_, black_;
};

// The main face in a top-level window at the desktop's corner, as the frame shows it.
class FaceWindow : public platform::Window {
public:
    explicit FaceWindow(const SkinImage& face)
        : face_(face)
    {
    }

protected:
    bool OnEraseBackground(platform::Surface&) override { return true; }
    void OnPaint(platform::Surface& s, const Rect&) override
    {
        face_.DrawWhole(s, platform::RasterOp::Copy);
    }

private:
    const SkinImage& face_;
};

class LogViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::StartPlatform(platform::BackendKind::Offscreen));
        platform::UseVirtualClock();
        ASSERT_TRUE(face_.LoadJpegResource("FACE2D"));
        frame_ = std::make_unique<FaceWindow>(face_);
        ASSERT_TRUE(frame_->Create(nullptr, Rect{0, 0, 800, 600}, platform::style::Visible));
        view_ = std::make_unique<MoveListView>();
        ASSERT_TRUE(view_->Create(frame_.get(), &face_, "digits", LogRect, Point{0, 0}));
        view_->ShowRecord(&record_);
        view_->SetPiecePictures(&pieces_);
        font_.Load("digits");
        board_.SetInitialPosition();
        platform::ProcessPending();
    }
    void TearDown() override
    {
        view_.reset();
        frame_.reset();
        platform::StopPlatform();
        platform::UseRealClock();
    }

    // Plays coordinate moves ("g1f3") on the board and appends each to the record.
    void Play(const std::vector<std::string>& moves)
    {
        for (const std::string& m : moves) {
            const ReversibleMove rm(
                board_, ParseSquare(m[0], m[1]), ParseSquare(m[2], m[3]), NoPiece);
            record_.Append(rm, m);
            MakeMove(board_, rm);
        }
        platform::ProcessPending();
    }
    // Knights out and back: entry i reads Knights()[i % 4].
    void PlayKnights(int halfMoves)
    {
        std::vector<std::string> moves;
        for (int i = 0; i < halfMoves; ++i)
            moves.push_back(Knights()[i % 4]);
        Play(moves);
    }
    static std::vector<std::string> Knights() { return {"g1f3", "g8f6", "f3g1", "f6g8"}; }
    static std::string KnightText(int entry)
    {
        static const char* texts[] = {"g1-f3", "g8-f6", "f3-g1", "f6-g8"};
        return texts[entry % 4];
    }

    static Point Desktop(Point client) { return {LogRect.left + client.x, LogRect.top + client.y}; }
    static Color Pixel(Point client) { return platform::offscreen::PixelAt(Desktop(client)); }
    void Click(Point client)
    {
        platform::offscreen::Click(Desktop(client));
        platform::ProcessPending();
    }

    int RowTop(int row) const { return row * view_->LineHeight() + MoveListView::TopMargin; }
    // Whether the text column of a row shows exactly text over the face (empty: only
    // the face), left of the thumb's track.
    bool RowShows(int row, const std::string& text)
    {
        const int lh = view_->LineHeight();
        platform::MemorySurface expected(LogRect.Width(), LogRect.Height(), 32);
        face_.DrawPart(expected, Rect{0, 0, LogRect.Width(), LogRect.Height()}, LogRect,
            platform::RasterOp::Copy);
        const int y = RowTop(row);
        font_.Draw(lh + MoveListView::PieceLeft + 4, y, text, expected);
        for (int py = y; py < std::min(y + lh - 1, LogRect.Height()); ++py)
            for (int px = MoveListView::PieceLeft + lh; px < MoveListView::TrackLeft; ++px)
                if (expected.PixelAt({px, py}) != Pixel({px, py}))
                    return false;
        return true;
    }
    // The colour in the middle of a row's piece picture.
    Color PieceAt(int row)
    {
        return Pixel({MoveListView::PieceLeft + view_->LineHeight() / 2, RowTop(row) + 5});
    }

    SkinImage face_;
    DigitFont font_;
    SquarePieces pieces_;
    std::unique_ptr<FaceWindow> frame_;
    GameRecord record_;
    std::unique_ptr<MoveListView> view_;
    Board board_;
};

TEST_F(LogViewTest, WindowFromTheLayoutLine)
{
    EXPECT_EQ(view_->ControlId(), 102);
    EXPECT_EQ(view_->Text(), "log");
    EXPECT_EQ(view_->RectInParent(), LogRect);
    EXPECT_EQ(view_->LineHeight(), 13);
    EXPECT_EQ(view_->Rows(), 11);
    // The 7 x 4 thumb at the top of its track.
    EXPECT_EQ(view_->ThumbRect(), (Rect{123, 9, 130, 13}));
    EXPECT_EQ(view_->MaxThumbOffset(), 130);
    EXPECT_EQ(view_->DownArea(), (Rect{121, 145, 134, 149}));
}

TEST_F(LogViewTest, AppendedMovesShowTheirLines)
{
    EXPECT_TRUE(RowShows(0, ""));
    Play({"e2e4", "e7e5", "g1f3"});
    EXPECT_EQ(view_->FirstVisible(), 0);
    // Refresh puts the thumb at the bottom even though there is nothing to scroll.
    EXPECT_EQ(view_->ThumbOffset(), view_->MaxThumbOffset());
    EXPECT_TRUE(RowShows(0, "e2-e4"));
    EXPECT_TRUE(RowShows(1, "e7-e5"));
    EXPECT_TRUE(RowShows(2, "g1-f3"));
    EXPECT_TRUE(RowShows(3, ""));
    EXPECT_FALSE(RowShows(0, "e2-e3"));
    EXPECT_TRUE(Near(PieceAt(0), WhitePiece));
    EXPECT_TRUE(Near(PieceAt(1), BlackPiece));
    EXPECT_TRUE(Near(PieceAt(2), WhitePiece));
    EXPECT_FALSE(Near(PieceAt(3), WhitePiece) || Near(PieceAt(3), BlackPiece));
    // The thumb's picture sits at the bottom of the track.
    platform::Bitmap thumb;
    ASSERT_TRUE(platform::LoadBitmapResource(MoveListView::ThumbBitmap, thumb));
    const Rect t = view_->ThumbRect();
    EXPECT_EQ(t.top, 9 + 130);
    EXPECT_EQ(Pixel({t.left + 1, t.top + 1}), thumb.PixelAt(1, 1));

    // Taken-back entries stay listed; an append after them drops them.
    record_.StepBack();
    record_.StepBack();
    view_->Invalidate();
    platform::ProcessPending();
    EXPECT_TRUE(RowShows(2, "g1-f3"));
    board_.SetInitialPosition();
    MakeMove(board_, record_.Entry(0).move);
    Play({"c7c5"});
    EXPECT_TRUE(RowShows(1, "c7-c5"));
    EXPECT_TRUE(RowShows(2, ""));
}

TEST_F(LogViewTest, CaptureAndCastlingTexts)
{
    // The font has no x: a capture reads as its two squares side by side.
    Play({"e2e4", "d7d5", "e4d5", "g8f6", "f1e2", "f6d5", "g1f3", "b8c6", "e1g1"});
    EXPECT_TRUE(RowShows(2, "e4xd5"));
    EXPECT_TRUE(RowShows(2, "e4d5"));
    EXPECT_TRUE(RowShows(8, "O-O"));
}

TEST_F(LogViewTest, RecordLongerThanThePanelShowsItsLastLines)
{
    PlayKnights(30);
    // 30 entries, 11 rows: the last 11 are shown, the thumb at the bottom.
    EXPECT_EQ(view_->FirstVisible(), 19);
    EXPECT_EQ(view_->ThumbOffset(), 130);
    for (int row = 0; row < 11; ++row)
        EXPECT_TRUE(RowShows(row, KnightText(19 + row))) << "row " << row;
    EXPECT_EQ(record_.Count(), 30);
}

TEST_F(LogViewTest, UpAndDownAreasScrollOneLine)
{
    PlayKnights(30);
    const Point up{100, 6};
    const Point down{127, 147};
    Click(up);
    EXPECT_EQ(view_->FirstVisible(), 18);
    EXPECT_EQ(view_->ThumbOffset(), 130 * 18 / 19);
    EXPECT_EQ(view_->ThumbRect().top, 9 + 130 * 18 / 19);
    EXPECT_TRUE(RowShows(0, KnightText(18)));
    for (int i = 0; i < 25; ++i)
        Click(up);
    EXPECT_EQ(view_->FirstVisible(), 0);
    EXPECT_EQ(view_->ThumbOffset(), 0);
    EXPECT_TRUE(RowShows(0, KnightText(0)));
    Click(down);
    EXPECT_EQ(view_->FirstVisible(), 1);
    EXPECT_TRUE(RowShows(0, KnightText(1)));
    for (int i = 0; i < 25; ++i)
        Click(down);
    EXPECT_EQ(view_->FirstVisible(), 19);  // no further than the last line
    EXPECT_EQ(view_->ThumbOffset(), 130);
    // Outside the areas and the thumb a press does nothing.
    Click({60, 60});
    EXPECT_EQ(view_->FirstVisible(), 19);
}

TEST_F(LogViewTest, FewerEntriesThanFitNeverScroll)
{
    PlayKnights(5);
    Click({127, 147});
    Click({127, 147});
    EXPECT_EQ(view_->FirstVisible(), 0);
    EXPECT_EQ(view_->ThumbOffset(), 0);
    EXPECT_TRUE(RowShows(0, KnightText(0)));
    // Nor does the thumb move the list, wherever it is dragged.
    const Rect t = view_->ThumbRect();
    platform::offscreen::MouseDown(Desktop({t.left + 2, t.top + 1}));
    platform::offscreen::MouseMove(Desktop({t.left + 2, 140}));
    platform::offscreen::MouseUp(Desktop({t.left + 2, 140}));
    platform::ProcessPending();
    EXPECT_EQ(view_->FirstVisible(), 0);
    EXPECT_TRUE(RowShows(0, KnightText(0)));
}

TEST_F(LogViewTest, DraggingTheThumbScrolls)
{
    PlayKnights(30);
    const Rect t = view_->ThumbRect();  // at the bottom: (123, 139, 130, 143)
    // A press low on the thumb keeps the list inside its range.
    platform::offscreen::MouseDown(Desktop({t.left + 2, t.bottom - 1}));
    platform::ProcessPending();
    EXPECT_EQ(view_->ThumbOffset(), 130);
    EXPECT_EQ(view_->FirstVisible(), 19);

    struct Case {
        int y;
        int thumbOffset;
        int firstVisible;
    };
    const Case cases[] = {{9, 0, 0}, {74, 65, 9}, {142, 130, 19}, {40, 31, 4}};
    for (const Case& c : cases) {
        platform::offscreen::MouseMove(Desktop({126, c.y}));
        platform::ProcessPending();
        EXPECT_EQ(view_->ThumbOffset(), c.thumbOffset) << "y " << c.y;
        EXPECT_EQ(view_->FirstVisible(), c.firstVisible) << "y " << c.y;
        EXPECT_EQ(view_->ThumbRect().top, 9 + c.thumbOffset);
        EXPECT_TRUE(RowShows(0, KnightText(c.firstVisible))) << "y " << c.y;
    }
    // Off the track (to the side, or above it) the thumb stays.
    platform::offscreen::MouseMove(Desktop({60, 100}));
    platform::offscreen::MouseMove(Desktop({126, 2}));
    platform::ProcessPending();
    EXPECT_EQ(view_->ThumbOffset(), 31);
    platform::offscreen::MouseUp(Desktop({126, 40}));
    platform::ProcessPending();
    EXPECT_EQ(platform::Window::MouseCapture(), nullptr);
    // Released: moving over the track does nothing.
    platform::offscreen::MouseMove(Desktop({126, 120}));
    platform::ProcessPending();
    EXPECT_EQ(view_->FirstVisible(), 4);

    std::filesystem::create_directories(PALLOMAR_BINARY_DIR "/engine_ui_renders");
    EXPECT_TRUE(platform::SaveScreenshot(PALLOMAR_BINARY_DIR "/engine_ui_renders/log_view.png"));
}

TEST_F(LogViewTest, ANewGameEmptiesTheList)
{
    PlayKnights(30);
    record_.Clear();
    static_cast<platform::View&>(*view_).OnUpdate(nullptr, 0);
    platform::ProcessPending();
    EXPECT_EQ(view_->FirstVisible(), 0);
    EXPECT_EQ(view_->ThumbOffset(), 0);
    EXPECT_TRUE(RowShows(0, ""));
}

// A program whose resources lack the font, the thumb and the face still lists its
// moves' pieces and scrolls.
TEST_F(LogViewTest, MissingFontThumbAndFaceAreSafe)
{
    skin_testing::MessageRecorder messages;
    const auto empty = skin_testing::Module({});
    GameRecord bareRecord;
    MoveListView bare;
    ASSERT_TRUE(bare.Create(
        frame_.get(), nullptr, "digits", Rect{0, 0, 134, 149}, Point{0, 0}, empty.get()));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0], "can't find resources: digits");
    bare.SetPiecePictures(&pieces_);
    bare.ShowRecord(&bareRecord);
    EXPECT_TRUE(bare.ThumbRect().IsEmpty());
    EXPECT_EQ(bare.LineHeight(), 1);
    for (int i = 0; i < 200; ++i) {
        const ReversibleMove rm(board_, ParseSquare('g', i % 2 ? '8' : '1'),
            ParseSquare('f', i % 2 ? '6' : '3'), NoPiece);
        bareRecord.Append(rm, "x");
    }
    platform::ProcessPending();
    EXPECT_EQ(bare.FirstVisible(), 200 - bare.Rows());
    platform::offscreen::Click(Point{100, 6});
    platform::ProcessPending();
    EXPECT_EQ(bare.FirstVisible(), 200 - bare.Rows() - 1);
}

}  // namespace
