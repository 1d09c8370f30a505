/*
 * Checks that preferences survive a round trip through the registry: stored values are loaded with
 * their limits applied, and destroying the Preferences object writes them back. Tests of what is
 * stored therefore put the object in a block and read the key after it closes. Besides the
 * switches, the tests cover two time controls and the playing level, with missing, out-of-range
 * and wrongly typed values. The registry lies in a scratch folder, so a test starts with nothing
 * stored.
 */
#include "game/preferences.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/platform/scratch_folder.h"

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    ScratchFolder folder{"prefs"};
    platform::RegistryKey key{(folder.Path() / "registry").string()};
};

}  // namespace

TEST_F(PreferencesTest, EmptyKeyLoadsTheDefaultsAndExitWritesThemAll)
{
    {
        Preferences prefs(key);
        EXPECT_EQ(prefs.CopyOut(), (Preferences::Switches{1, 1, 0, 1, 1, 1, 1, 1, 1}));
        EXPECT_EQ(prefs.primary, (TimeControl{2, 0, FixedPly}));
        EXPECT_EQ(prefs.secondary.type, NoSearchType);
    }
    struct {
        const char* name;
        std::int32_t value;
    } numbers[] = {
        {"Preferences/Beep After Move", 1},
        {"Preferences/Beep On Error", 1},
        {"Preferences/Can Resign", 0},
        {"Preferences/Use Book", 1},
        {"Preferences/Think When Idle", 1},
        {"Preferences/Randomize Moves", 1},
        {"Preferences/Show Comp. Move", 1},
        {"Preferences/MP3 Music", 1},
        {"Preferences/Resume Game", 1},
        {"Primary Time Control/ply", 2},
    };
    // A second key on the same file shows what was stored, and the default -99 makes a missing
    // value fail.
    platform::RegistryKey reread(key.File());
    for (const auto& n : numbers)
        EXPECT_EQ(reread.ReadNumber(n.name, -99), n.value) << n.name;
    EXPECT_EQ(reread.ReadString("Primary Time Control/Search Type", "?"), "Ply");
    EXPECT_EQ(reread.ReadString("Secondary Time Control/Search Type", "?"), "None");
}

TEST_F(PreferencesTest, EveryClampOfTheTimeControls)
{
    // A stored number is brought into range: plies to 1 to 10, seconds to 1 to 100. Minutes are
    // different: 0 becomes 10, not 1, while 501 becomes 500. Tournament moves of -1 likewise
    // become 10.
    struct Case {
        const char* type;
        const char* name;
        std::int32_t stored;
        std::int32_t value;  // -1: not read
        std::int32_t minutes;
    } cases[] = {
        {"Ply", "ply", 15, 10, -1},
        {"Ply", "ply", 0, 1, -1},
        {"Ply", "ply", -4, 1, -1},
        {"Ply", "ply", 7, 7, -1},
        {"Time", "Seconds", 101, 100, -1},
        {"Time", "Seconds", 0, 1, -1},
        {"Time", "Seconds", 30, 30, -1},
        {"Game", "Minutes", 0, -1, 10},
        {"Game", "Minutes", 501, -1, 500},
        {"Game", "Minutes", 5, -1, 5},
        {"Tournament", "Moves", -1, 10, 60},
        {"Tournament", "Moves", 900, 500, 60},
        {"Tournament", "Minutes", 0, 60, 10},
        {"Tournament", "Minutes", 1000, 60, 500},
    };
    for (const Case& c : cases) {
        key.WriteString("Primary Time Control/Search Type", c.type);
        key.WriteNumber(std::string("Primary Time Control/") + c.name, c.stored);
        TimeControl tc = Preferences::LoadTimeControl(key, PrimaryGroup, {2, 0, FixedPly});
        SCOPED_TRACE(std::string(c.type) + " " + c.name + " " + std::to_string(c.stored));
        if (c.value >= 0) {
            EXPECT_EQ(tc.value, c.value);
        }
        if (c.minutes >= 0) {
            EXPECT_EQ(tc.minutes, c.minutes);
        }
        // Left at 60 for the later cases, which depend on it: the Tournament cases on moves expect
        // 60 minutes from here, and those on minutes expect 60 moves.
        key.WriteNumber(std::string("Primary Time Control/") + c.name, 60);
    }
}

TEST_F(PreferencesTest, UnknownTypeNameLoadsAsTheDefaultType)
{
    // Type names must match exactly: a small first letter or a trailing blank is enough to miss.
    // The primary control then falls back to a fixed ply, so the stored ply of 4 still counts.
    key.WriteString("Primary Time Control/Search Type", "game");
    key.WriteString("Secondary Time Control/Search Type", "Tournament ");
    key.WriteNumber("Primary Time Control/ply", 4);
    Preferences prefs(key);
    EXPECT_EQ(prefs.primary, (TimeControl{4, 0, FixedPly}));
    EXPECT_EQ(prefs.secondary.type, NoSearchType);
}

