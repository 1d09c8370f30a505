// The document's dialogs on the offscreen desktop, driven with clicks and keys at
// their controls: the preferences, the save and load slot lists and the Game Moves
// list, over the main face. The registry lives in a scratch folder.

#include "ui/game_dialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/evaluation.h"
#include "game/game_commands.h"
#include "game/game_document.h"
#include "game/resume.h"
#include "game/saved_games.h"
#include "platform/backend/desktop.h"
#include "platform/backend/offscreen.h"
#include "platform/clock/clock.h"
#include "platform/controls/dialog.h"
#include "platform/controls/edit_field.h"
#include "platform/controls/list_box.h"
#include "platform/window/desktop_services.h"
#include "skin/image_button.h"
#include "skin/layout_script.h"
#include "skin/skin_image.h"
#include "tests/platform/scratch_folder.h"

namespace {

namespace offscreen = platform::offscreen;
using platform::Point;
using platform::Rect;
using platform::Window;

// The check boxes and buttons of PREFERENCES and the slot lists, by id.
constexpr int ShowCompMoveBox = 2007;
constexpr int CanResignBox = 2003;
constexpr int UseBookBox = 2004;
constexpr int ThinkWhenIdleBox = 2005;
constexpr int RandomizeMovesBox = 2006;
constexpr int ResumeBox = 2010;
constexpr int PrefOk = 2008;
constexpr int PrefCancel = 2009;
// The load list is cancelled through this id too, so it closes either slot dialog.
constexpr int SaveCancel = 2000;
constexpr int SavedPicture = 100;  // the dialogs' image views

// Collects the texts the document would show instead of showing them. A test can compare the whole
// vector, so one message too many fails as surely as a missing one.
struct FrameStandIn : FramePort {
    std::vector<std::string> messages;
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
};

// The main window as the skin draws it: the BUTTONS face centred on the desktop.
class MainFace : public Window {
public:
    // Fails when the layout or its face picture cannot be loaded. The platform must be running
    // first, because both the centring and the window take their measure from the desktop
    // rectangle.
    bool Open()
    {
        const std::optional<MainLayout> layout = ReadMainLayout("buttons");
        if (!layout || !face_.LoadJpegResource(layout->face))
            return false;
        const Rect desktop = platform::DesktopRect();
        // Half of the spare width and height goes before the face: an 800 pixel wide face on a
        // desktop 1000 wide starts 100 pixels from its left edge. The corner is set before Create
        // so that the first erase already has it.
        corner_ = Point{desktop.left + (desktop.Width() - face_.Width()) / 2,
            desktop.top + (desktop.Height() - face_.Height()) / 2};
        return Create(nullptr, platform::DesktopRect(), platform::style::Visible);
    }
    Point Corner() const { return corner_; }

protected:
    // Black first, then the face over it at corner_, since the window covers the whole desktop and
    // the face may cover just a part. Returning true reports the background as erased.
    bool OnEraseBackground(platform::Surface& surface) override
    {
        surface.Fill(ClientRect(), platform::Rgb(0, 0, 0));
        face_.DrawPart(surface, Rect::FromSize(corner_, face_.GetSize()),
            Rect::FromSize(Point{}, face_.GetSize()), platform::RasterOp::Copy);
        return true;
    }

private:
    SkinImage face_;
    Point corner_;
};

// The real document and engine (2 plies, no book, no idle search, no random offset)
// with a stand-in for the frame's message; the dialogs run modally and the steps of
// a script run whenever their loop is idle.
class GameDialogsTest : public ::testing::Test {
protected:
    // The order matters: the platform and its clock come first, then the face, whose corner places
    // the dialogs, then the registry values, and last the document that is built on them.
    void SetUp() override
    {
        ASSERT_TRUE(platform::StartPlatform(platform::BackendKind::Offscreen));
        platform::UseVirtualClock();
        ASSERT_TRUE(face.Open());
        // Written before the document is constructed on this key, so that it starts with these
        // switches off and the engine's replies do not depend on chance, a book or idle thinking.
        key.WriteNumber("Preferences/Randomize Moves", 0);
        key.WriteNumber("Preferences/Think When Idle", 0);
        key.WriteNumber("Preferences/Use Book", 0);
        key.WriteNumber("Preferences/Show Comp. Move", 0);
        key.WriteNumber("Preferences/Beep After Move", 0);
        chess = std::make_unique<GameDocument>(key);
        chess->Log().Open((folder.Path() / "ZEPCHESS.LOG").string());
        chess->SetFrame(&frame);
        dialogs = std::make_unique<FaceDialogs>(DialogPlace{nullptr, face.Corner()});
        chess->SetDialogs(dialogs.get());
        chess->StartClock();
        chess->NewGame();
        Settle();
    }
    void TearDown() override
    {
        // The handler captures the fixture, so it is removed before anything it could reach is
        // taken down.
        offscreen::SetIdleHandler(nullptr);
        // The document writes its preferences as it is destroyed, so it has to go while the
        // registry key and the platform still exist.
        chess.reset();
        face.Destroy();
        platform::StopPlatform();
        platform::UseRealClock();
    }

