// The playing level chosen by mouse in the running program: the Level button's
// dialog, the registry, the face, the computer's next move, the saved game's tag and
// the engine log.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/level.h"
#include "game/saved_games.h"
#include "platform/gfx/image_io.h"
#include "tests/app/program_fixture.h"
#include "ui/level_dialog.h"
#include "ui/turn_sign.h"

namespace {

namespace offscreen = platform::offscreen;

class LevelDialogTest : public ProgramTest {
protected:
    // The program with no book, so that the computer's first reply is searched.
    void StartPlain()
    {
        ASSERT_TRUE(Start());
        Game().Prefs().useBook = false;
        Game().Prefs().thinkWhenIdle = false;
        Game().Prefs().showCompMove = false;
        Game().NewGame();
        platform::ProcessPending();
    }
    bool Settled() const { return !Game().Busy() && Game().PendingCommand() == CommandNone; }
    std::string Log() const
    {
        std::ifstream in(run_.Path() / EngineLogFile);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The screen as a PNG in PALLOMAR_SHOTS, when it is set.
    static void Shot(const std::string& name)
    {
        if (const char* folder = std::getenv("PALLOMAR_SHOTS"))
            platform::SaveScreenshot((std::filesystem::path(folder) / name).string());
    }
    static LevelDialog* OpenDialog()
    {
        return dynamic_cast<LevelDialog*>(platform::Window::ActiveWindow());
    }
    static void ClickIn(LevelDialog& dialog, int id)
    {
        const ImageButton* button = dialog.FindButton({}, id);
        ASSERT_NE(button, nullptr) << id;
        const platform::Rect r = button->ScreenRect();
        offscreen::Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    // Opens the dialog with the Level button, checks level and ends it with
    // button (OK 2008, Cancel 2009); which level was checked when it opened.
    int Choose(int level, int button)
    {
        int opened = -1;
        WhenIdle({[&] {
            LevelDialog* dialog = OpenDialog();
            if (dialog == nullptr)
                return false;
            opened = dialog->CheckedButtonId() - FirstLevelRadioId;
            ClickIn(*dialog, FirstLevelRadioId + level);
            platform::ProcessPending();
            Shot("level_dialog.png");
            ClickIn(*dialog, button);
            return true;
        }});
        offscreen::Click(ButtonPoint(CommandLevel));
        EXPECT_TRUE(RunUntil([&] { return StepsDone() && Settled() && OpenDialog() == nullptr; }));
        return opened;
    }
};

constexpr int OkButton = 2008;
constexpr int CancelButton = 2009;
constexpr int Club = 3;

}  // namespace

TEST_F(LevelDialogTest, ClubChosenByMouseIsStoredShownAndPlaysTheStrongSearch)
{
    StartPlain();
    ASSERT_EQ(Frame()->Sign()->LevelText(), "Original");
    EXPECT_EQ(Choose(Club, OkButton), OriginalLevel);
    EXPECT_EQ(Game().SettingsKey().ReadNumber(LevelValue, -1), Club);
    EXPECT_EQ(Game().Level(), Club);
    EXPECT_EQ(Frame()->Sign()->LevelText(), "Club");
    EXPECT_NE(Log().find("=== Level: Club"), std::string::npos);
    Shot("level_club.png");

    // The computer's reply comes from the strong search: it searches nodes, and the
    // original engine counts none.
    EXPECT_EQ(Game().Levels().Strong().NodesSearched(), 0);
    Drag(52, 36);
    ASSERT_TRUE(RunUntil([&] { return Settled() && Game().Record().Count() == 2; }));
    EXPECT_GT(Game().Levels().Strong().NodesSearched(), 0);
    EXPECT_EQ(Game().LastResult().nodes, Game().Levels().Strong().NodesSearched());
    EXPECT_TRUE(Game().UserToMove());
    // Its line in the log has the strong search's figures: only a book move says book.
    EXPECT_EQ(Log().find("(book)"), std::string::npos) << Log();

    // The saved game names the level in the computer's tag.
    ASSERT_TRUE(Game().SaveGameToSlot(2, "club"));
    EXPECT_NE(ReadSlot(Game().SettingsKey(), 2).find("[Black \"Velmar 1.2a (Club)\"]"),
        std::string::npos);

    // The dialog opens on the level in force.
    EXPECT_EQ(Choose(OriginalLevel, CancelButton), Club);
}

// A level of one plain search logs that search's figures, as the original engine's
// moves are logged: its depth and the line it expects.
TEST_F(LevelDialogTest, ALevelsMoveLogsItsSearchsDepthAndLine)
{
    StartPlain();
    constexpr int Expert = 6;
    EXPECT_EQ(Choose(Expert, OkButton), OriginalLevel);
    Drag(52, 36);
    ASSERT_TRUE(RunUntil([&] { return Settled() && Game().Record().Count() == 2; }));
    const SearchResult& result = Game().LastResult();
    EXPECT_GE(result.completedDepth, 1);
    EXPECT_EQ(result.moves[0], Game().Record().Entry(1).move);
    EXPECT_EQ(result.value, Game().Levels().LastInfo().score);
}

TEST_F(LevelDialogTest, CancelChangesNothing)
{
    StartPlain();
    const std::string log = Log();
    EXPECT_EQ(Choose(0, CancelButton), OriginalLevel);
    EXPECT_EQ(Game().Level(), OriginalLevel);
    EXPECT_EQ(Game().SettingsKey().ReadNumber(LevelValue, -1), -1);
    EXPECT_EQ(Frame()->Sign()->LevelText(), "Original");
    EXPECT_EQ(Log(), log);
}

// At "Original" the game is as it was: the original engine searches, the saved
// game's tag is the engine's name alone and the log has no level line.
TEST_F(LevelDialogTest, OriginalPlaysAsBefore)
{
    StartPlain();
    Drag(52, 36);
    ASSERT_TRUE(RunUntil([&] { return Settled() && Game().Record().Count() == 2; }));
    EXPECT_GT(Game().LastResult().nodes, 0);
    EXPECT_EQ(Game().Levels().Strong().NodesSearched(), 0);
    ASSERT_TRUE(Game().SaveGameToSlot(1, "plain"));
    EXPECT_NE(ReadSlot(Game().SettingsKey(), 1).find("[Black \"Velmar 1.2a\"]\n"),
        std::string::npos);
    EXPECT_EQ(Log().find("Level"), std::string::npos);
}

// The button while the computer searches: the search stops, the dialog opens once
// it has unwound, and the computer then moves once, at the level chosen.
TEST_F(LevelDialogTest, ChosenWhileTheComputerThinksIsHeldUntilTheSearchUnwinds)
{
    StartPlain();
    Game().Prefs().primary = {6, 0, FixedPly};
    bool openedWhileBusy = true;
    bool pressed = false;
    // The click at the end of the computer's first iteration.
    struct Press : SearchObserver {
        std::function<void()> action;
        void OnIteration(const SearchEngine&, const SearchResult&) override
        {
            if (action)
                std::exchange(action, nullptr)();
        }
    } press;
    press.action = [&] {
        offscreen::Click(ButtonPoint(CommandLevel));
        pressed = Game().Thinking() && !Game().UserToMove();
    };
    Game().Engine().SetObserver(&press);
    WhenIdle({[&] {
            LevelDialog* dialog = OpenDialog();
            if (dialog == nullptr)
                return false;
            openedWhileBusy = Game().Busy();
            ClickIn(*dialog, FirstLevelRadioId + Club);
            ClickIn(*dialog, OkButton);
            return true;
        }});
    Drag(52, 36);
    ASSERT_TRUE(RunUntil([&] { return StepsDone() && Settled() && Game().UserToMove(); }));
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(openedWhileBusy);
    EXPECT_EQ(Game().Level(), Club);
    EXPECT_EQ(Game().Record().Count(), 2);
    EXPECT_GT(Game().Levels().Strong().NodesSearched(), 0);
    Game().Engine().SetObserver(nullptr);
}
