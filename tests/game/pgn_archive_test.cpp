/*
 * Exercises the trip of a game record into PGN text and back, against real files in a scratch
 * folder. The Play helper fills a record from algebraic words, and the tests hand it to the
 * archive or slot functions and read the result back, as raw text, through ReadPgn or through the
 * slot's own replay. The archive calls take no path, so the fixture steers them by pointing
 * XDG_DATA_HOME at its folder before each test body runs. One test also runs the external
 * pgn-extract tool on the finished archive, when it is installed.
 */
#include "game/pgn_archive.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "game/game_document.h"
#include "engine/level.h"
#include "game/saved_games.h"
#include "platform/backend/desktop.h"
#include "platform/clock/clock.h"
#include "rules/notation.h"
#include "tests/platform/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// The record of moves in algebraic text, written as the document writes it.
void Play(GameRecord& record, const std::string& moves)
{
    // Moves already in the record are replayed first, so the new words are parsed in the position
    // the record has reached.
    Board board;
    for (int i = 0; i < record.Count(); ++i)
        MakeMove(board, ReversibleMove(board, record.Entry(i).move));
    std::istringstream words(moves);
    for (std::string word; words >> word;) {
        Move move = ParseLegalMove(board, word.c_str());
        // A fatal assertion leaves Play but not the calling test, which goes on with the moves
        // appended so far.
        ASSERT_FALSE(move.IsNull()) << word;
        // The text and the reversible move both describe the move from the board before it is
        // made, so MakeMove has to come last.
        char san[32] = {};
        SanImage(board, move, san);
        ReversibleMove rm(board, move);
        record.Append(rm, san);
        MakeMove(board, rm);
    }
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Slot(platform::RegistryKey& key, int slot) { return ReadSlot(key, slot); }

// Seven half-moves, with White mating on the last. The first five stop at Bc4, where nothing is
// decided yet.
const char* const ScholarsMate = "e4 e5 Qh5 Nc6 Bc4 Nf6 Qxf7";

// The archive in a scratch data folder of its own.
class ArchiveTest : public ::testing::Test {
protected:
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. An
    // unset variable is remembered apart from an empty one, so that the destructor can restore
    // either state.
    ArchiveTest()
    {
        const char* data = std::getenv("XDG_DATA_HOME");
        saved_ = data != nullptr ? data : "";
        hadData_ = data != nullptr;
        setenv("XDG_DATA_HOME", (folder_.Path() / "data").c_str(), 1);
    }
    ~ArchiveTest() override
    {
        if (hadData_)
            setenv("XDG_DATA_HOME", saved_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    // Has to match the path the archive code derives from the data home set in the constructor.
    fs::path Archive() const { return folder_.Path() / "data/pallomar/games.pgn"; }

    // Declared before key_, whose initializer already needs the folder's path; key_ is also
    // destroyed first.
    ScratchFolder folder_{"pgn_archive"};
    platform::RegistryKey key_{(folder_.Path() / "registry").string()};

private:
    std::string saved_;
    bool hadData_ = false;
};

// Debian's PGN tool reads the file: its messages other than those for any file it
// reads, and the number of games it writes out again.
struct PgnExtract {
    std::vector<std::string> complaints;
    // Stays at -1 when the tool fails to run, which differs from a run that wrote no games.
    int games = -1;
};

// Gives the first match in the listed folders, or an empty string, which the caller takes as a
// reason to skip.
std::string PgnExtractTool()
{
    for (const char* dir : {"/usr/bin", "/usr/games", "/usr/local/bin"})
        if (fs::exists(std::string(dir) + "/pgn-extract"))
            return std::string(dir) + "/pgn-extract";
    return {};
}

PgnExtract RunPgnExtract(const std::string& tool, const fs::path& file, const fs::path& scratch)
{
    const fs::path log = scratch / "pgn_extract.log";
    // Quotes keep a path with spaces in one argument. Errors are redirected after standard output,
    // so both land in the log.
    const std::string command = "'" + tool + "' -s '" + file.string() + "' -o '" +
        (scratch / "out.pgn").string() + "' >'" + log.string() + "' 2>&1";
    PgnExtract result;
    if (std::system(command.c_str()) != 0) {
        result.complaints.push_back("exit status of " + command);
        return result;
    }
    std::istringstream lines(ReadFile(log));
    // The line naming the file and the closing count appear on a good run too; whatever else is
    // printed counts as a complaint.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line != "Processing " + file.string() &&
            line.find("matched out of") == std::string::npos)
            result.complaints.push_back(line);
    // The games it wrote out again.
    result.games = 0;
    std::istringstream out(ReadFile(scratch / "out.pgn"));
    // A match at position 0 means the line begins with the tag, and each such line adds one. The
    // space after Event keeps longer tag names such as EventDate out of the count.
    for (std::string line; std::getline(out, line);)
        result.games += line.rfind("[Event ", 0) == 0;
    return result;
}

}  // namespace

TEST(PgnArchivePath, TheDataHomeElseTheHomesLocalShare)
{
    struct Case {
        const char* dataHome;
        const char* home;
        const char* path;
    };
    // A relative data home is passed over in favour of the home folder, so "relative" with "/h"
    // gives a path under "/h/.local/share".
    const Case cases[] = {
        {"/d", "/h", "/d/pallomar/games.pgn"},
        {"", "/h", "/h/.local/share/pallomar/games.pgn"},
        {"relative", "/h", "/h/.local/share/pallomar/games.pgn"},
        {"", "", ""},
        {"relative", "also", ""},
    };
    for (const Case& c : cases) {
        platform::FolderEnvironment environment;
        environment.dataHome = c.dataHome;
        environment.home = c.home;
        EXPECT_EQ(PgnArchivePath(environment), c.path) << c.dataHome << " " << c.home;
    }
}

TEST(RecordToPgn, TagsAsASavedGameWithTheResultTheMovesOrTheGameGive)
{
    GameRecord record;
    Play(record, ScholarsMate);
    std::tm date{};
    // Years in std::tm count from 1900 and months from 0, so 124 and 4 come out as 2024.05.
    date.tm_year = 124;
    date.tm_mon = 4;
    date.tm_mday = 1;
    // The second argument is how many half-moves to take, the third the side the engine played. No
    // ending is passed, so the result has to come from the final position.
    PgnGame mate = RecordToPgn(record, record.Count(), Black, date);
    EXPECT_EQ(mate.Tag("Date"), "2024.05.01");
    EXPECT_EQ(mate.Tag("White"), "?");
    EXPECT_EQ(mate.Tag("Black"), EngineNameAndVersion);
    EXPECT_EQ(mate.result, GameOutcome::WhiteWins);
    EXPECT_EQ(mate.comment, "checkmate");
    EXPECT_EQ(mate.moves.size(), 7u);
    // Two half-moves fewer: no mate yet, unless the game says how it ended.
    PgnGame cut = RecordToPgn(record, 5, White, date);
    EXPECT_EQ(cut.Tag("White"), EngineNameAndVersion);
    EXPECT_EQ(cut.result, GameOutcome::Unfinished);
    EXPECT_EQ(cut.comment, "");
    // The same five half-moves as above, but the ending passed in now supplies both the result and
    // the comment.
    PgnGame flag =
        RecordToPgn(record, 5, White, date, {GameOutcome::BlackWins, GameEnd::TimeForfeit});
    EXPECT_EQ(flag.result, GameOutcome::BlackWins);
    EXPECT_EQ(flag.comment, "time forfeit");
}

// Saved games and finished games go to the file one after another, and Debian's PGN
// tool reads them all without an error or a warning.
TEST_F(ArchiveTest, SavedAndFinishedGamesAppendAndPgnExtractReadsThemCleanly)
{
    GameRecord record;
    Play(record, "e4 d5 exd5 Qxd5 Nc3 Qa5 d4 c6 Nf3 Bf5 Bc4 e6 O-O Nf6");
    ASSERT_TRUE(ArchiveSavedGame(record, Black, EngineTag(OriginalLevel)));
    GameRecord mate;
    Play(mate, ScholarsMate);
    // The empty ending leaves the result to the moves; the mate on the board gives the 1-0 looked
    // for below.
    ASSERT_TRUE(ArchiveFinishedGame(mate, Black, {}, EngineTag(3)));
    // A flag fall after a taken-back move: the game up to the cursor.
    GameRecord flag;
    Play(flag, "d4 d5 c4 e6 Nc3");
    // Five half-moves were played and the cursor now stands after four, so Nc3 must be missing
    // from the archived text.
    ASSERT_TRUE(flag.StepBack());
    ASSERT_TRUE(ArchiveFinishedGame(
        flag, White, {GameOutcome::WhiteWins, GameEnd::TimeForfeit}, EngineTag(OriginalLevel)));

    const std::string text = ReadFile(Archive());
    PgnGame first;
    // Fills a single game from a text of three. The 14 half-moves show that it is the first one
    // appended, and that later appends left it whole.
    ASSERT_TRUE(ReadPgn(text, first));
    EXPECT_EQ(first.moves.size(), 14u);
    EXPECT_EQ(first.result, GameOutcome::Unfinished);
    EXPECT_NE(
        text.find("1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# {checkmate} 1-0"), std::string::npos)
        << text;
    EXPECT_NE(text.find("1. d4 d5 2. c4 e6 {time forfeit} 1-0"), std::string::npos) << text;
    // The computer's side is named with the level it played at, as in the slot.
    EXPECT_NE(text.find("[Black \"Velmar 1.2a (Club)\"]"), std::string::npos) << text;
    // OriginalLevel gives the bare engine name, while level 3 above adds its own name in brackets.
    EXPECT_NE(text.find("[White \"Velmar 1.2a\"]"), std::string::npos) << text;

    // Looked up last, so the checks above still count on a machine without the tool.
    const std::string tool = PgnExtractTool();
    if (tool.empty())
        GTEST_SKIP() << "pgn-extract is not installed (apt-get install pgn-extract)";
    const PgnExtract read = RunPgnExtract(tool, Archive(), folder_.Path());
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(read.complaints.empty()) << read.complaints.front();
    EXPECT_EQ(read.games, 3);
}

TEST_F(ArchiveTest, AnArchiveThatCannotBeWrittenOnlyFailsTheAppend)
{
    // The data folder is a file: no folder can be made under it.
    std::ofstream(folder_.Path() / "data") << "a file";
    GameRecord record;
    Play(record, "e4");
    EXPECT_FALSE(ArchiveSavedGame(record, Black, EngineTag(OriginalLevel)));
    // The file in the way must survive: a failed append may not replace or truncate it.
    EXPECT_EQ(ReadFile(folder_.Path() / "data"), "a file");
}

// The save of the document writes the slot and adds the game to the archive.
TEST_F(ArchiveTest, TheDocumentsSaveAddsTheGameToTheArchive)
{
    ASSERT_TRUE(platform::StartPlatform(platform::BackendKind::Offscreen));
    {
        // The inner block destroys the document before the platform is stopped.
        GameDocument chess(key_);
        Play(chess.Record(), "e4 c5 Nf3");
        // No archive function is called here, so the game found in the archive below must come
        // from this save.
        ASSERT_TRUE(chess.SaveGameToSlot(2, "Sicilian"));
        EXPECT_NE(Slot(key_, 2).find("1. e4 c5 2. Nf3"), std::string::npos);
    }
    platform::StopPlatform();
    platform::UseRealClock();
    PgnGame game;
    ASSERT_TRUE(ReadPgn(ReadFile(Archive()), game));
    EXPECT_EQ(game.moves.size(), 3u);
    EXPECT_EQ(game.Tag("Black"), EngineNameAndVersion);
}

// Slots are numbered from 0 in calls and from 1 in messages: index 1 is reported as slot 2, and
// index 6 is already past the last one.
TEST_F(ArchiveTest, ASlotAsPgnWithItsTagsAndTheMovesItsLoadReplays)
{
    GameRecord record;
    Play(record, ScholarsMate);
    ASSERT_TRUE(WriteGameToSlot(key_, 0, "mate", record, Black));
    std::string pgn, problem;
    ASSERT_TRUE(SlotToPgn(key_, 0, pgn, problem));
    EXPECT_EQ(problem, "");
    PgnGame game;
    ASSERT_TRUE(ReadPgn(pgn, game));
    EXPECT_EQ(game.Tag("Black"), EngineNameAndVersion);
    EXPECT_EQ(game.moves.size(), 7u);
    EXPECT_EQ(game.result, GameOutcome::WhiteWins);
    EXPECT_NE(pgn.find("4. Qxf7# {checkmate} 1-0"), std::string::npos) << pgn;

    // A damaged slot: what its load keeps, and the bad move told.
    const std::string bad = "b\n\n1. e4 e5 2. Nf3 {comment} Nc6";
    // Written straight to the registry value behind slot index 1, since WriteGameToSlot would not
    // produce such text.
    key_.WriteBytes("game1", {reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size()});
    // Success and a problem text can come together: the replay stops at the braces, and the three
    // half-moves before them are still converted.
    ASSERT_TRUE(SlotToPgn(key_, 1, pgn, problem));
    EXPECT_EQ(
        problem, "slot 2: Illegal or invalid move: comment}; the moves before it are written");
    ASSERT_TRUE(ReadPgn(pgn, game));
    EXPECT_EQ(game.moves.size(), 3u);

    EXPECT_FALSE(SlotToPgn(key_, 3, pgn, problem));
    EXPECT_EQ(problem, "slot 4 holds no game");
    EXPECT_FALSE(SlotToPgn(key_, 6, pgn, problem));
    EXPECT_EQ(problem, "there is no slot 7 (the slots are 1 to 6)");
}

// A PGN text goes into a slot only whole: the load gives back its moves; anything
// it cannot take leaves the slot as it was and names the fault.
TEST_F(ArchiveTest, APgnGameGoesIntoASlotWholeOrNotAtAll)
{
    struct Case {
        std::string text;
        bool stored;
        std::string problem;  // the start of it
    };
    // Each round brings the knights home again, so every move stays legal and 500 rounds of four
    // make 2000 half-moves.
    std::string shuffle;
    for (int i = 0; i < 500; ++i)
        shuffle += "Nf3 Nf6 Ng1 Ng8 ";
    const Case cases[] = {
        {"[Event \"Club\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n\n1. e4 {the king's pawn} e5 "
         "(1... c5 2. Nf3) 2. Nf3 $1 Nc6 3. Bb5 a6 4. 0-0 Nf6 5. O-O-O?? 1-0\n",
            false, "line 5: move 5. O-O-O"},
        {"[White \"Ann\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. 0-0 Nf6 5. Re1 Be7 *\n", true, ""},
        {"1. e4 e5 2. Nf3 Nc6 3. Bb5 Ke6 *\n", false, "line 1: move 3... Ke6 is not legal"},
        {"1. e4 e5 2. Nf3 Nc6 3. Bb5 Zz9 *\n", false, "line 1: move 3... Zz9 "},
        {"[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\n1. e4 *\n", false,
            "the game starts from a position of its own"},
        {"", false, "line 1: no game in the text"},
        {"1. " + shuffle + "*\n", false, "the game is too long for a slot (2000 half-moves"},
    };
    // The slot starts with a game in it, so a rejected text has something it could wrongly
    // overwrite.
    GameRecord before;
    Play(before, "d4");
    ASSERT_TRUE(WriteGameToSlot(key_, 5, "before", before, Black));
    std::string old = Slot(key_, 5);
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_EQ(StorePgnInSlot(key_, 5, c.text, problem), c.stored) << c.text;
        // Compares only the start of the message, as the cases give no more than that.
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
        if (!c.stored) {
            EXPECT_EQ(Slot(key_, 5), old) << c.text;
            continue;
        }
        // The load replays every move; the slot's title names the players.
        Board board;
        GameRecord loaded;
        BoardHistory history;
        const ReplayOutcome outcome = ReplaySavedGame(Slot(key_, 5), board, loaded, history);
        EXPECT_TRUE(outcome.complete);
        // Five full moves, counted in half-moves.
        EXPECT_EQ(outcome.moves, 10);
        // The text has no Black tag, so a question mark stands in for that player.
        EXPECT_EQ(SlotTitle(key_, 5), "Ann - ?");
        // Entry 6 is the seventh half-move, White's fourth. It was given as 0-0 with zeros and is
        // kept with capital letters.
        EXPECT_EQ(loaded.Entry(6).text, "O-O");
        // Later rejected cases must leave this newly stored game in place, not the one written
        // before the loop.
        old = Slot(key_, 5);
    }
    std::string problem;
    EXPECT_FALSE(StorePgnInSlot(key_, -1, "1. e4 *", problem));
    EXPECT_EQ(problem, "there is no slot 0 (the slots are 1 to 6)");
}