    // Handling one message can post another, so this repeats until a pass finds nothing to
    // process.
    static void Settle()
    {
        while (platform::ProcessPending() > 0) { }
    }
    // Replaces the script and installs a handler that runs one step per idle call. Between two
    // steps the dialog's loop can therefore handle what the first one caused. The handler answers
    // true after a step and false once the script is empty.
    void Script(std::vector<std::function<void()>> list)
    {
        steps.assign(list.begin(), list.end());
        offscreen::SetIdleHandler([this] {
            if (steps.empty())
                return false;
            // The step leaves the queue before it runs. If it enters another message loop, the
            // handler called from there goes on with the next step instead of repeating this one.
            auto step = std::move(steps.front());
            steps.pop_front();
            step();
            return true;
        });
    }
    bool ScriptDone() const { return steps.empty(); }
    // Runs a command of the document, its dialog driven by the script.
    void Run(int command, std::vector<std::function<void()>> list)
    {
        Script(std::move(list));
        // The command returns once its modal dialog has closed, so a step still queued afterwards
        // means that the dialog ended earlier than the script expected.
        EXPECT_TRUE(chess->HandleCommand(command, 0));
        EXPECT_TRUE(steps.empty()) << "the dialog ended before its script";
        offscreen::SetIdleHandler(nullptr);
        Settle();
    }

