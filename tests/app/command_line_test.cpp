// The program's command-line forms, run as a player runs them: the real program
// with a settings folder of the test's own.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/program.h"
#include "platform/registry/registry_key.h"
#include "rules/pgn.h"
#include "skin/program_key.h"
#include "tests/platform/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// The file's bytes as they are. A file that can't be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets a fixture, and so a scratch folder, of its own: slots stored by one test are not
// seen by another. Runs within one test share the registry, which lets an import be followed by an
// export.
class CommandLineTest : public ::testing::Test {
protected:
    struct Run {
        // Stays -1 unless the command ended normally.
        int status = -1;
        std::string out;
        std::string err;
    };

    // pallomar with arguments (quoted by the caller where they need it).
    Run Pallomar(const std::string& arguments)
    {
        // Every run overwrites these two files, so their text is copied into the Run before
        // returning.
        const fs::path out = folder_.Path() / "out.txt", err = folder_.Path() / "err.txt";
        const std::string command = "XDG_CONFIG_HOME='" + Config().string() + "' XDG_DATA_HOME='" +
            (folder_.Path() / "data").string() + "' '" + PALLOMAR_PROGRAM + "' " + arguments +
            " >'" + out.string() + "' 2>'" + err.string() + "'";
        Run run;
        const int status = std::system(command.c_str());
        // system() returns a wait status, not the exit code; WEXITSTATUS has a meaning only when
        // WIFEXITED holds.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadFile(out);
        run.err = ReadFile(err);
        return run;
    }
    fs::path Config() const { return folder_.Path() / "config"; }
    fs::path Registry() const { return Config() / "Quillfen/Pallomar/registry"; }
    // Returns the path already in single quotes, ready to be joined into Pallomar's arguments. The
    // temporary stream closes at the end of its statement, so the file is complete before the
    // program reads it.
    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path path = folder_.Path() / name;
        std::ofstream(path, std::ios::binary) << text;
        return "'" + path.string() + "'";
    }

    ScratchFolder folder_{"command_line"};
};

// Holds what a reader must step over or normalise: a comment, a variation, a $1 mark, castling
// written with zeros and with letters, and a second game that must not be imported.
const char* const Ruy = "[Event \"Club\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n\n"
                        "1. e4 {the king's pawn} e5 (1... c5 2. Nf3 d6) 2. Nf3 $1 Nc6 3. Bb5 a6\n"
                        "4. Ba4 Nf6 5. 0-0 Be7 6. Re1 b5 7. Bb3 O-O 1/2-1/2\n\n"
                        "[Event \"Second\"]\n\n1. d4 d5 *\n";

}  // namespace

// A file's first game goes into a slot and comes out of it again as PGN: the same
// moves, the slot's own tags.
TEST_F(CommandLineTest, ImportThenExportGivesTheGamesMoves)
{
    const Run stored = Pallomar("--import-pgn " + Write("ruy.pgn", Ruy) + " 3");
    EXPECT_EQ(stored.status, 0) << stored.err;
    EXPECT_EQ(stored.err, "");
    const Run shown = Pallomar("--export-pgn 3");
    EXPECT_EQ(shown.status, 0) << shown.err;
    PgnGame exported, original;
    ASSERT_TRUE(ReadPgn(shown.out, exported)) << shown.out;
    ASSERT_TRUE(ReadPgn(Ruy, original));
    // Both texts go through the same reader, so only the moves are compared, not the spelling or
    // the tags.
    EXPECT_EQ(exported.moves, original.moves);
    EXPECT_EQ(exported.Tag("Black"), "Velmar 1.2a");
    // White's castling went in as 0-0 and comes out as O-O; the result went in as 1/2-1/2 and
    // comes out as *.
    EXPECT_NE(shown.out.find("5. O-O Be7 6. Re1 b5 7. Bb3 O-O *"), std::string::npos) << shown.out;
    // The slot dialog's field shows the players.
    platform::RegistryKey key(Registry().string());
    // Slots count from 1 on the command line but from 0 in the registry, so slot 3 is "game2".
    const std::vector<std::uint8_t> slot = key.ReadBytes("game2");
    // Ten characters: "Ann", " - ", "Bob" and the line end.
    EXPECT_EQ(std::string(slot.begin(), slot.end()).substr(0, 10), "Ann - Bob\n");
}

