/*
 * Checks the text of a saved game and the replay that loads it: title, tags, wrapped move list,
 * slots in the registry, and what happens to bad text. Game keeps a board, a record and a history
 * in step; its Play fills them move by move, a save turns the record into text, and
 * ReplaySavedGame rebuilds the three from that text. The replay stops at the first token it cannot
 * use and keeps the moves before it. A save that fails leaves the slot's old text.
 */
#include "game/saved_games.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/level.h"
#include "rules/notation.h"
#include "tests/engine/test_position.h"
#include "tests/platform/scratch_folder.h"

namespace {

// A game played the way the document plays it: algebraic text into the record.
struct Game {
    Board board;
    GameRecord record;
    BoardHistory history;

    void Play(std::initializer_list<const char*> moves)
    {
        for (const char* text : moves) {
            // Parsed against the current board, so repeated calls to Play continue the same game.
            Move move = ParseSavedMove(board, text);
            ASSERT_FALSE(move.IsNull()) << text;
            ReversibleMove rm(board, move);
            // The order matters: the text and the reversible move come from the position before
            // the move, while the history takes the board after it.
            char san[32] = {};
            SanImage(board, move, san);
            record.Append(rm, san);
            MakeMove(board, rm);
            history.Push(board, rm);
        }
    }
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A fixed day, so the Date tag can be compared: 126 years after 1900 and month 2 counted from 0
// give 2026.03.07.
const std::tm Today = [] {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 7;
    return t;
}();

class SavedGamesTest : public ::testing::Test {
protected:
    ScratchFolder folder{"slots"};
    platform::RegistryKey key{(folder.Path() / "registry").string()};
};

}  // namespace

TEST_F(SavedGamesTest, TextHasTheTitleTheTagsAndTheEngineInTheComputersTag)
{
    Game game;
    game.Play({"e4", "e5", "Nf3"});
    struct Case {
        Side computer;
        const char* white;
        const char* black;
    } cases[] = {
        {White, "[White \"Velmar 1.2a\"]", "[Black \"?\"]"},
        {Black, "[White \"?\"]", "[Black \"Velmar 1.2a\"]"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> text =
            BuildSavedGame("A game of two words", game.record, c.computer, Today);
        ASSERT_TRUE(text);
        EXPECT_EQ(Lines(*text),
            (std::vector<std::string>{"A game of two words", "[Event \"?\"]", "[Site \"?\"]",
                "[Date \"2026.03.07\"]", "[Round \"nil\"]", c.white, c.black, "[Result \"*\"]", "",
                "1. e4 e5 2. Nf3"}));
        EXPECT_EQ(text->find('\r'), std::string::npos);
    }
}

// The computer's tag names its level after the engine, except at "Original", whose
// text is the engine's name alone as it always was.
TEST_F(SavedGamesTest, TheComputersTagNamesItsLevelUnlessOriginal)
{
    Game game;
    game.Play({"e4"});
    struct Case {
        int level;
        const char* tag;
    } cases[] = {
        {OriginalLevel, "[Black \"Velmar 1.2a\"]"},
        {3, "[Black \"Velmar 1.2a (Club)\"]"},
        {0, "[Black \"Velmar 1.2a (Beginner)\"]"},
        {7, "[Black \"Velmar 1.2a (Master)\"]"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> text = BuildSavedGame(
            "t", game.record, Black, Today, GameOutcome::Unfinished, EngineTag(c.level));
        ASSERT_TRUE(text);
        EXPECT_EQ(Lines(*text)[6], c.tag);
    }
    EXPECT_EQ(*BuildSavedGame("t", game.record, Black, Today),
        *BuildSavedGame("t", game.record, Black, Today, GameOutcome::Unfinished,
            EngineTag(OriginalLevel)));
}

TEST_F(SavedGamesTest, ThirtyMovesBreakIntoLinesBelowSeventy)
{
    Game game;
    // 15 rounds of four half-moves are 60, or 30 full moves; the knights end where they began, so
    // the round can repeat.
    for (int i = 0; i < 15; ++i)
        game.Play({"Nf3", "Nf6", "Ng1", "Ng8"});
    std::string text = *BuildSavedGame("t", game.record, Black, Today);
    std::vector<std::string> lines = Lines(text);
    ASSERT_GT(lines.size(), 11u);
    std::string joined;
    for (std::size_t i = 9; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_LT(line.size(), MoveLineLimit) << line;
        EXPECT_NE(line.front(), ' ') << line;
        EXPECT_NE(line.back(), ' ') << line;
        // A move number and White's move stay together, so a line starts with a number or with a
        // move of Black.
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line.front())) ||
            line.starts_with("Nf6") || line.starts_with("Ng8"))
            << line;
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_TRUE(joined.starts_with("1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3"));
    EXPECT_TRUE(joined.ends_with("30. Ng1 Ng8"));
    // The line would reach 70 with the next item: it is written out before.
    for (std::size_t i = 9; i + 1 < lines.size(); ++i) {
        // Finds the first item of the next line. When that begins with a digit, the item is the
        // number and White's move, so the cut moves on to the second blank: "5. Nf3", not "5."
        // alone.
        std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
        if (std::isdigit(static_cast<unsigned char>(next[0])))
            next = lines[i + 1].substr(0, lines[i + 1].find(' ', next.size() + 1));
        // With its joining blank the item would have reached the limit: a line of 64, a blank and
        // the 7 characters of "12. Nf3" make 72.
        EXPECT_GE(lines[i].size() + 1 + next.size(), MoveLineLimit);
    }
}

TEST_F(SavedGamesTest, SaveAndLoadBackGivesTheSamePositionRecordAndTakeBack)
{
    Game game;
    game.Play({"e4", "c5", "Nf3", "d6", "d4", "cxd4", "Nxd4", "Nf6", "Nc3", "a6", "Bg5", "e6", "f4",
        "Be7", "Qf3", "Qc7", "O-O-O", "Nbd7"});
    game.record.StepBack();  // a taken-back move is saved too
    ASSERT_TRUE(WriteGameToSlot(key, 3, "Najdorf", game.record, Black));
    EXPECT_EQ(SlotTitle(key, 3), "Najdorf");

    Game loaded;
    loaded.Play({"d4"});  // whatever was on the board goes
    ReplayOutcome outcome =
        ReplaySavedGame(ReadSlot(key, 3), loaded.board, loaded.record, loaded.history);
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(outcome.moves, 18);
    EXPECT_EQ(loaded.board.hash, game.board.hash);
    ASSERT_EQ(loaded.record.Count(), game.record.Count());
    for (int i = 0; i < game.record.Count(); ++i)
        EXPECT_EQ(loaded.record.Entry(i).text, game.record.Entry(i).text);
    EXPECT_EQ(loaded.history.Top(), 18);
    EXPECT_EQ(loaded.record.Cursor(), 18);
    // Last is the entry just before the cursor, so the move is undone before StepBack passes it.
    // Ending on the hash of a new board shows that the replayed moves can be undone to the start.
    while (loaded.record.Cursor() > 0) {
        UnmakeMove(loaded.board, loaded.record.Last().move);
        loaded.record.StepBack();
        loaded.history.Pop();
    }
    EXPECT_EQ(loaded.board.hash, Board().hash);
}

TEST_F(SavedGamesTest, BadTokensStopTheReplayAndKeepWhatWasReplayed)
{
    // Results such as 1-0 or * end the list without a fault. A promotion must name its piece: bxa8
    // stops after 8 half-moves, bxa8=N makes it 9. The long bad token is kept to its first 19
    // characters.
    struct Case {
        const char* moves;
        int replayed;
        const char* bad;  // null: complete
    } cases[] = {
        {"1. e4 {a good move} e5", 1, "a"},
        {"1. e4 e5 1-0", 2, nullptr},
        {"1. e4 e5 *", 2, nullptr},
        {"1. e4 e5 2. Ke3", 2, "Ke3"},
        {"1. e4 e5 2. Zz9", 2, "Zz9"},
        {"1. O-O", 0, "O-O"},
        {"1. e4 d5 2. exd5 c6 3. dxc6 Qb6 4. cxb7 Qa5 5. bxa8", 8, "bxa8"},
        {"1. e4 d5 2. exd5 c6 3. dxc6 Qb6 4. cxb7 Qa5 5. bxa8=N", 9, nullptr},
        {"1. e4 e5 2. abcdefghijklmnopqrstuvwxyz", 2, "abcdefghijklmnopqrs"},
        {"1. e4\te5\r\n2. Nf3", 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        std::string text = std::string("title\n[Event \"?\"]\n\n") + c.moves;
        Game game;
        ReplayOutcome outcome = ReplaySavedGame(text, game.board, game.record, game.history);
        EXPECT_EQ(outcome.complete, c.bad == nullptr);
        EXPECT_EQ(outcome.badToken, c.bad == nullptr ? "" : c.bad);
        EXPECT_EQ(outcome.moves, c.replayed);
        EXPECT_EQ(game.record.Count(), c.replayed);
        EXPECT_EQ(game.history.Top(), c.replayed);
        EXPECT_TRUE(game.board.SelfCheck());
    }
    // A zero byte ends a token like a blank.
    Game game;
    // The length is given because the text would otherwise end at the zero byte; it is 10 with
    // that byte counted in.
    std::string withZero("t\n1. e4\0e5", 10);
    EXPECT_EQ(ReplaySavedGame(withZero, game.board, game.record, game.history).moves, 2);
    EXPECT_EQ(InvalidMoveMessage("Ke3"), "Illegal or invalid move: Ke3");
}

// What a load tells: the bad token as printable text of a sane length, whatever
// bytes the slot holds, and that a slot with text but no move list holds no moves.
TEST_F(SavedGamesTest, LoadMessagesArePrintableAndSayWhenThereAreNoMoves)
{
    // Control bytes and bytes that are not valid UTF-8 are shown as one question mark each, four
    // in the first case. Moves without a number in front do not count as a move list.
    struct Case {
        std::string text;
        bool complete;
        std::string message;  // when not complete
    } cases[] = {
        {"t\n1. e4 Li\xff\xdc\x01\x7f", false, "Illegal or invalid move: Li????"},
        {"t\n1. e4 Kb\xd0\xa8x", false, "Illegal or invalid move: Kb\xd0\xa8x"},  // UTF-8 stays
        {"t\n1. e4 e5 Zyxwvutsrqponmlkjihgfedcba", false,
            "Illegal or invalid move: Zyxwvutsrqponmlkjih"},
        {"my game\n[Event \"?\"]\n\ne4 e5 Nf3\n", false, NoMovesText},
        {"my game\n\xde\xad\xbe\xef", false, NoMovesText},
        {"my game\n[Event \"?\"]\n[Result \"*\"]\n\n", true, ""},  // saved before a move
        {"just a title", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Game game;
        ReplayOutcome outcome = ReplaySavedGame(c.text, game.board, game.record, game.history);
        EXPECT_EQ(outcome.complete, c.complete);
        if (!c.complete) {
            EXPECT_EQ(ReplayMessage(outcome), c.message);
        }
    }
    // A token too long for the message is cut to TokenCapacity characters and marked with dots.
    EXPECT_EQ(InvalidMoveMessage(std::string(40, 'x')),
        "Illegal or invalid move: " + std::string(TokenCapacity, 'x') + "...");
    EXPECT_EQ(InvalidMoveMessage("a\nb\x1b[31m"), "Illegal or invalid move: a?b?[31m");
}

TEST_F(SavedGamesTest, FailedSavesKeepTheSlot)
{
    Game game;
    game.Play({"e4"});
    ASSERT_TRUE(WriteGameToSlot(key, 0, "old", game.record, Black));
    // Over the capacity: 2000 entries of "Nf3"-sized texts do not fit.
    GameRecord big;
    Board board;
    for (int i = 0; i < 2000; ++i) {
        static const Move shuffle[4] = {M("g1", "f3"), M("g8", "f6"), M("f3", "g1"), M("f6", "g8")};
        ReversibleMove rm(board, shuffle[i % 4]);
        big.Append(rm, "Nf3");
        MakeMove(board, rm);
    }
    // Text over the capacity gives no value at all, and the write to the slot fails with it.
    EXPECT_FALSE(BuildSavedGame("t", big, Black, Today));
    EXPECT_FALSE(WriteGameToSlot(key, 0, "new", big, Black));
    // Six slots have the indices 0 to 5, so 6 is just past the end.
    EXPECT_FALSE(WriteGameToSlot(key, 6, "new", game.record, Black));
    EXPECT_EQ(SlotTitle(key, 0), "old");
    // A registry that cannot be written.
    std::ofstream(folder.Path() / "plain-file") << "x";
    platform::RegistryKey broken((folder.Path() / "plain-file" / "registry").string());
    EXPECT_FALSE(WriteGameToSlot(broken, 0, "new", game.record, Black));
    EXPECT_EQ(ReadSlot(broken, 0), "");
}