    // The open dialog and its controls.
    static Window* OpenDialog()
    {
        // The active window is returned even when it is not a dialog. The check is an EXPECT
        // because the fatal ASSERT macros can be used only in functions returning void.
        Window* active = Window::ActiveWindow();
        EXPECT_NE(dynamic_cast<platform::Dialog*>(active), nullptr);
        return active;
    }
    // A missing control is recorded as a failure together with its id, and the null is passed on
    // for the caller to handle.
    static Window* Control(int id)
    {
        Window* dialog = OpenDialog();
        Window* control = dialog != nullptr ? dialog->ChildWithId(id) : nullptr;
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // The centre in desktop coordinates, which is what the offscreen mouse takes: a control 100 by
    // 20 is hit at its own (50, 10). A null window gives the zero point, so a script can go on
    // after the failure Control has already recorded.
    static Point Middle(const Window* w)
    {
        if (w == nullptr)
            return {};
        const Rect r = w->ClientRect();
        return w->ClientToDesktop(Point{r.Width() / 2, r.Height() / 2});
    }
    static void ClickOn(int id) { offscreen::Click(Middle(Control(id))); }
    static std::string FieldText(int id)
    {
        auto* field = dynamic_cast<platform::EditField*>(Control(id));
        // The substitute text keeps a missing field distinct from one that is there but empty.
        return field != nullptr ? field->EditText() : "(no field)";
    }
    // The field of a slot clicked, its text replaced by typing, then Enter.
    static void TypeIntoSlot(int slot, const char* title)
    {
        // Slots count from zero and their fields have consecutive ids, so slot 3 is
        // FirstSlotFieldId + 3.
        auto* field = dynamic_cast<platform::EditField*>(Control(FirstSlotFieldId + slot));
        ASSERT_NE(field, nullptr);
        // The click comes before the typing because the keys go to the field that has the focus.
        // Enter is left to the caller, who presses it in a later step and can read the clock just
        // before.
        offscreen::Click(Middle(field));
        field->SetEditText("");
        offscreen::TypeText(title);
    }
    static void SavePng(const std::string& name)
    {
        const std::string dir = std::string(PALLOMAR_BINARY_DIR) + "/dialog_renders";
        std::filesystem::create_directories(dir);
        // The check covers the writing of the file; the picture itself is not compared with
        // anything.
        EXPECT_TRUE(platform::SaveScreenshot(dir + "/" + name));
    }

    // Plays one move for the user and lets the computer answer. With the engine replying normally
    // each call adds two entries to the record, so three calls from a new game leave six.
    void UserPlays(const char* text)
    {
        // The text is read against the current position, so it must name a move that can be played
        // there. A null result stops the helper before anything is dropped on the board.
        Move move = ParseSavedMove(chess->Position(), text);
        ASSERT_FALSE(move.IsNull()) << text;
        ASSERT_TRUE(chess->DropPiece(move.start, move.dest)) << text;
        Settle();
    }
    const GameRecord& Record() const { return chess->Record(); }
    std::vector<std::string> RecordTexts() const
    {
        std::vector<std::string> texts;
        // Runs to Count and not to Cursor, so moves that were taken back but are still in the
        // record are included.
        for (int i = 0; i < Record().Count(); ++i)
            texts.push_back(Record().Entry(i).text);
        return texts;
    }

    // Members are built in this order and destroyed in reverse. The key needs the folder's path,
    // and the document uses the key, the frame and the dialogs, so it is declared after all of
    // them.
    ScratchFolder folder{"game-dialogs"};
    platform::RegistryKey key{(folder.Path() / "registry").string()};
    FrameStandIn frame;
    MainFace face;
    std::unique_ptr<FaceDialogs> dialogs;
    std::unique_ptr<GameDocument> chess;
    std::deque<std::function<void()>> steps;
};

}  // namespace

TEST_F(GameDialogsTest, ConfirmedPreferencesLastTheRunAndReachTheRegistryAtExit)
{
    // These two are set in memory after the registry was read, so the dialog opens with both on
    // and the book off. One click on each box then covers both directions of change.
    chess->Prefs().canResign = 1;
    chess->Prefs().randomizeMoves = 1;
    const Preferences::Switches before = chess->Prefs().CopyOut();
    // The boxes open with the switches' states: a click turns each one over.
    Run(CommandPreferences,
        {[] { ClickOn(UseBookBox); }, [] { ClickOn(CanResignBox); },
            [] { ClickOn(RandomizeMovesBox); }, [] { SavePng("PREFERENCES.png"); },
            [] { ClickOn(PrefOk); }});
    Preferences::Switches expected = before;
    expected[3] = 1;  // useBook was off
    // Entries 2 and 5 are the two switches that were on; the other entries must come back exactly
    // as they were copied before.
    expected[2] = 0;
    expected[5] = 0;
    EXPECT_EQ(chess->Prefs().CopyOut(), expected);
    // Asks the engine's side and not the preferences, so this shows that confirming the dialog
    // also passed the switch on.
    EXPECT_FALSE(RandomizeMoves());
    // Destroying the document is the exit that writes the registry, so the values are read after
    // it. The default of -1 tells a value that was never written from a stored 0.
    chess.reset();
    EXPECT_EQ(key.ReadNumber("Preferences/Use Book", -1), 1);
    EXPECT_EQ(key.ReadNumber("Preferences/Can Resign", -1), 0);
    EXPECT_EQ(key.ReadNumber("Preferences/Randomize Moves", -1), 0);
    EXPECT_EQ(key.ReadNumber("Preferences/Think When Idle", -1), 0);
    EXPECT_EQ(key.ReadNumber("Preferences/Show Comp. Move", -1), 0);
}

// The resume box opens with the switch, and a confirmed click turns resuming over for
// this run and, through the registry, for the next.
TEST_F(GameDialogsTest, TheResumeBoxTurnsResumingOffAndOnAgain)
{
    ASSERT_TRUE(chess->ResumeEnabled());
    // Resuming starts enabled, so the first round has to turn it off and the second finds it off
    // and turns it on.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "turned on" : "turned off");
        int shown = -1;
        Run(CommandPreferences, {[&] {
                                     auto* box = dynamic_cast<ImageButton*>(Control(ResumeBox));
                                     // The state is taken before the click, so it is the opposite
                                     // of the round's target: 1 when turning off, 0 when turning
                                     // on. It stays -1 if the box is not found.
                                     shown = box != nullptr ? box->State() : -1;
                                     ClickOn(ResumeBox);
                                 },
                                    [on] { SavePng(on ? "PREFERENCES_resume_on.png" : "PREFERENCES_resume_off.png"); },
                                    [] { ClickOn(PrefOk); }});
        EXPECT_EQ(shown, on ? 0 : 1);
        EXPECT_EQ(chess->ResumeEnabled(), on);
        // The next run reads it back.
        chess.reset();
        EXPECT_EQ(key.ReadNumber(ResumeValue, -1), on ? 1 : 0);
        // A new document on the same key plays the part of the next run. It also serves the next
        // round of the loop, which is why the dialogs are attached to it again.
        chess = std::make_unique<GameDocument>(key);
        chess->SetDialogs(dialogs.get());
        EXPECT_EQ(chess->ResumeEnabled(), on);
    }
}

