// The turn flow of the real program, driven as a player drives it: every face button
// and key pressed while the computer searches its move, while it searches on the
// user's time and while its book move is shown, each doing what it does when nothing
// runs, and the game always going on with someone able to move.

#include "app/frame/captured_pieces_view.h"
#include "game/game_commands.h"
#include "platform/window/message.h"
#include "rules/attack_table.h"
#include "rules/fen.h"
#include "rules/move_generator.h"
#include "skin/fading_message.h"
#include "skin/skinned_dialog.h"
#include "tests/app/program_fixture.h"
#include "ui/board_view.h"
#include "ui/move_list_view.h"

namespace {

using platform::Point;
using platform::Rect;
namespace offscreen = platform::offscreen;

int Sq(const char* name) { return ParseSquare(name[0], name[1]); }

// Runs an action once, at the end of the first iteration of a search that test picks.
struct SearchWatch : SearchObserver {
    std::function<bool()> when;
    std::function<void()> action;
    std::vector<std::vector<int>> searches;  // the depths of each search, in order
    void OnIteration(const SearchEngine& engine, const SearchResult&) override
    {
        if (searches.empty() || engine.iterationDepth <= searches.back().back())
            searches.emplace_back();
        searches.back().push_back(engine.iterationDepth);
        if (action && (!when || when())) {
            auto once = std::move(action);
            action = nullptr;
            once();
        }
    }
};

enum class Moment { ComputersSearch, IdleSearch, BookMoveShown };

// What the game looks like apart from the moves.
struct Snapshot {
    bool rotated = false;
    bool highlighting = false;
    bool effects = false;
    int beepAfterMove = 0;
    Side computerSide = Black;
};

class TurnFlowTest : public ProgramTest {
public:
    Point Button(int id) const { return ButtonPoint(id); }
    Snapshot Take() const
    {
        Snapshot s;
        BoardView* board = Frame()->FindBoardView();
        s.rotated = board->Rotated();
        s.highlighting = board->Highlighting();
        s.effects = board->Effects();
        s.beepAfterMove = Game().Prefs().beepAfterMove;
        s.computerSide = Game().ComputerSide();
        return s;
    }

protected:
    // The program with the book, thinking on the user's time and the shown move as the
    // moment needs them, fixed-depth searches and repeatable replies.
    bool StartFor(Moment moment)
    {
        if (!Start())
            return false;
        GameDocument& game = Game();
        game.Prefs().randomizeMoves = 0;
        game.Prefs().useBook = moment == Moment::BookMoveShown;
        game.Prefs().thinkWhenIdle = moment == Moment::IdleSearch;
        game.Prefs().showCompMove = 1;
        game.Prefs().primary = {4, 0, FixedPly};
        game.NewGame();
        game.Engine().SetObserver(&watch_);
        platform::ProcessPending();
        return true;
    }
    bool Settled() const
    {
        return !Game().Busy() && Game().PendingCommand() == CommandNone && StepsDone();
    }
    // The user's drag and everything it sets going, to the user's next turn.
    void Play(const char* from, const char* to)
    {
        Drag(Sq(from), Sq(to));
        ASSERT_TRUE(RunUntil([&] { return Settled() && Game().UserToMove(); }));
    }
    // A dialog that waits for an answer; a fading message needs none.
    static bool DialogOpen()
    {
        platform::Window* active = platform::Window::ActiveWindow();
        return dynamic_cast<platform::Dialog*>(active) != nullptr &&
            dynamic_cast<FadingMessage*>(active) == nullptr;
    }
    // After any command the game goes on: nothing runs or waits, the user is to move,
    // the clock that runs is the side to move's, and board, history and record agree.
    void ExpectGameGoesOn()
    {
        EXPECT_FALSE(Game().Busy());
        EXPECT_FALSE(Game().Thinking());
        EXPECT_TRUE(Game().UserToMove());
        EXPECT_EQ(Game().GetClock().side, Game().Position().sideToMove);
        EXPECT_EQ(GameHistory().Top(), Game().Record().Cursor());
        EXPECT_TRUE(Game().Position().SelfCheck());
    }
    Point DialogButton(std::string_view name) const
    {
        auto* dialog = dynamic_cast<SkinnedDialog*>(platform::Window::ActiveWindow());
        const ImageButton* button = dialog != nullptr ? dialog->FindButton(name, -1) : nullptr;
        EXPECT_NE(button, nullptr) << name;
        if (button == nullptr)
            return {};
        const Rect r = button->ScreenRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    std::vector<platform::Color> Pixels(const Rect& r) const
    {
        std::vector<platform::Color> pixels;
        for (int y = r.top; y < r.bottom; y += 2)
            for (int x = r.left; x < r.right; x += 2)
                pixels.push_back(offscreen::PixelAt({x, y}));
        return pixels;
    }

    SearchWatch watch_;
};

struct PressCase {
    const char* name;
    std::function<void(TurnFlowTest&)> press;
    // The record's cursor afterwards, from the cursor at the press, when the press
    // comes while the computer searches, on the user's time, or while the book move
    // is shown. The command runs once the search has unwound, or once the shown move
    // is played; then the computer answers when it is its turn.
    int search, idle, book;
    int newGame = -1;     // the cursor afterwards whatever it was, when 0 or more
    bool dialog = false;  // opens a dialog, which Escape (or its White choice) ends
    std::function<void(const Snapshot& before, const Snapshot& after, Moment)> check;
};

// Test names say the case; gtest prints a parameter with these.
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(Moment m, std::ostream* os) { *os << static_cast<int>(m); }

void ClickButton(TurnFlowTest& t, int id) { offscreen::Click(t.Button(id)); }
void PressCtrl(platform::Key key) { offscreen::PressKey(key, platform::modifier::Ctrl); }

class PressTable : public TurnFlowTest,
                   public ::testing::WithParamInterface<std::tuple<PressCase, Moment>> { };

auto Flipped(bool Snapshot::*field)
{
    return [field](const Snapshot& before, const Snapshot& after, Moment) {
        EXPECT_NE(before.*field, after.*field);
    };
}

const PressCase PressCases[] = {
    {"TakeBack", [](TurnFlowTest& t) { ClickButton(t, CommandUndoMoves); }, -1, -2, -1},
    {"Forward", [](TurnFlowTest& t) { ClickButton(t, CommandRedoMoves); }, 1, 0, 1},
    // The Black choice: the computer opens, the board turns.
    {"NewGame", [](TurnFlowTest& t) { ClickButton(t, CommandNewGameButton); }, 0, 0, 0, 1, true,
        [](const Snapshot&, const Snapshot& after, Moment) { EXPECT_TRUE(after.rotated); }},
    {"LoadGame", [](TurnFlowTest& t) { ClickButton(t, CommandLoadButton); }, 1, 0, 1, -1, true},
    {"SaveGame", [](TurnFlowTest& t) { ClickButton(t, CommandSaveButton); }, 1, 0, 1, -1, true},
    {"Exit", [](TurnFlowTest& t) { ClickButton(t, CommandExit); }, 1, 0, 1, -1, true},
    {"Preferences", [](TurnFlowTest& t) { ClickButton(t, CommandPreferences); }, 1, 0, 1, -1, true},
    {"SearchLimits", [](TurnFlowTest& t) { ClickButton(t, CommandSearchLimits); }, 1, 0, 1, -1,
        true},
    {"Level", [](TurnFlowTest& t) { ClickButton(t, CommandLevel); }, 1, 0, 1, -1, true},
    {"Sound", [](TurnFlowTest& t) { ClickButton(t, CommandSoundEffects); }, 1, 0, 1, -1, false,
        [](const Snapshot& before, const Snapshot& after, Moment) {
            EXPECT_NE(before.beepAfterMove, after.beepAfterMove);
        }},
    {"Highlight", [](TurnFlowTest& t) { ClickButton(t, CommandHighlight); }, 1, 0, 1, -1, false,
        Flipped(&Snapshot::highlighting)},
    {"Effects", [](TurnFlowTest& t) { ClickButton(t, CommandVisualEffects); }, 1, 0, 1, -1, false,
        Flipped(&Snapshot::effects)},
    {"Rotate", [](TurnFlowTest& t) { ClickButton(t, CommandRotateButton); }, 1, 0, 1, -1, false,
        Flipped(&Snapshot::rotated)},
    {"Pause", [](TurnFlowTest& t) { ClickButton(t, CommandPause); }, 1, 0, 1, -1, false,
        [](const Snapshot&, const Snapshot&, Moment moment) {
            // The clocks stand until the next move starts them again.
            if (moment == Moment::IdleSearch) {
                EXPECT_FALSE(dynamic_cast<GameDocument&>(
                    *platform::Application::Current()->Template()->CurrentDocument())
                                 .GetClock()
                                 .running);
            }
        }},
    {"Link", [](TurnFlowTest& t) { ClickButton(t, CommandFirstLink + 1); }, 1, 0, 1, -1, false,
        [](const Snapshot&, const Snapshot&, Moment) {
            EXPECT_EQ(platform::RecordedShellOpens().size(), 1u);
        }},
    {"CtrlF", [](TurnFlowTest&) { PressCtrl(platform::Key('F')); }, 1, 0, 1},
    // Go: the computer moves now; on the user's turn for the user, and then replies.
    {"CtrlG", [](TurnFlowTest&) { PressCtrl(platform::Key('G')); }, 1, 2, 1},
    // One half-move back: the computer plays again when that makes it its turn.
    {"CtrlT", [](TurnFlowTest&) { PressCtrl(platform::Key('T')); }, -1, 0, 1},
    {"CtrlS", [](TurnFlowTest&) { PressCtrl(platform::Key('S')); }, 1, 0, 1, -1, true},
    {"CtrlR", [](TurnFlowTest&) { PressCtrl(platform::Key('R')); }, 1, 0, 1, -1, false,
        Flipped(&Snapshot::rotated)},
    {"CtrlN", [](TurnFlowTest&) { PressCtrl(platform::Key('N')); }, 0, 0, 0, 0},
    // The computer takes the side to move: on its own turn that changes nothing.
    {"CtrlW", [](TurnFlowTest&) { PressCtrl(platform::Key('W')); }, 1, 1, 2, -1, false,
        [](const Snapshot& before, const Snapshot& after, Moment moment) {
            EXPECT_EQ(before.computerSide != after.computerSide, moment != Moment::ComputersSearch);
        }},
    {"CtrlB", [](TurnFlowTest&) { PressCtrl(platform::Key('B')); }, 1, 1, 2},
};

TEST_P(PressTable, DoesWhatItDoesWhenNothingRunsAndTheGameGoesOn)
{
    const PressCase& c = std::get<0>(GetParam());
    const Moment moment = std::get<1>(GetParam());
    Touch("moregames.url", "[InternetShortcut]\nURL=https://example.org/more\n");
    ASSERT_TRUE(StartFor(moment));
    // Two full moves first, so that there is something to take back; the book's
    // moment is its reply to the first.
    if (moment != Moment::BookMoveShown) {
        Play("e2", "e4");
        Play("d2", "d4");
    }
    platform::ClearRecordedShellOpens();
    const Point corner = Corner();
    bool dialogSeen = false;
    std::vector<std::function<bool()>> steps;
    auto pressNow = [&] { c.press(*this); };
    bool pressed = false;
    if (moment == Moment::BookMoveShown) {
        // The book's reply to 1. e4 is shown while the press comes.
        steps.push_back([&] {
            if (!Game().Busy() || Game().Thinking())
                return false;
            EXPECT_TRUE(watch_.searches.empty()) << "the reply was searched";
            pressNow();
            pressed = true;
            return true;
        });
    } else {
        watch_.when = [&, moment] {
            return Game().Thinking() && Game().UserToMove() == (moment == Moment::IdleSearch);
        };
        watch_.action = [&] {
            pressNow();
            pressed = true;
        };
    }
    if (c.dialog) {
        steps.push_back([&, corner] {
            if (!pressed || !DialogOpen())
                return false;
            dialogSeen = true;
            if (c.newGame > 0)  // the Black choice
                offscreen::Click({corner.x + 280 + 159 + 8, corner.y + 140 + 74 + 8});
            else
                offscreen::PressKey(platform::Key::Escape);
            return true;
        });
    }
    WhenIdle(steps);
    const Snapshot before = Take();
    // 3. Nf3 (or 1. e4); the press comes during the reply, or during the idle search
    // after it.
    const int cursorAtPress = Game().Record().Cursor() + (moment == Moment::IdleSearch ? 2 : 1);
    if (moment == Moment::BookMoveShown)
        Drag(Sq("e2"), Sq("e4"));
    else
        Drag(Sq("g1"), Sq("f3"));
    ASSERT_TRUE(RunUntil([&] { return Settled() && Game().UserToMove() && pressed; }));
    EXPECT_TRUE(StepsDone());
    EXPECT_EQ(dialogSeen, c.dialog);
    ASSERT_NE(Frame(), nullptr) << "the program ended";
    const int expected = c.newGame >= 0     ? c.newGame
        : moment == Moment::ComputersSearch ? cursorAtPress + c.search
        : moment == Moment::IdleSearch      ? cursorAtPress + c.idle
                                            : cursorAtPress + c.book;
    EXPECT_EQ(Game().Record().Cursor(), expected);
    ExpectGameGoesOn();
    if (c.check)
        c.check(before, Take(), moment);
    // And the user can play on.
    const int cursor = Game().Record().Cursor();
    Move moves[MoveCapacity];
    const int n = MoveGenerator(Game().Position()).GenerateMoves(moves, false);
    int legal = 0;
    while (legal < n && !KeepsKingSafe(Game().Position(), moves[legal]))
        ++legal;
    ASSERT_LT(legal, n);
    Drag(moves[legal].start, moves[legal].dest);
    ASSERT_TRUE(RunUntil([&] { return Settled() && Game().UserToMove(); }));
    EXPECT_EQ(Game().Record().Cursor(), cursor + 2);
}

std::string MomentName(Moment m)
{
    switch (m) {
    case Moment::ComputersSearch:
        return "ComputersSearch";
    case Moment::IdleSearch:
        return "IdleSearch";
    default:
        return "BookMoveShown";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPress, PressTable,
    ::testing::Combine(::testing::ValuesIn(PressCases),
        ::testing::Values(Moment::ComputersSearch, Moment::IdleSearch, Moment::BookMoveShown)),
    [](const auto& param) {
        return std::string(std::get<0>(param.param).name) + "During" +
            MomentName(std::get<1>(param.param));
    });

}  // namespace

namespace {

// As Black after 1. ? h5 2. ?, the user plays 2... a5 and takes it back while the
// computer searches: both half-moves go, the computer plays its second move again
// and the user, to move, can drag.
TEST_F(TurnFlowTest, TakeBackWhileTheComputerThinksLeavesTheUserAbleToMove)
{
    ASSERT_TRUE(StartFor(Moment::ComputersSearch));
    Game().NewGame(Black);
    ASSERT_TRUE(RunUntil([&] { return Settled() && Game().UserToMove(); }));
    Play("h7", "h5");
    ASSERT_EQ(Game().Record().Cursor(), 3);
    watch_.when = [&] { return Game().Thinking() && !Game().UserToMove(); };
    watch_.action = [&] { ClickButton(*this, CommandUndoMoves); };
    Drag(Sq("a7"), Sq("a5"));
    ASSERT_TRUE(RunUntil([&] { return Settled() && Game().UserToMove() && !watch_.action; }));
    EXPECT_EQ(Game().Record().Cursor(), 3);
    EXPECT_EQ(Game().Position().sideToMove, Black);
    EXPECT_NE(Game().Position().squares[Sq("a7")], Empty);
    ExpectGameGoesOn();
    Play("a7", "a5");
    EXPECT_EQ(Game().Record().Cursor(), 5);
    ExpectGameGoesOn();
}

// Exit pressed while the computer searches opens the exit dialog once the search has
// unwound; confirmed, the program ends.
TEST_F(TurnFlowTest, ExitWhileTheComputerThinksOpensTheDialogAndAConfirmedExitEnds)
{
    ASSERT_TRUE(StartFor(Moment::ComputersSearch));
    const Point corner = Corner();
    bool searchUnwound = false;
    WhenIdle({[&] {
        if (!DialogOpen())
            return false;
        searchUnwound = !Game().Busy();
        offscreen::Click({corner.x + 280 + 57 + 8, corner.y + 140 + 74 + 8});  // OK_EXIT
        return true;
    }});
    watch_.when = [&] { return Game().Thinking() && !Game().UserToMove(); };
    watch_.action = [&] { ClickButton(*this, CommandExit); };
    Drag(Sq("e2"), Sq("e4"));
    ASSERT_TRUE(RunUntil([&] { return Frame() == nullptr; }, 10000));
    EXPECT_TRUE(StepsDone());
    EXPECT_TRUE(searchUnwound);
}

// Search limits pressed while the computer searches: the dialog opens once the search
// has unwound, and after OK the computer plays once, under the new limits.
TEST_F(TurnFlowTest, SearchLimitsWhileTheComputerThinksMakeItPlayOnceUnderTheNewLimits)
{
    ASSERT_TRUE(StartFor(Moment::ComputersSearch));
    Game().Prefs().primary = {20, 0, FixedPly};
    Game().NewGame();
    platform::ProcessPending();
    bool searchUnwound = false;
    WhenIdle({[&] {
                  auto* dialog = dynamic_cast<SkinnedDialog*>(platform::Window::ActiveWindow());
                  if (dialog == nullptr || !DialogOpen())
                      return false;
                  searchUnwound = !Game().Busy();
                  dialog->SetEditText("PLY", "3");
                  return true;
              },
        [&] {
            offscreen::Click(DialogButton("SOK"));
            return true;
        }});
    watch_.when = [&] { return Game().Thinking() && !Game().UserToMove(); };
    watch_.action = [&] { ClickButton(*this, CommandSearchLimits); };
    Drag(Sq("e2"), Sq("e4"));
    ASSERT_TRUE(RunUntil([&] { return Settled() && Game().UserToMove() && !watch_.action; }));
    EXPECT_TRUE(searchUnwound);
    EXPECT_EQ(Game().Prefs().primary, (TimeControl{3, 0, FixedPly}));
    EXPECT_EQ(Game().Record().Cursor(), 2);
    // The stopped search, then the one under the new limits.
    ASSERT_EQ(watch_.searches.size(), 2u);
    EXPECT_EQ(watch_.searches[1], (std::vector<int>{1, 2, 3}));
    ExpectGameGoesOn();
}

// A new game as Black clears the move list and the captured pieces before the
// computer's first move is shown.
TEST_F(TurnFlowTest, NewGameAsBlackClearsEveryViewAtOnce)
{
    ASSERT_TRUE(StartFor(Moment::BookMoveShown));
    const Rect list = Frame()->LogView()->ScreenRect();
    const Rect strip = Frame()->FiguresView()->ScreenRect();
    const auto emptyList = Pixels(list);
    const auto emptyStrip = Pixels(strip);
    // A game with moves and a capture on screen: 1. e4 d5 2. exd5.
    ASSERT_TRUE(Game().SetPosition("rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2"));
    Game().RefreshViews(nullptr);
    Play("a7", "a6");
    ASSERT_NE(Pixels(list), emptyList);
    ASSERT_NE(Pixels(strip), emptyStrip);
    const Point corner = Corner();
    bool checked = false;
    WhenIdle({[&] {
                  if (!DialogOpen())
                      return false;
                  offscreen::Click({corner.x + 280 + 159 + 8, corner.y + 140 + 74 + 8});
                  return true;
              },
        [&] {
            // The computer's first move is being shown.
            if (!Game().Busy() || Game().Record().Count() != 0)
                return false;
            EXPECT_EQ(Pixels(list), emptyList);
            EXPECT_EQ(Pixels(strip), emptyStrip);
            checked = true;
            return true;
        }});
    ClickButton(*this, CommandNewGameButton);
    ASSERT_TRUE(RunUntil([&] { return Settled() && Game().Record().Count() == 1; }));
    EXPECT_TRUE(checked);
}

// While the computer's move is shown the window answers: a panel uncovered then is
// painted again before the move is played.
TEST_F(TurnFlowTest, TheWindowKeepsPaintingWhileTheComputersMoveIsShown)
{
    ASSERT_TRUE(StartFor(Moment::BookMoveShown));
    const Rect list = Frame()->LogView()->ScreenRect();
    std::vector<platform::Color> before;
    platform::Window cover;
    cover.SetBackground(platform::Rgb(255, 0, 255));
    bool repainted = false;
    WhenIdle({[&] {
                  if (!Game().Busy())
                      return false;
                  before = Pixels(list);
                  cover.Create(nullptr, list, platform::style::Visible);
                  return true;
              },
        [&] {
            // Painted over the list first, then gone.
            if (offscreen::PixelAt({list.left + 2, list.top + 2}) != platform::Rgb(255, 0, 255))
                return false;
            cover.Destroy();
            return true;
        },
        [&] {
            repainted = Game().Record().Count() == 1 && Pixels(list) == before;
            return true;
        }});
    Drag(Sq("e2"), Sq("e4"));
    ASSERT_TRUE(RunUntil([&] { return Settled() && Game().Record().Count() == 2; }));
    EXPECT_TRUE(repainted);
}

}  // namespace
