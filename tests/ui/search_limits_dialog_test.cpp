// The search-limit dialogs on the offscreen desktop, driven by clicks on their buttons.

#include "ui/search_limits_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend/desktop.h"
#include "platform/backend/offscreen.h"
#include "tests/skin/dialog_fixture.h"

namespace {

using skin_testing::SkinUiTest;

// One call's pair of controls. The defaulted comparison covers both, so a test checks the primary
// and the secondary together.
struct Applied {
    TimeControl primary;
    TimeControl secondary;
    friend bool operator==(const Applied&, const Applied&) = default;
};

// Keeps each call in order, so a test can tell a cancelled dialog, which leaves the vector empty,
// from one confirmed exactly once.
class RecordingTarget : public SearchLimitsTarget {
public:
    std::vector<Applied> applied;
    void ApplySearchLimits(const TimeControl& primary, const TimeControl& secondary) override
    {
        applied.push_back({primary, secondary});
    }
};

// What an open dialog shows.
struct Shown {
    // Holds copies, because a step looks at the dialog while it is open and the test compares
    // after it has closed.
    std::string script;
    int checked = 0;
    std::string ply;
    std::string minutes;
    std::vector<std::string> images;
    bool hasMinutes = false;
};

class SearchLimitsTest : public SkinUiTest {
protected:
    // The dialog on top: the secondary while it is open, else the primary.
    static SkinnedDialog& Top()
    {
        // Looked up afresh on each use, since opening or closing the secondary changes which
        // dialog is active.
        auto* dialog = dynamic_cast<SkinnedDialog*>(platform::Window::ActiveWindow());
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    static Shown Look()
    {
        const SkinnedDialog& d = Top();
        Shown s;
        s.script = d.ScriptName();
        s.checked = d.CheckedButtonId();
        d.GetEditText("PLY", s.ply);
        // The result tells a layout without a MINUTES field from one whose field is empty.
        s.hasMinutes = d.GetEditText("MINUTES", s.minutes);
        for (const auto& image : d.Images())
            s.images.push_back(image->PictureName());
        return s;
    }
    static void Press(std::string_view name) { ClickButton(Top(), name); }
    static void Type(std::string_view field, std::string_view text)
    {
        Top().SetEditText(field, text);
    }
    static void Render(const std::string& name)
    {
        std::filesystem::create_directories(PALLOMAR_BINARY_DIR "/engine_ui_renders");
        EXPECT_TRUE(platform::SaveScreenshot(
            std::string(PALLOMAR_BINARY_DIR "/engine_ui_renders/") + name + ".png"));
    }

    // Returns when the dialog closes, so the script must be set beforehand. The tests see 1 for a
    // confirmed dialog, 2 for SCANCEL and -1 when the layout script is not found.
    int Run(const TimeControl& primary, const TimeControl& secondary)
    {
        return RunSearchLimits(&opener_, origin_, primary, secondary, target_);
    }

    RecordingTarget target_;
};

TEST_F(SearchLimitsTest, OpensOnTheLayoutOfTheControlInForce)
{
    struct Case {
        TimeControl control;
        const char* script;
        int checked;
        const char* ply;
        const char* image;
    };
    // The one field called PLY serves three layouts. It shows the first number for plies and
    // seconds per move but the second for a game in fixed time, so {0, 5} opens with "5".
    const Case cases[] = {
        {{6, 0, FixedPly}, "SEARCH1", 2000, "6", "ply"},
        {{15, 0, FixedTimePerMove}, "SEARCH2", 2001, "15", "secpermov"},
        {{0, 5, GameInFixedTime}, "SEARCH3", 2002, "5", "minpergame"},
        // A primary of no dialog's type opens as the first.
        {{3, 3, NoSearchType}, "SEARCH1", 2000, "", "ply"},
    };
    for (const Case& c : cases) {
        Shown shown;
        Script({[&] {
            shown = Look();
            Press("SCANCEL");
        }});
        EXPECT_EQ(Run(c.control, {}), 2);
        EXPECT_EQ(shown.script, c.script);
        EXPECT_EQ(shown.checked, c.checked);
        EXPECT_EQ(shown.ply, c.ply);
        EXPECT_FALSE(shown.hasMinutes);
        EXPECT_EQ(shown.images, std::vector<std::string>{c.image});
    }
    // A tournament: both fields and its two pictures.
    Shown shown;
    Script({[&] {
        shown = Look();
        Render("search_limits_tournament");
        Press("SCANCEL");
    }});
    // A tournament uses both numbers, 40 moves in PLY and 10 in MINUTES, where the other layouts
    // have a single field.
    EXPECT_EQ(Run({40, 10, Tournament}, {}), 2);
    EXPECT_EQ(shown.script, "SEARCH4");
    EXPECT_EQ(shown.checked, 2003);
    EXPECT_EQ(shown.ply, "40");
    EXPECT_EQ(shown.minutes, "10");
    EXPECT_EQ(shown.images, (std::vector<std::string>{"moves", "minutes"}));
    EXPECT_TRUE(target_.applied.empty());
    EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(SearchLimitsTest, ARadioButtonShowsItsLayoutWithTheStoredTexts)
{
    Shown after;
    Script({[] { Type("PLY", "15"); }, [] { Press("RADIO_BUTT_3"); },
        [&] {
            after = Look();
            Press("SOK");
        }});
    EXPECT_EQ(Run({6, 0, FixedPly}, {}), 1);
    // SEARCH3 with the stored 6, not the 15 typed before the switch.
    EXPECT_EQ(after.checked, 2002);
    EXPECT_EQ(after.ply, "6");
    EXPECT_EQ(after.images, std::vector<std::string>{"minpergame"});
    ASSERT_EQ(target_.applied.size(), 1u);
    // The 6 moves to the second number because a game in fixed time keeps its minutes there.
    // Outside a tournament the secondary is a copy of the primary's numbers with no search type.
    EXPECT_EQ(target_.applied[0], (Applied{{0, 6, GameInFixedTime}, {0, 6, NoSearchType}}));
}

TEST_F(SearchLimitsTest, ConfirmedTextsAreClamped)
{
    struct Case {
        TimeControl open;
        const char* ply;
        TimeControl stored;
    };
    // Plies are held between 2 and 20 and seconds between 1 and 100, so "25" becomes 20 and "1000"
    // becomes 100. Text that is no number gives 10 minutes, although a smaller number such as 6 is
    // accepted.
    const Case cases[] = {
        {{6, 0, FixedPly}, "", {2, 0, FixedPly}},
        {{6, 0, FixedPly}, "0", {2, 0, FixedPly}},
        {{6, 0, FixedPly}, "25", {20, 0, FixedPly}},
        {{5, 0, FixedTimePerMove}, "0", {1, 0, FixedTimePerMove}},
        {{5, 0, FixedTimePerMove}, "1000", {100, 0, FixedTimePerMove}},
        {{0, 5, GameInFixedTime}, "soon", {0, 10, GameInFixedTime}},
        // Twenty characters or more are not taken: the stored text stays.
        {{6, 0, FixedPly}, "12345678901234567890", {6, 0, FixedPly}},
    };
    for (const Case& c : cases) {
        // The target is shared by all the cases, so it is emptied to make the count of one hold
        // for each.
        target_.applied.clear();
        Script({[&] { Type("PLY", c.ply); }, [] { Press("SOK"); }});
        EXPECT_EQ(Run(c.open, {}), 1) << c.ply;
        ASSERT_EQ(target_.applied.size(), 1u) << c.ply;
        // The expected secondary repeats the clamped numbers, not those the dialog was opened
        // with.
        TimeControl none = c.stored;
        none.type = NoSearchType;
        EXPECT_EQ(target_.applied[0], (Applied{c.stored, none})) << "'" << c.ply << "'";
    }
}

TEST_F(SearchLimitsTest, CancelAndEscapeChangeNothing)
{
    Script({[] { Type("PLY", "9"); }, [] { Press("SCANCEL"); }});
    EXPECT_EQ(Run({6, 0, FixedPly}, {}), 2);
    Script(
        {[] { Type("PLY", "9"); }, [] { platform::offscreen::PressKey(platform::Key::Escape); }});
    // Any result but 1 will do for Escape; what matters is that it does not count as a
    // confirmation.
    EXPECT_NE(Run({6, 0, FixedPly}, {}), 1);
    EXPECT_TRUE(target_.applied.empty());
}

TEST_F(SearchLimitsTest, TheSecondaryDialogEditsTheSecondaryControl)
{
    Shown primary, opened, switched;
    // Each press that opens, switches or closes a dialog ends its step, so the next step finds the
    // new layout on top. The last one presses SOK on the primary again.
    Script({[&] {
                primary = Look();
                Press("SECONDARY");
            },
        [&] {
            opened = Look();
            Press("RADIO_BUTT_3");
        },
        [&] {
            switched = Look();
            Render("search_limits_secondary");
            Type("PLY", "20");
            Type("MINUTES", "30");
            Press("SECONDARY_OK");
        },
        [] { Press("SOK"); }});
    EXPECT_EQ(Run({40, 120, Tournament}, {0, 15, GameInFixedTime}), 1);
    EXPECT_EQ(primary.script, "SEARCH4");
    EXPECT_EQ(opened.script, "SECONDARY2");
    EXPECT_EQ(opened.checked, 2001);
    EXPECT_EQ(opened.ply, "15");
    EXPECT_EQ(opened.images, std::vector<std::string>{"minpergame"});
    EXPECT_EQ(switched.checked, 2002);
    // The secondary's third button is its tournament layout, which puts the stored 15 into PLY and
    // adds MINUTES.
    EXPECT_EQ(switched.ply, "15");  // the stored text, refilled
    EXPECT_TRUE(switched.hasMinutes);
    ASSERT_EQ(target_.applied.size(), 1u);
    // The typed 20 and 30 reach the secondary alone; the primary keeps its 40 and 120.
    EXPECT_EQ(target_.applied[0], (Applied{{40, 120, Tournament}, {20, 30, Tournament}}));
}

TEST_F(SearchLimitsTest, ACancelledSecondaryOrAnotherPrimaryTypeKeepsNoSecondaryChange)
{
    // The secondary's cancel leaves the stored secondary.
    Script({[] { Press("SECONDARY"); }, [] { Type("PLY", "44"); },
        [] { Press("SECONDARY_CANCEL"); }, [] { Press("SOK"); }});
    // The 44 typed before the cancel is lost, and confirming the primary hands over the secondary
    // it was opened with.
    EXPECT_EQ(Run({40, 120, Tournament}, {0, 15, GameInFixedTime}), 1);
    ASSERT_EQ(target_.applied.size(), 1u);
    EXPECT_EQ(target_.applied[0], (Applied{{40, 120, Tournament}, {0, 15, GameInFixedTime}}));
    // A confirmed secondary under a primary that stops being a tournament is dropped.
    target_.applied.clear();
    Script({[] { Press("SECONDARY"); }, [] { Press("RADIO_BUTT_3"); },
        [] { Press("SECONDARY_OK"); }, [] { Press("RADIO_BUTT_1"); }, [] { Press("SOK"); }});
    EXPECT_EQ(Run({40, 120, Tournament}, {0, 15, GameInFixedTime}), 1);
    ASSERT_EQ(target_.applied.size(), 1u);
    // Switching to fixed plies refills PLY with the stored 40, which confirming clamps to 20. The
    // secondary then follows the primary's numbers and loses its type.
    EXPECT_EQ(target_.applied[0], (Applied{{20, 0, FixedPly}, {20, 0, NoSearchType}}));
}

TEST_F(SearchLimitsTest, MissingScriptsCancelWithAMessage)
{
    // A module without resources stands in for a skin with no layout scripts. No dialog opens, so
    // this test needs no steps to close one.
    const auto empty = skin_testing::Module({});
    EXPECT_EQ(RunSearchLimits(&opener_, origin_, {6, 0, FixedPly}, {}, target_, empty.get()), -1);
    ASSERT_EQ(messages_.Messages().size(), 1u);
    EXPECT_EQ(messages_.Messages()[0], "Cant find resourse SEARCH1,type TXT");
    EXPECT_TRUE(target_.applied.empty());
}

}  // namespace