TEST_F(GameDialogsTest, UseBookUncheckedAndConfirmedIsWrittenAsZero)
{
    chess->Prefs().useBook = 1;
    Run(CommandPreferences, {[] { ClickOn(UseBookBox); }, [] { ClickOn(PrefOk); }});
    EXPECT_EQ(chess->Prefs().useBook, 0);
    chess.reset();
    EXPECT_EQ(key.ReadNumber("Preferences/Use Book", -1), 0);
}

TEST_F(GameDialogsTest, CancelledPreferencesChangeNothing)
{
    const std::vector<std::function<void()>> ends[] = {
        {[] { ClickOn(PrefCancel); }},
        {[] { offscreen::PressKey(platform::Key::Escape); }},
    };
    const Preferences::Switches before = chess->Prefs().CopyOut();
    for (const auto& end : ends) {
        std::vector<std::function<void()>> script;
        // Each of these boxes is turned over before the dialog is left, so a click that reached
        // the preferences directly would show up in the comparison.
        for (int box :
            {ShowCompMoveBox, CanResignBox, UseBookBox, ThinkWhenIdleBox, RandomizeMovesBox})
            script.push_back([box] { ClickOn(box); });
        script.insert(script.end(), end.begin(), end.end());
        Run(CommandPreferences, script);
        EXPECT_EQ(chess->Prefs().CopyOut(), before);
    }
    chess.reset();
    EXPECT_EQ(key.ReadNumber("Preferences/Use Book", -1), 0);
    // SetUp does not write this value, so the 0 was put there by the document at exit; a missing
    // value would read as -1.
    EXPECT_EQ(key.ReadNumber("Preferences/Can Resign", -1), 0);
}

