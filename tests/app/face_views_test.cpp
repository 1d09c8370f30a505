// What the running program shows on its face while it is played with the mouse: a
// move made while a fading message shows, the two clocks, a piece dragged off the
// board, the board's effects. The real program on the offscreen desktop, the
// framebuffer read back.

#include <functional>

#include "platform/gfx/image_io.h"
#include "rules/fen.h"
#include "skin/fading_message.h"
#include "tests/app/program_fixture.h"
#include "ui/board_view.h"
#include "ui/clock_view.h"
#include "ui/search_limits_dialog.h"

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;
namespace offscreen = platform::offscreen;

constexpr int PauseButton = 2052;
constexpr int HighlightButton = 2055;
constexpr int SearchLimitsButton = 2042;
constexpr int EffectsButton = 2015;

// How many pixels of two equal-sized samples differ.
int Differing(const std::vector<Color>& a, const std::vector<Color>& b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// The framebuffer's pixels of a desktop rectangle.
std::vector<Color> Pixels(const Rect& r)
{
    std::vector<Color> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            out.push_back(offscreen::PixelAt({x, y}));
    return out;
}

class FaceViews : public ProgramTest {
protected:
    BoardView& Board() const { return *Frame()->FindBoardView(); }
    ClockView& Clocks() const { return *Frame()->Clocks(); }
    Rect WhiteClock() const { return Clocks().ScreenRect(); }
    Rect BlackClock() const { return Clocks().Digits()->ScreenRect(); }
    // The screen at a square's centre, and the bare board picture there.
    Color ScreenAt(int square) const { return offscreen::PixelAt(SquarePoint(square)); }
    Color BareAt(int square) const
    {
        const Point p = Board().SquareCentre(square);
        return Board().Skin().BoardPicture(Board().Rotated()).PixelAt(p.x, p.y);
    }
    void Wait(std::uint32_t ms)
    {
        for (std::uint32_t spent = 0; spent < ms; spent += 50) {
            platform::ProcessPending();
            offscreen::Advance(50);
        }
        platform::ProcessPending();
    }
    // A step that gives up after many tries: the modal loop it waits in is ended with
    // Escape, so that a step that can never act fails the test instead of hanging it.
    static std::function<bool()> Patient(std::function<bool()> step)
    {
        return [step, tries = 0]() mutable {
            if (step())
                return true;
            if (++tries < 5000)
                return false;
            ADD_FAILURE() << "a step never found what it waits for";
            offscreen::PressKey(platform::Key::Escape);
            return true;
        };
    }
    void Save(const std::string& name)
    {
        platform::SaveScreenshot((std::string(PALLOMAR_TEST_OUTPUT) + "/" + name).c_str());
    }
};

// A drag begun while a fading message shows ends the message at once and is the
// user's move; the message looked as it always does until then.
TEST_F(FaceViews, AMoveMadeWhileAFadingMessageShowsIsPlayed)
{
    struct Case {
        const char* name;
        int button;
        const char* text;
    };
    const Case cases[] = {
        {"the pause message", PauseButton, "Часы остановлены"},
        {"the highlight message", HighlightButton, "Подсветка выключена"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start());
        bool shown = false;
        std::string text;
        WhenIdle({Patient([&] {
            auto* message = dynamic_cast<FadingMessage*>(platform::Window::ActiveWindow());
            if (message == nullptr)
                return false;
            text = message->MessageText();
            // Its face on the screen at full opacity, where the text does not reach.
            const Point corner = message->ScreenRect().TopLeft();
            shown = message->Alpha() == 255 &&
                offscreen::PixelAt(corner + Point{4, 4}) == message->Face().PixelAt(4, 4);
            Save(std::string("message_") + std::to_string(c.button) + ".png");
            // A hand's drag of e2 to e4, all of it while the message shows.
            const Point a = SquarePoint(52), b = SquarePoint(36);
            offscreen::MouseMove(a);
            offscreen::MouseDown(a);
            for (int i = 1; i <= 4; ++i)
                offscreen::MouseMove({a.x + (b.x - a.x) * i / 4, a.y + (b.y - a.y) * i / 4});
            offscreen::MouseUp(b);
            return true;
        })});
        offscreen::Click(ButtonPoint(c.button));
        ASSERT_TRUE(RunUntil([&] { return StepsDone() && Game().Record().Count() >= 1; }, 20000));
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(shown);
        EXPECT_EQ(Game().Record().Entry(0).text, "e4");
        EXPECT_EQ(Game().Position().squares[36], MakePiece(Pawn, White));
        platform::ProcessPending();
        EXPECT_NE(ScreenAt(36), BareAt(36));  // the pawn is on e4 on the screen
        EXPECT_EQ(ScreenAt(52), BareAt(52));
        Stop();
    }
}

// Both clocks show their true figure at every moment: nobody's time runs before the
// first move, and a new time control shows on the waiting clock at once.
TEST_F(FaceViews, TheClocksShowTheirTrueTime)
{
    ASSERT_TRUE(Start());
    const std::vector<Color> whiteAtStart = Pixels(WhiteClock());
    const std::vector<Color> blackAtStart = Pixels(BlackClock());
    EXPECT_EQ(Clocks().OwnText(), "00:00:00");
    Wait(5000);
    EXPECT_EQ(Clocks().OwnText(), "00:00:00");
    EXPECT_TRUE(Pixels(WhiteClock()) == whiteAtStart);

    // Game in 1 minute, from the face's Search limits.
    const auto top = [] { return dynamic_cast<SkinnedDialog*>(platform::Window::ActiveWindow()); };
    const auto press = [&](const char* picture) {
        SkinnedDialog* d = top();
        const ImageButton* button = d != nullptr ? d->FindButton(picture, -1) : nullptr;
        if (button == nullptr)
            return false;
        const Rect r = button->ScreenRect();
        offscreen::Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        return true;
    };
    WhenIdle({Patient([&] { return press("RADIO_BUTT_3"); }),
        Patient([&] {
            SkinnedDialog* d = top();
            if (d == nullptr || d->CheckedButtonId() != 2002)
                return false;
            d->SetEditText("PLY", "1");
            return true;
        }),
        Patient([&] { return press("SOK"); })});
    offscreen::Click(ButtonPoint(SearchLimitsButton));
    ASSERT_TRUE(RunUntil([&] { return StepsDone() && top() == nullptr; }, 10000));
    EXPECT_EQ(Game().Prefs().primary, (TimeControl{0, 1, GameInFixedTime}));
    platform::ProcessPending();
    // The waiting side's clock too, at once.
    EXPECT_EQ(Clocks().Digits()->GetText(), "00:01:00");
    EXPECT_EQ(Clocks().OwnText(), "00:01:00");
    EXPECT_FALSE(Pixels(BlackClock()) == blackAtStart);
    Save("clocks_one_minute.png");

    // The first move is charged to nobody; then White's minute runs down.
    Drag(52, 36);
    ASSERT_TRUE(RunUntil([&] { return Game().Record().Count() == 2 && Game().UserToMove(); }));
    EXPECT_EQ(Clocks().OwnText(), "00:01:00");
    Wait(3000);
    EXPECT_EQ(Clocks().OwnText(), "00:00:57");
}

// The Effects button changes what the shipped skin's board shows (the pieces'
// shadows), and changes it back.
TEST_F(FaceViews, EffectsShowOnTheShippedSkin)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Board().Effects());
    const Rect board = Board().ScreenRect();
    const std::vector<Color> on = Pixels(board);
    Save("effects_on.png");
    const auto toggle = [&] {
        offscreen::Click(ButtonPoint(EffectsButton));
        ASSERT_TRUE(RunUntil(
            [] { return dynamic_cast<FadingMessage*>(platform::Window::ActiveWindow()) == nullptr; },
            10000));
        platform::ProcessPending();
    };
    toggle();
    EXPECT_FALSE(Board().Effects());
    const std::vector<Color> off = Pixels(board);
    Save("effects_off.png");
    // Around each of the 32 pieces, not a pixel here and there.
    EXPECT_GT(Differing(on, off), 32 * 40);
    // Only next to the pieces: the empty middle of the board is the same.
    const Rect middle{SquarePoint(40).x, SquarePoint(40).y - 20, SquarePoint(31).x,
        SquarePoint(31).y + 20};  // a3 to h5
    Board().Invalidate(false);
    platform::ProcessPending();
    const std::vector<Color> middleOff = Pixels(middle);
    toggle();
    EXPECT_TRUE(Board().Effects());
    EXPECT_TRUE(Pixels(middle) == middleOff);
    EXPECT_TRUE(Pixels(board) == on);
}

