// The board view on the offscreen desktop: the real document, the shipped skin, real
// mouse events at the squares' desktop points, and the pixels that reach the screen.
#include "ui/board_view.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "game/game_commands.h"
#include "game/game_record.h"
#include "game/preferences.h"
#include "platform/backend/desktop.h"
#include "platform/backend/offscreen.h"
#include "platform/clock/clock.h"
#include "platform/controls/button.h"
#include "platform/framework/frame_window.h"
#include "platform/sound/audio.h"
#include "rules/fen.h"
#include "tests/skin/board_skin_fixture.h"
#include "ui/promotion_dialog.h"

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;
namespace offscreen = platform::offscreen;

// Added to the layout line's position, so the shipped view stands at (148 + 40, 11 + 30) = (188,
// 41) in the frame.
constexpr Point FaceOrigin{40, 30};
// The third field is the divisor the view is shrunk by. At 1 a window pixel is a board picture
// pixel, which the comparisons of Screen with Bare rely on.
const DisplayElement ShippedLine{148, 11, 1, "board"};

int Sq(const char* name) { return ParseSquare(name[0], name[1]); }

// Keeps the texts in the order they arrive, so a test can compare a whole sequence of them.
struct FrameStandIn : FramePort {
    std::vector<std::string> messages;
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
};

// The board view in a frame over the real document, as the main frame builds it, with
// the registry and the start folder in a scratch folder.
class DisplayTest : public board_testing::SkinFolder {
protected:
    // The order matters: the scratch folder comes first because the skin, the registry and the log
    // go into it, and the settings are written before MakeDocument builds a document on the key.
    void SetUp() override
    {
        SkinFolder::SetUp();
        WriteShipped("skin/skin01.dll");
        ASSERT_TRUE(platform::StartPlatform(platform::BackendKind::Offscreen));
        platform::UseVirtualClock();
        platform::SetAudioMode(platform::AudioMode::Recording);
        platform::ClearPlayedSounds();
        key.Open((folder_.Path() / "registry").string());
        key.WriteNumber("Preferences/Show Comp. Move", 0);
        key.WriteNumber("Preferences/Think When Idle", 0);
        key.WriteNumber("Preferences/Randomize Moves", 0);
        MakeDocument();
        ASSERT_TRUE(frame.Create(nullptr, Rect{0, 0, 900, 620}, platform::style::Visible));
    }
    // Takes things down in the reverse of SetUp's order: view, frame, document, key, platform, and
    // last the folder that holds the registry and the log. The idle handler goes first, as a
    // test's handler may refer to that test's locals.
    void TearDown() override
    {
        offscreen::SetIdleHandler(nullptr);
        // A test may have destroyed its window already, or never have got one, so both the pointer
        // and the window are checked.
        if (view && view->Exists())
            view->Destroy();
        view.reset();
        frame.Destroy();
        chess.reset();
        key.Close();
        platform::StopPlatform();
        platform::UseRealClock();
        SkinFolder::TearDown();
    }

    // Needs an open key. It runs again when a test restarts the program; that test resets chess
    // first, since the assignment would otherwise construct the new document while the old one
    // still exists.
    void MakeDocument()
    {
        chess = std::make_unique<GameDocument>(key);
        chess->Log().Open((folder_.Path() / "ZEPCHESS.LOG").string());
        chess->SetFrame(&messages);
        chess->StartClock();
        chess->NewGame();
    }
    const GameRecord& Record() const { return chess->Record(); }

    // The view from a layout line, first initialised as the frame's views are.
    BoardView& Open(const DisplayElement& line = ShippedLine)
    {
        // Replaces the view of an earlier call, so references from that call dangle afterwards.
        // Tests that open several views destroy the old window first.
        view = std::make_unique<BoardView>();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // method returns a reference.
        EXPECT_TRUE(view->CreateFromLayout(frame, line, FaceOrigin, *chess));
        frame.StartViews();
        Settle();
        return *view;
    }
    // Runs the loop until a pass handles nothing. One pass is not enough: handling a drop posts
    // the move, and playing that move leads to the computer's reply.
    static void Settle()
    {
        while (platform::ProcessPending() > 0) { }
    }