TEST_F(GameDialogsTest, SavedThroughTheSaveFormAndLoadedThroughTheLoadForm)
{
    for (const char* m : {"e4", "Nf3", "Bc4"})
        UserPlays(m);
    ASSERT_EQ(Record().Count(), 6);
    const std::vector<std::string> texts = RecordTexts();
    // Kept with the move texts so that the loaded game can be compared by position as well as by
    // record.
    const std::uint32_t hash = chess->Position().hash;

    // Save into slot 3 with a title of several words: the picture's wait runs on the
    // wall clock and the dialog stays open until SAVE_CANCEL.
    std::int64_t beforeSave = 0, afterSave = 0;
    bool pictureHidden = false;
    Run(CommandSaveGame,
        {[] { TypeIntoSlot(3, "three quiet moves"); },
            [&] {
                // The clock is read before Enter because that key starts the save and the
                // picture's wait. The next step runs when the loop is idle again, with the wait
                // over.
                beforeSave = platform::WallClockSeconds();
                offscreen::PressKey(platform::Key::Enter);
            },
            [&] {
                afterSave = platform::WallClockSeconds();
                pictureHidden = !Control(SavedPicture)->IsShownFlag();
                SavePng("SAVE.png");
                ClickOn(SaveCancel);
            }});
    EXPECT_EQ(SlotTitle(key, 3), "three quiet moves");
    // The clock counts whole seconds, so a wait of little more than one can read as two: from 10.9
    // to 12.0 the readings are 10 and 12.
    EXPECT_GE(afterSave - beforeSave, 1);
    EXPECT_LE(afterSave - beforeSave, 2);
    EXPECT_TRUE(pictureHidden);
    EXPECT_TRUE(frame.messages.empty());

    // Empties the record, so that the moves found after loading can only have come from the slot.
    chess->NewGame();
    ASSERT_EQ(Record().Count(), 0);
    // Cancel, then Escape: no slot named, nothing changes.
    Run(CommandLoadGame, {[] { ClickOn(SaveCancel); }});
    Run(CommandLoadGame, {[] { offscreen::PressKey(platform::Key::Escape); }});
    EXPECT_EQ(Record().Count(), 0);

    // The title shows whole in its field; a double click takes the slot.
    std::string shown;
    Run(CommandLoadGame,
        {[&] {
             shown = FieldText(FirstSlotFieldId + 3);
             SavePng("LOAD.png");
         },
            [] {
                const Point p = Middle(Control(FirstSlotFieldId + 3));
                // Both clicks are made in one step and at one point, with no idle turn between
                // them, so they count as a double click.
                offscreen::Click(p);
                offscreen::Click(p);
            }});
    EXPECT_EQ(shown, "three quiet moves");
    EXPECT_EQ(chess->Position().hash, hash);
    EXPECT_EQ(RecordTexts(), texts);
    EXPECT_TRUE(chess->UserToMove());
    // The engine's move history is kept apart from the record, and the two must agree after a load
    // for moves to be taken back.
    EXPECT_EQ(GameHistory().Top(), Record().Cursor());
    EXPECT_TRUE(chess->TakeBack());
    EXPECT_TRUE(chess->TakeBack());
    // Each TakeBack undoes one half move: six loaded entries less two leave the cursor at 4, and
    // the history has to follow.
    EXPECT_EQ(Record().Cursor(), 4);
    EXPECT_EQ(GameHistory().Top(), 4);
    EXPECT_TRUE(chess->Position().SelfCheck());
}

TEST_F(GameDialogsTest, FailedWriteShowsTheErrorAndNotTheSavedPicture)
{
    // A registry folder cannot be created beneath a plain file, so what the document tries to save
    // under this path fails.
    std::ofstream(folder.Path() / "plain-file") << "x";
    platform::RegistryKey broken((folder.Path() / "plain-file" / "registry").string());
    chess.reset();
    chess = std::make_unique<GameDocument>(broken);
    // The new document knows nothing of the old one's frame and dialogs. Without the frame the
    // error text would not reach the messages checked below.
    chess->SetFrame(&frame);
    chess->SetDialogs(dialogs.get());
    // A key that cannot be read gives the defaults: no idle search on the user's time.
    chess->Prefs().thinkWhenIdle = 0;
    UserPlays("e4");
    std::int64_t before = 0, after = 0;
    bool pictureHidden = false;
    Run(CommandSaveGame,
        {[] { TypeIntoSlot(0, "lost"); },
            [&] {
                before = platform::WallClockSeconds();
                offscreen::PressKey(platform::Key::Enter);
            },
            [&] {
                after = platform::WallClockSeconds();
                pictureHidden = !Control(SavedPicture)->IsShownFlag();
                ClickOn(SaveCancel);
            }});
    EXPECT_EQ(frame.messages, std::vector<std::string>{"Error saving file!"});
    EXPECT_TRUE(pictureHidden);
    EXPECT_EQ(after, before);  // no wait behind a picture that never showed
    EXPECT_EQ(SlotTitle(broken, 0), "");
    chess.reset();  // before the key it writes at exit
}