// A piece carried off the board stays under the pointer over the whole face, leaves
// no trail, and goes home when it is dropped there.
TEST_F(FaceViews, APieceDraggedOffTheBoardStaysUnderThePointer)
{
    ASSERT_TRUE(Start());
    const Rect face = Frame()->FaceRect();
    const std::vector<Color> before = Pixels(face);
    // Where the piece is carried: over the Highlight button, then over the move list.
    const Point overButton = OnFace(60, 254), overList = OnFace(730, 320);
    const auto around = [](Point p) { return Rect{p.x - 16, p.y - 16, p.x + 16, p.y + 16}; };
    const std::vector<Color> buttonBefore = Pixels(around(overButton));
    const std::vector<Color> listBefore = Pixels(around(overList));

    const Point g1 = SquarePoint(62);
    offscreen::MouseMove(g1);
    offscreen::MouseDown(g1);
    platform::ProcessPending();
    for (int i = 1; i <= 8; ++i) {
        offscreen::MouseMove(
            {g1.x + (overButton.x - g1.x) * i / 8, g1.y + (overButton.y - g1.y) * i / 8});
        platform::ProcessPending();
    }
    EXPECT_TRUE(Board().PieceInTheAir());
    EXPECT_GT(Differing(Pixels(around(overButton)), buttonBefore), 200);
    Save("piece_over_the_face.png");
    for (int i = 1; i <= 8; ++i) {
        offscreen::MouseMove({overButton.x + (overList.x - overButton.x) * i / 8,
            overButton.y + (overList.y - overButton.y) * i / 8});
        platform::ProcessPending();
    }
    EXPECT_GT(Differing(Pixels(around(overList)), listBefore), 200);
    EXPECT_TRUE(Pixels(around(overButton)) == buttonBefore);  // no trail
    Save("piece_over_the_move_list.png");

    // Dropped off the board: home again, the face as it was.
    offscreen::MouseUp(overList);
    platform::ProcessPending();
    EXPECT_FALSE(Board().PieceInTheAir());
    EXPECT_EQ(Game().Record().Count(), 0);
    EXPECT_EQ(Game().Position().squares[62], MakePiece(Knight, White));
    EXPECT_EQ(Differing(Pixels(face), before), 0);
}

}  // namespace