TEST_F(CommandLineTest, ABadMoveIsNamedAndTheSlotStaysAsItWas)
{
    ASSERT_EQ(Pallomar("--import-pgn " + Write("ruy.pgn", Ruy) + " 1").status, 0);
    // Taken after a good import, so the comparisons below would show any change to the stored
    // game.
    const std::string before = ReadFile(Registry());
    // The moves before 3... Ke6 are legal, so the import fails partway through the game. The king
    // on e8 can't reach e6 in one move.
    const Run bad = Pallomar(
        "--import-pgn " + Write("bad.pgn", "1. e4 e5 2. Nf3 Nc6 3. Bb5 Ke6 4. Bxc6 *\n") + " 1");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("line 1: move 3... Ke6 is not legal"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("slot 1 is unchanged"), std::string::npos) << bad.err;
    EXPECT_EQ(ReadFile(Registry()), before);

    const Run missing = Pallomar("--import-pgn '" + (folder_.Path() / "none.pgn").string() + "' 1");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.pgn cannot be read"), std::string::npos) << missing.err;
    EXPECT_EQ(ReadFile(Registry()), before);
}

TEST_F(CommandLineTest, WrongFormsAndEmptySlotsAreTold)
{
    struct Case {
        const char* arguments;
        int status;
        const char* err;
    };
    // Status 1 is for a well-formed request that can't be carried out, 2 for a wrong form. Slots 0
    // and 7 lie just outside the range 1 to 6.
    const Case cases[] = {
        {"--export-pgn 2", 1, "pallomar: slot 2 holds no game\n"},
        {"--export-pgn 0", 2, "pallomar: '0' is no slot; the slots are 1 to 6 (try --help)\n"},
        {"--export-pgn 7", 2, "pallomar: '7' is no slot; the slots are 1 to 6 (try --help)\n"},
        {"--export-pgn", 2,
            "pallomar: --export-pgn takes a slot number from 1 to 6 (try --help)\n"},
        {"--export-pgn 1 2", 2,
            "pallomar: --export-pgn takes a slot number from 1 to 6 (try --help)\n"},
        {"--import-pgn 1", 2,
            "pallomar: --import-pgn takes a file and a slot number from 1 to 6 (try --help)\n"},
        {"--import-pgn x.pgn one", 2,
            "pallomar: 'one' is no slot; the slots are 1 to 6 (try --help)\n"},
    };
    for (const Case& c : cases) {
        const Run run = Pallomar(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        // The whole text is compared, so an extra line on the error stream fails too.
        EXPECT_EQ(run.err, c.err) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
    // None of the refused runs, nor the export of an empty slot, may leave a registry file behind.
    EXPECT_FALSE(fs::exists(Registry()));
    const Run help = Pallomar("--help");
    EXPECT_NE(help.out.find("--import-pgn FILE N"), std::string::npos);
}

// The registry's display factor: a factor as PALLOMAR_SCALE writes it, else none.
TEST_F(CommandLineTest, TheDisplayScaleSettingIsAFactorOrNone)
{
    struct Case {
        const char* text;  // null: no value
        int percent;
    };
    // The percentage is the factor times 100: "1.35" gives 135. Zero means no preference, as for a
    // missing value, a word, or "0.5", which is below 1.
    const Case cases[] = {
        {nullptr, 0}, {"1.35", 135}, {"2", 200}, {"1", 100}, {"big", 0}, {"0.5", 0}, {"", 0}};
    for (const Case& c : cases) {
        platform::RegistryKey key((folder_.Path() / "scale_registry").string());
        // The null case writes nothing, so the key is asked for a value it doesn't have.
        if (c.text != nullptr) {
            ASSERT_TRUE(key.WriteString(DisplayScaleValue, c.text));
        }
        EXPECT_EQ(PreferredScalePercent(key), c.percent) << (c.text ? c.text : "none");
        std::filesystem::remove(folder_.Path() / "scale_registry");
    }
}