TEST_F(PreferencesTest, MalformedValuesFallBackOrCountAsOn)
{
    key.WriteNumber("Preferences/Use Book", 7);
    key.WriteString("Preferences/Can Resign", "a long text, not a number");
    std::uint8_t three[3] = {1, 2, 3};
    key.WriteBytes("Primary Time Control/Search Type", three);
    key.WriteNumber("Preferences/Beep On Error", 2);
    key.WriteNumber("Preferences/Beep After Move", 2);
    {
        Preferences prefs(key);
        EXPECT_TRUE(prefs.useBook);
        EXPECT_FALSE(prefs.canResign);
        EXPECT_EQ(prefs.primary.type, FixedPly);
        // A switch stored as another number than 1 is on, and the sound button turns
        // it off (not to -1, which would count as on again).
        prefs.ToggleSoundEffects();
        EXPECT_FALSE(prefs.beepOnError);
        EXPECT_FALSE(prefs.beepAfterMove);
    }
    // Stored again as 1 and 0.
    EXPECT_EQ(key.ReadNumber("Preferences/Use Book", -1), 1);
    EXPECT_EQ(key.ReadNumber("Preferences/Beep On Error", -1), 0);
}

TEST_F(PreferencesTest, ChangesOfARunAreWrittenAtExit)
{
    {
        Preferences prefs(key);
        Preferences::Switches a = prefs.CopyOut();
        a[3] = 0;  // the dialog's CHECK_BOX_3: Use Book
        prefs.CopyIn(a);
        // The two sounds now differ, 1 and 0; the toggle turns each round by itself, to 0 and 1,
        // and does not set them alike.
        prefs.beepOnError = 0;
        prefs.ToggleSoundEffects();
        EXPECT_EQ(prefs.beepAfterMove, 0);
        EXPECT_EQ(prefs.beepOnError, 1);
        // The fields are value, minutes and type: 40 moves in 120 minutes.
        prefs.primary = {40, 120, Tournament};
        prefs.secondary = {0, 30, GameInFixedTime};
    }
    Preferences again(key);
    EXPECT_EQ(again.useBook, 0);
    EXPECT_EQ(again.beepAfterMove, 0);
    EXPECT_EQ(again.beepOnError, 1);
    EXPECT_EQ(again.primary, (TimeControl{40, 120, Tournament}));
    EXPECT_EQ(again.secondary.minutes, 30);
    EXPECT_EQ(again.secondary.type, GameInFixedTime);
}

// The level is a number 0 to 7; anything else, or none, is "Original".
TEST_F(PreferencesTest, AMissingOrMalformedLevelIsOriginal)
{
    struct Case {
        const char* name;
        // A function, because the cases store values of different kinds, and one stores nothing.
        std::function<void(platform::RegistryKey&)> store;
        int level;
    } cases[] = {
        {"missing", [](platform::RegistryKey&) { }, OriginalLevel},
        {"Club", [](platform::RegistryKey& k) { k.WriteNumber(LevelValue, 3); }, 3},
        {"Beginner", [](platform::RegistryKey& k) { k.WriteNumber(LevelValue, 0); }, 0},
        {"too high", [](platform::RegistryKey& k) { k.WriteNumber(LevelValue, 8); }, OriginalLevel},
        {"negative", [](platform::RegistryKey& k) { k.WriteNumber(LevelValue, -1); }, OriginalLevel},
        {"a text", [](platform::RegistryKey& k) { k.WriteString(LevelValue, "Club"); }, OriginalLevel},
        {"eight bytes",
            [](platform::RegistryKey& k) {
                // The first four bytes would read as 3 in little-endian order, but the size is
                // wrong for a number, so the level is not taken from them.
                std::uint8_t eight[8] = {3, 0, 0, 0, 0, 0, 0, 0};
                k.WriteBytes(LevelValue, eight);
            },
            OriginalLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that no level stored by an earlier case is found.
        ScratchFolder own{"prefs_level"};
        platform::RegistryKey k{(own.Path() / "registry").string()};
        c.store(k);
        {
            // The block makes the destructor write the level before it is read back; a malformed
            // one is thus replaced by Original.
            Preferences prefs(k);
            EXPECT_EQ(prefs.level, c.level);
        }
        // Stored back as the number it was read as.
        EXPECT_EQ(k.ReadNumber(LevelValue, -99), c.level);
    }
}
