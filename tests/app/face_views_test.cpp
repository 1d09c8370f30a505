// What the running program shows on its face while it is played with the mouse: a
// move made while a fading message shows, the two clocks, a piece dragged off the
// board, the board's effects. The real program on the offscreen desktop, the
// framebuffer read back.

#include <functional>

#include "engine/ui/search_limits_dialog.h"
#include "game/board/display.h"
#include "platform/gfx/image_io.h"
#include "rules/fen.h"
#include "skin/fading_message.h"
#include "skin/frame/clock_view.h"
#include "tests/app/program_fixture.h"

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;
namespace offscreen = platform::offscreen;

constexpr int PauseButton = 2052;
constexpr int HighlightButton = 2055;
constexpr int SearchLimitsButton = 2042;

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
    Display& Board() const { return *Frame()->BoardView(); }
    ClockView& Clocks() const { return *Frame()->Clocks(); }
    Rect WhiteClock() const { return Clocks().ScreenRect(); }
    Rect BlackClock() const { return Clocks().DigitsView()->ScreenRect(); }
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
        EXPECT_EQ(Game().board.squares[36], MakePiece(Pawn, White));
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
    EXPECT_EQ(Clocks().DigitsView()->GetText(), "00:01:00");
    EXPECT_EQ(Clocks().OwnText(), "00:01:00");
    EXPECT_FALSE(Pixels(BlackClock()) == blackAtStart);
    Save("clocks_one_minute.png");

    // The first move is charged to nobody; then White's minute runs down.
    Drag(52, 36);
    ASSERT_TRUE(RunUntil([&] { return Game().Record().Count() == 2 && Game().userToMove; }));
    EXPECT_EQ(Clocks().OwnText(), "00:01:00");
    Wait(3000);
    EXPECT_EQ(Clocks().OwnText(), "00:00:57");
}

}  // namespace