TEST_F(GameDialogsTest, MovesDialogListsEveryFullMoveTakenBackOnesToo)
{
    struct Case {
        std::vector<const char*> userMoves;
        int takeBacks;
    };
    const Case cases[] = {{{}, 0}, {{"e4", "d4"}, 0}, {{"e4", "d4"}, 1}};
    for (const Case& c : cases) {
        chess->NewGame();
        for (const char* m : c.userMoves)
            UserPlays(m);
        // One UndoMoves takes back the user's move and the reply: the cursor goes from 4 to 2
        // while the record keeps its four entries.
        for (int i = 0; i < c.takeBacks; ++i)
            chess->UndoMoves();
        std::vector<std::string> expected;
        for (int i = 0; i < Record().Count(); i += 2) {
            // Entries 0 and 1 make move 1, entries 2 and 3 move 2. A left part of up to eight
            // characters gets two tabs to keep the second column in place: "1. e4" has five and
            // gets two, a nine-character one gets a single tab.
            std::string left = std::to_string(i / 2 + 1) + ". " + Record().Entry(i).text;
            expected.push_back(left + (left.size() <= 8 ? "\t\t" : "\t") +
                (i + 1 < Record().Count() ? Record().Entry(i + 1).text : ""));
        }
        std::vector<std::string> listed;
        std::string caption;
        Run(CommandShowMoves,
            {[&] {
                 caption = OpenDialog()->Text();
                 auto* list = dynamic_cast<platform::ListBox*>(Control(105));
                 // A fatal check inside the lambda leaves just this step; the script and the test
                 // go on.
                 ASSERT_NE(list, nullptr);
                 for (int i = 0; i < list->Count(); ++i)
                     listed.push_back(list->GetString(i));
                 if (c.userMoves.size() == 2 && c.takeBacks == 0)
                     SavePng("MOVES.png");
             },
                [] { ClickOn(platform::CommandOk); }});
        EXPECT_EQ(caption, "Game Moves");
        EXPECT_EQ(listed, expected);
    }
    EXPECT_EQ(Record().Count(), 4);
    EXPECT_EQ(Record().Cursor(), 2);
}

TEST_F(GameDialogsTest, LoadGameWhileTheComputerThinksOpensTheListOnceTheSearchHasUnwound)
{
    // Passes the depth of each finished iteration to a function the test can set, which gives the
    // test a way to act in the middle of a search.
    struct Watch : SearchObserver {
        std::function<void(int depth)> onIteration;
        void OnIteration(const SearchEngine& engine, const SearchResult&) override
        {
            onIteration(engine.iterationDepth);
        }
    } watch;
    // The saved form: the title, an empty line, then the numbered moves. Written straight into the
    // value of slot 2, it needs no save dialog.
    const std::string game = "kept\n\n1. d4 d5 2. c4";
    key.WriteBytes("game2", {reinterpret_cast<const std::uint8_t*>(game.data()), game.size()});
    // A fixed depth of 20 plies keeps the search busy well past depth 3, where the command is
    // posted.
    chess->Prefs().primary = {20, 0, FixedPly};
    chess->NewGame();
    bool posted = false;
    int thinkingAtOpen = -1;
    int searches = 0;
    watch.onIteration = [&](int depth) {
        // Depth 1 comes once at the start of a search, so adding the comparison counts the
        // searches begun.
        searches += depth == 1;
        if (depth == 3 && !posted) {
            posted = true;
            // Posted and not called, because this runs inside the search; the flag keeps a later
            // report of depth 3 from posting it twice.
            chess->PostCommand(CommandLoadGame);  // the LOAD_GAME button mid-search
        }
    };
    chess->Engine().SetObserver(&watch);
    // Script is used without Run because the command comes from inside the search and is not
    // handed to HandleCommand here.
    Script({[&] {
                thinkingAtOpen = chess->Thinking() ? 1 : 0;
                ClickOn(FirstSlotFieldId + 2);
            },
        [] { offscreen::PressKey(platform::Key::Enter); }});
    UserPlays("e4");
    // The observer is a local of this test, so the engine must let go of it before the test ends.
    chess->Engine().SetObserver(nullptr);
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(thinkingAtOpen, 0);  // the list opened with no search under it
    EXPECT_EQ(searches, 1);        // the stopped Go played nothing and did not search again
    // The loaded game has replaced the record: the e4 that started the search is gone and no
    // computer move follows c4.
    EXPECT_EQ(RecordTexts(), (std::vector<std::string>{"d4", "d5", "c4"}));
    EXPECT_TRUE(chess->UserToMove());
    EXPECT_FALSE(chess->Thinking());
    EXPECT_EQ(GameHistory().Top(), 3);
}