    // Desktop points of the board view.
    Point At(Point board) const { return view->ClientToDesktop(view->ToWindow(board)); }
    // Goes from square name to board point to window point to desktop point. The view's own
    // SquareCentre stops at the board point, which is what Screen and Bare take; mouse events need
    // this one.
    Point Centre(const char* square) const { return At(view->SquareCentre(Sq(square))); }
    Color Screen(Point board) const { return offscreen::PixelAt(At(board)); }
    // The board picture itself at a board point: what the screen shows with nothing on it.
    Color Bare(Point board) const
    {
        // The picture is chosen by the view's present orientation, so the comparison with Screen
        // also holds on a turned board.
        return view->Skin().BoardPicture(view->Rotated()).PixelAt(board.x, board.y);
    }

    // Presses at from, moves there in steps (as a hand does) and holds.
    void Grab(Point from, Point to, int steps = 6)
    {
        offscreen::MouseMove(from);
        offscreen::MouseDown(from);
        Settle();
        // Multiplying before dividing makes the last step land exactly on the end point in spite
        // of integer division: from 0 to 10 in 6 steps gives 1, 3, 5, 6, 8, 10. The loop is
        // settled after each step so that the view handles the moves one by one.
        for (int i = 1; i <= steps; ++i) {
            offscreen::MouseMove(
                {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
            Settle();
        }
    }
    // On return the posted move, and any reply to it, has been played, so tests can check the game
    // at once.
    void Drop(Point at)
    {
        offscreen::MouseUp(at);
        Settle();
    }
    void Drag(const char* from, const char* to)
    {
        Grab(Centre(from), Centre(to));
        Drop(Centre(to));
    }
    // Gives the beeps' ids in playing order since the last ClearPlayedSounds. The tests below
    // expect id 1 for a refused drop and id 0 for a press on the computer's turn.
    std::vector<std::uint32_t> Beeps() const
    {
        std::vector<std::uint32_t> beeps;
        for (const platform::PlayedSound& s : platform::PlayedSounds())
            if (s.kind == platform::PlayedSound::Kind::Beep)
                beeps.push_back(s.id);
        return beeps;
    }
    void SetPosition(const char* fen)
    {
        // A failed ASSERT leaves just this helper; the calling test carries on.
        ASSERT_TRUE(chess->SetPosition(fen));
        chess->ResetGame();
        Settle();
    }
    // The pictures are for looking at: nothing compares them, and the test fails only if one
    // cannot be saved.
    void SavePng(const std::string& name)
    {
        const std::string dir = std::string(PALLOMAR_BINARY_DIR) + "/board_renders";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(platform::SaveScreenshot(dir + "/" + name));
    }

    // Members are destroyed in reverse order, so the view and the frame go before the document,
    // and the document before the message port and the key it was given.
    platform::RegistryKey key;
    FrameStandIn messages;
    std::unique_ptr<GameDocument> chess;
    platform::FrameWindow frame;
    std::unique_ptr<BoardView> view;
};

// A sum over three channels, so a difference of 150 means 50 per channel on average.
int Brightness(Color c) { return c.r + c.g + c.b; }

// The view's pixels, every fourth in each direction.
std::vector<Color> Sample(const BoardView& view)
{
    // Row by row from the top left. Two samples compare equal when the view has the same size and
    // the same colour at all sampled points, which shows up a leftover mark or trail without
    // naming where it might be.
    std::vector<Color> pixels;
    const Rect r = view.ClientRect();
    for (int y = 0; y < r.Height(); y += 4)
        for (int x = 0; x < r.Width(); x += 4)
            pixels.push_back(offscreen::PixelAt(view.ClientToDesktop({x, y})));
    return pixels;
}

TEST_F(DisplayTest, DragE2ToE4PlaysTheMove)
{
    BoardView& board = Open();
    EXPECT_EQ(chess->AttachedBoardView(), &board);
    const Point e2 = board.SquareCentre(Sq("e2")), e4 = board.SquareCentre(Sq("e4"));
    EXPECT_NE(Screen(e2), Bare(e2));  // the pawn
    EXPECT_EQ(Screen(e4), Bare(e4));

    // In the air: the start square marked, the target marked legal, the pawn under the
    // pointer.
    Grab(Centre("e2"), Centre("e4"));
    // Mark 0 is the square the piece came from and mark 1 the square it is over; each has a look
    // of its own.
    EXPECT_EQ(board.DragSource(), Sq("e2"));
    EXPECT_EQ(board.Mark(0), Sq("e2"));
    EXPECT_EQ(board.MarkLook(0), PickedUpLook);
    EXPECT_EQ(board.Mark(1), Sq("e4"));
    EXPECT_EQ(board.MarkLook(1), LegalTargetLook);
    EXPECT_NE(Screen(e2), Bare(e2));  // the mark, where the pawn was
    EXPECT_NE(Screen(e4), Bare(e4));
    SavePng("drag_e2_e4.png");

    // The drop posts the move; the loop plays it and the computer's reply.
    Drop(Centre("e4"));
    // Two entries: White's move and the computer's reply. ASSERT, because Entry(0) is read next.
    ASSERT_EQ(Record().Count(), 2);
    EXPECT_EQ(Record().Entry(0).text, "e4");
    EXPECT_EQ(chess->Position().squares[Sq("e4")], MakePiece(Pawn, White));
    EXPECT_TRUE(chess->UserToMove());
    EXPECT_EQ(board.DragSource(), InvalidSquare);
    EXPECT_EQ(Screen(e2), Bare(e2));  // neither pawn nor mark
    EXPECT_NE(Screen(e4), Bare(e4));
    EXPECT_TRUE(Beeps().empty());
    SavePng("after_e2_e4.png");
}

TEST_F(DisplayTest, AnIllegalDropSendsThePieceBackWithTheErrorBeep)
{
    struct Case {
        const char* name;
        const char* from;
        Point drop;  // board point
        // 0 stands for no target mark at all, as when the piece is held off the board.
        int targetLook;
    };
    BoardView& board = Open();
    const auto centre = [&](const char* s) { return board.SquareCentre(Sq(s)); };
    const Case cases[] = {
        {"a pawn three squares on", "e2", centre("e5"), IllegalTargetLook},
        {"a Black pawn on White's turn", "e7", centre("e5"), IllegalTargetLook},
        {"a knight over the margin and off the board", "b1", Point{-60, centre("b1").y}, 0},
        {"a pawn back onto its own square", "d2", centre("d2"), IllegalTargetLook},
    };
    // An unchanged hash and an empty record together show that a refused drop touched neither the
    // position nor the game.
    const std::uint32_t hash = chess->Position().hash;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ClearPlayedSounds();
        const std::vector<Color> before = Sample(board);
        // The picture was sampled before the press, so the comparison after the drop covers the
        // whole trail of the drag.
        Grab(Centre(c.from), At(c.drop), 12);
        if (c.targetLook != 0)
            EXPECT_EQ(board.MarkLook(1), c.targetLook);
        else
            EXPECT_EQ(board.Mark(1), InvalidSquare);
        Drop(At(c.drop));
        EXPECT_EQ(Beeps(), (std::vector<std::uint32_t>{1}));
        EXPECT_EQ(board.DragSource(), InvalidSquare);
        EXPECT_EQ(chess->Position().hash, hash);
        EXPECT_EQ(Record().Count(), 0);
        // Back as it was: no piece in the air, no mark and no trail left anywhere.
        EXPECT_TRUE(Sample(board) == before);
    }
}

TEST_F(DisplayTest, TheMarkFollowsThePiecesCentreWhileTheDropTakesThePointersSquare)
{
    BoardView& board = Open();
    // Grabbed near the top of e2, the pointer ends in e5 while the pawn's centre is
    // still in e4: the mark says legal, the drop is e2-e5 and illegal.
    const Point grab = Centre("e2") - Point{0, 24};
    const Point end = Centre("e4") - Point{0, 34};
    Grab(grab, end, 8);
    EXPECT_EQ(board.Mark(1), Sq("e4"));
    EXPECT_EQ(board.MarkLook(1), LegalTargetLook);
    Drop(end);
    EXPECT_EQ(Beeps(), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(Record().Count(), 0);
    EXPECT_EQ(chess->Position().squares[Sq("e2")], MakePiece(Pawn, White));
}

TEST_F(DisplayTest, PressesThatPickNothingUp)
{
    struct Case {
        const char* name;
        bool computersTurn;  // the presses come while the computer searches for White
        int beepOnError;
        const char* square;
        std::vector<std::uint32_t> beeps;
    };
    const Case cases[] = {
        {"on the computer's turn", true, 1, "e2", {0}},
        {"on the computer's turn, errors silent", true, 0, "e2", {}},
        {"on an empty square", false, 1, "e4", {}},
    };
    // Runs the action from inside the search, which is how the presses arrive while it is still
    // the computer's turn.
    struct FirstIteration : SearchObserver {
        std::function<void()> action;
        void OnIteration(const SearchEngine&, const SearchResult&) override
        {
            // The action is emptied before it is called, so later iterations, or one reached from
            // within the action, do not run it again.
            if (auto once = std::exchange(action, nullptr))
                once();
        }
    } watch;
    chess->Engine().SetObserver(&watch);
    chess->Prefs().primary = {3, 0, FixedPly};
    // Without the book the computer has to search for its move, and the search is what calls
    // OnIteration.
    chess->Prefs().useBook = 0;
    BoardView& board = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chess->NewGame();
        Settle();
        platform::ClearPlayedSounds();
        chess->Prefs().beepOnError = c.beepOnError;
        const std::vector<Color> before = Sample(board);
        // Shared by both kinds of case. During a search it runs before the computer has moved, so
        // the record is still empty and the picture must equal the one taken before the search
        // began.
        auto press = [&] {
            Grab(Centre(c.square), Centre("e5"));
            EXPECT_EQ(board.DragSource(), InvalidSquare);
            EXPECT_EQ(board.PickedSquare(), InvalidSquare);
            // Releasing with nothing picked up does nothing.
            Drop(Centre("e5"));
            EXPECT_EQ(Beeps(), c.beeps);
            EXPECT_EQ(Record().Count(), 0);
            EXPECT_TRUE(Sample(board) == before);
        };
        if (c.computersTurn) {
            watch.action = press;
            chess->ComputerPlays();
            Settle();
            // Shows that the presses really took place; had no iteration come, the case would
            // otherwise pass without testing anything.
            EXPECT_EQ(watch.action, nullptr);
        } else {
            press();
        }
    }
    // The observer is a local of this test, so the engine must let go of it before the test
    // returns.
    chess->Engine().SetObserver(nullptr);
}

TEST_F(DisplayTest, ALostCaptureSendsThePieceHomeQuietly)
{
    BoardView& board = Open();
    const std::vector<Color> before = Sample(board);
    Grab(Centre("g1"), Centre("f3"));
    // The frame takes the mouse from the view in mid-drag, which ends the drag without a button
    // release.
    frame.CaptureMouse();
    Settle();
    EXPECT_EQ(board.DragSource(), InvalidSquare);
    EXPECT_TRUE(Sample(board) == before);
    // Frees the mouse from the frame before the button goes up over f3. Knight g1-f3 would be
    // legal, so an empty record shows that the view had really forgotten the drag.
    platform::Window::ReleaseMouse();
    Drop(Centre("f3"));
    EXPECT_EQ(Record().Count(), 0);
    EXPECT_TRUE(Beeps().empty());
}

// The choice is the skinned PROMOTION dialog over the board, its face on screen, the
// queen checked when it opens.
TEST_F(DisplayTest, APawnOnTheLastRankOpensTheSkinnedPromotionChoiceWithTheQueenChecked)
{
    struct Case {
        const char* name;
        // Called from the idle handler while the dialog is open; it queues the input that closes
        // the dialog.
        std::function<void(PromotionDialog&)> answer;
        int piece;  // on e8 afterwards
        const char* text;
    };
    const auto click = [](PromotionDialog& d, const char* picture) {
        const ImageButton* button = d.FindButton(picture, -1);
        // Leaves just this lambda when the button is missing, not the test.
        ASSERT_NE(button, nullptr) << picture;
        offscreen::Click(button->ClientToDesktop({8, 8}));
    };
    const Case cases[] = {
        {"Enter makes a queen", [](PromotionDialog&) { offscreen::PressKey(platform::Key::Enter); },
            MakePiece(Queen, White), "e8=Q"},
        {"OK makes a queen", [&](PromotionDialog& d) { click(d, "SOK"); }, MakePiece(Queen, White),
            "e8=Q"},
        {"a second click on the queen keeps it",
            [&](PromotionDialog& d) {
                click(d, "RADIO_BUTT_1");
                click(d, "SOK");
            },
            MakePiece(Queen, White), "e8=Q"},
        {"the knight, then OK",
            [&](PromotionDialog& d) {
                click(d, "RADIO_BUTT_4");
                click(d, "SOK");
            },
            MakePiece(Knight, White), "e8=N"},
        {"Cancel changes nothing", [&](PromotionDialog& d) { click(d, "SCANCEL"); }, Empty, ""},
        {"Escape changes nothing",
            [](PromotionDialog&) { offscreen::PressKey(platform::Key::Escape); }, Empty, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pawn on e7 has a free square before it, and neither king is near enough to interfere
        // with e8.
        SetPosition("7k/4P3/8/8/8/8/8/K7 w - - 0 1");
        BoardView& board = Open();
        const Point e7 = board.SquareCentre(Sq("e7")), e8 = board.SquareCentre(Sq("e8"));
        int checked = -1, opened = 0;
        bool faceShown = false;
        // The drag does not return until the dialog is closed, so the dialog has to be examined
        // and answered from the idle handler. It returns true only in the call that gave the
        // answer; the count keeps it from answering twice.
        offscreen::SetIdleHandler([&] {
            auto* dialog = dynamic_cast<PromotionDialog*>(platform::Window::ActiveWindow());
            if (dialog == nullptr || opened > 0)
                return false;
            ++opened;
            checked = dialog->CheckedButtonId();
            // The face is on the screen: its pixels, not the platform's grey box.
            const Rect r = dialog->ScreenRect();
            const SkinImage& face = dialog->Face();
            faceShown = r.Width() == face.Width() && r.Height() == face.Height();
            // Three spread points, in the dialog's own coordinates, must match the face once its
            // size does.
            for (Point p : {Point{10, 10}, Point{r.Width() / 2, 18}, Point{40, r.Height() - 10}})
                faceShown = faceShown &&
                    offscreen::PixelAt(r.TopLeft() + p) == face.PixelAt(p.x, p.y);
            SavePng("promotion.png");
            c.answer(*dialog);
            return true;
        });
        Drag("e7", "e8");
        // The handler refers to locals of this pass through the loop, so it is removed before they
        // go.
        offscreen::SetIdleHandler(nullptr);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(checked, PromotionRadioIds[0]);
        EXPECT_TRUE(faceShown);
        EXPECT_EQ(chess->Position().squares[Sq("e8")], c.piece);
        if (c.piece == Empty) {
            EXPECT_EQ(chess->Position().squares[Sq("e7")], MakePiece(Pawn, White));
            EXPECT_EQ(Record().Count(), 0);
            EXPECT_TRUE(chess->UserToMove());
            // The pawn is drawn back on its square.
            EXPECT_NE(Screen(e7), Bare(e7));
            EXPECT_EQ(Screen(e8), Bare(e8));
        } else {
            // At least one entry, as the computer's reply may follow the promotion.
            ASSERT_GE(Record().Count(), 1);
            // Only the first four characters count: a queen on e8 checks the king on h8 along the
            // open rank, and the text may carry a sign for it.
            EXPECT_EQ(Record().Entry(0).text.substr(0, 4), c.text);
            EXPECT_NE(Screen(e8), Bare(e8));
        }
        view->Destroy();
    }
}

TEST_F(DisplayTest, RotationDrawsFromBlacksSideAndSurvivesARestart)
{
    // The next run of the program: a new document on the settings key, and its view;
    // between runs the key may be edited.
    const auto restart = [&](const std::function<void()>& between = {}) {
        if (view && view->Exists())
            view->Destroy();
        view.reset();
        chess.reset();
        // Runs after the old document is gone and while the key is still open, so nothing the old
        // document writes can replace the edit.
        if (between)
            between();
        key.Close();
        key.Open((folder_.Path() / "registry").string());
        MakeDocument();
        return &Open();
    };
    BoardView& turned = *restart([&] { key.WriteNumber(RotationValue, 1); });
    ASSERT_TRUE(turned.Rotated());
    const Rect& b = turned.Skin().boardRect;
    // A sixteenth of the board is half a square, so this is the centre of the corner square: on a
    // board 480 wide, squares are 60 and the point lies 30 in from the edge.
    const Point topLeft{b.left + b.Width() / 16, b.top + b.Height() / 16};
    const Point bottomRight{b.right - b.Width() / 16, b.bottom - b.Height() / 16};
    EXPECT_EQ(turned.SquareAt(topLeft), Sq("h1"));
    EXPECT_EQ(turned.SquareAt(bottomRight), Sq("a8"));
    // White's rook top-left, Black's bottom-right.
    const Point below{0, 8};
    // h1 and a8 are both light squares, so the difference in brightness comes from the rooks and
    // not from the board.
    EXPECT_GT(Brightness(Screen(topLeft + below)), Brightness(Screen(bottomRight + below)) + 150);
    SavePng("rotated.png");

    // Ctrl+R's command turns it back; the next run reads what this one wrote.
    chess->HandleCommand(CommandRotate, 0);
    EXPECT_FALSE(turned.Rotated());
    EXPECT_LT(Brightness(Screen(topLeft + below)), Brightness(Screen(bottomRight + below)) - 150);
    // The old view is destroyed here, so turned and b must not be used from now on. The corner
    // points are copies and stay good.
    BoardView* next = restart();
    EXPECT_EQ(key.ReadNumber(RotationValue, -1), 0);
    EXPECT_FALSE(next->Rotated());
    chess->SetRotated(true);
    next = restart();
    EXPECT_TRUE(next->Rotated());
    EXPECT_EQ(next->SquareAt(topLeft), Sq("h1"));

    // A value of the wrong kind reads as White's side.
    EXPECT_FALSE(restart([&] { key.WriteString(RotationValue, "upside down"); })->Rotated());
}

TEST_F(DisplayTest, TheDivisorShrinksTheViewAndZeroReadsAsOne)
{
    struct Case {
        int layout;
        int divisor;
    };
    // The divisor is held between 1 and MaxDivisor: 0 and -3 become 1, and 99 becomes MaxDivisor.
    const Case cases[] = {{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {99, MaxDivisor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        BoardView& board = Open(DisplayElement{148, 11, c.layout, "board"});
        EXPECT_EQ(board.Divisor(), c.divisor);
        const platform::Size picture = board.Skin().boardPicture.GetSize();
        EXPECT_EQ(board.ClientRect().GetSize(),
            (platform::Size{picture.width / c.divisor, picture.height / c.divisor}));
        // The position is not divided, only the size.
        EXPECT_EQ(board.RectInParent().TopLeft(), (Point{148, 11} + FaceOrigin));
        // The window's points reach the squares under them.
        Grab(Centre("g1"), Centre("g1"), 1);
        EXPECT_EQ(board.DragSource(), Sq("g1"));
        Drop(Centre("g1"));
        view->Destroy();
    }
}

TEST_F(DisplayTest, HighlightAndEffectsToggleWithTheirMessages)
{
    BoardView& board = Open();
    const Point e2 = board.SquareCentre(Sq("e2"));
    EXPECT_TRUE(frame.RouteCommand(CommandHighlight, 0));
    EXPECT_FALSE(board.Highlighting());
    Grab(Centre("e2"), Centre("e4"));
    EXPECT_EQ(Screen(e2), Bare(e2));  // no mark drawn
    // Ends the drag without a move: a White pawn cannot go down the board, wherever the point
    // lies.
    Drop(Centre("e2") + Point{0, 200});
    EXPECT_TRUE(frame.RouteCommand(CommandHighlight, 0));
    EXPECT_TRUE(frame.RouteCommand(CommandVisualEffects, 0));
    EXPECT_FALSE(board.Effects());
    EXPECT_TRUE(frame.RouteCommand(CommandVisualEffects, 0));
    EXPECT_EQ(messages.messages,
        (std::vector<std::string>{
            HighlightOffText, HighlightOnText, EffectsOffText, EffectsOnText}));
}

TEST_F(DisplayTest, TheComputersMoveIsMarkedEvenWithHighlightingOff)
{
    BoardView& board = Open();
    frame.RouteCommand(CommandHighlight, 0);
    Settle();
    const Point e3 = board.SquareCentre(Sq("e3")), e5 = board.SquareCentre(Sq("e5"));
    // Both squares are empty in the opening position, so any difference from the bare board is the
    // mark. The move is not played and need not be a legal one.
    board.ShowMoveMarks(::Move(Sq("e3"), Sq("e5")));
    EXPECT_NE(Screen(e3), Bare(e3));
    EXPECT_NE(Screen(e5), Bare(e5));
    EXPECT_FALSE(board.Highlighting());
    // Changes the state alone; a caller who wants the marks off the screen has to repaint.
    board.ClearMarks();
    EXPECT_NE(Screen(e3), Bare(e3));  // no repaint of its own
    board.RepaintNow();
    EXPECT_EQ(Screen(e3), Bare(e3));
}

TEST_F(DisplayTest, NoSkinNoView)
{
    // SetUp wrote the skin, so it is removed here, before a view is created. The window then never
    // exists, and TearDown skips destroying it.
    std::filesystem::remove(folder_.Path() / "skin" / "skin01.dll");
    view = std::make_unique<BoardView>();
    EXPECT_FALSE(view->CreateFromLayout(frame, ShippedLine, FaceOrigin, *chess));
    EXPECT_FALSE(view->Exists());
    EXPECT_FALSE(Messages().empty());
}

}  // namespace
