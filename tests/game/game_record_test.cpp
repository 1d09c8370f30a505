/*
 * Plays short games on a real board to check the move record and the log lines written for them.
 * Play parses a move, builds its reversible form, appends it, logs it where a log is given, and
 * makes it last, so the record and the log see the position before the move. The log tests compare
 * a whole file or the end of a line; the record tests step the cursor back and append again.
 */
#include "game/engine_log.h"
#include "game/game_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "rules/notation.h"
#include "tests/engine/test_position.h"

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class GameRecordTest : public ::testing::Test {
protected:
    // The test's name in the path keeps two tests of this fixture off the same file. Removing a
    // path that does not exist is no error, so tests that write no log need no care.
    std::filesystem::path log = std::filesystem::temp_directory_path() /
        ("pallomar-record-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log");
    void TearDown() override { std::filesystem::remove(log); }
};

// Plays text on board and appends it to record and, when there is one, to log, as
// the game does.
void Play(GameRecord& record, Board& board, const char* text, const SearchResult* result = nullptr,
    EngineLog* log = nullptr)
{
    Move move = ParseMove(board, board.sideToMove, text);
    ASSERT_FALSE(move.IsNull()) << text;
    ReversibleMove rm(board, move);
    record.Append(rm, text);
    // Count is read after the append, so it is the half-move's number from 1: the third half-move
    // gives 3, which the log prints as move 2.
    if (log != nullptr)
        log->WriteMove(board, rm, text, record.Count(), result);
    MakeMove(board, rm);
}

}  // namespace

TEST_F(GameRecordTest, LogLinesOfAUserMoveABookReplyAndASearchedMove)
{
    Board board;
    SearchResult book;  // nodes 0: from the book
    SearchResult searched;
    searched.seconds = 30;
    searched.completedDepth = 4;
    searched.nodes = 52310;
    searched.evaluations = 18007;
    searched.value = -12;
    // The predicted line is read from index 1, the reply to the move just played; index 0 is left
    // alone.
    searched.moves[1] = M("g8", "f6");
    searched.moves[2] = M("g1", "f3");
    {
        // The block destroys the log before the file is read, so the comparison sees the finished
        // text.
        GameRecord record;
        EngineLog engineLog(log.string());
        engineLog.WriteHeader();
        Play(record, board, "e4", nullptr, &engineLog);
        Play(record, board, "e5", &book, &engineLog);
        Play(record, board, "Nc3", &searched, &engineLog);
    }
    EXPECT_EQ(ReadAll(log),
        std::string(EngineLogHeader) + "\n" +
            "1. e4          \n"
            "1. e5           (book)\n"
            "2. Nc3         \t00:00:30    4\t52310\t18007\t  -12\tNf6 Nf3 \n"
            "\n");
}

TEST_F(GameRecordTest, MateIsMarkedOnlyOnAMateResult)
{
    struct Case {
        int code;
        int value;
        bool mate;
    } cases[] = {
        {ResultNormal, 35, false},
        {ResultNormal, -9000, false},
        {ResultMateInOne, 9999, true},
        {ResultNormal, 9997, true},
        {ResultNormal, -9996, true},
        {ResultAborted, 120, false},
    };
    Board board;
    for (const Case& c : cases) {
        SearchResult r;
        // Nodes above 0 keep the line from being written as a book move.
        r.nodes = 100;
        r.code = c.code;
        r.value = c.value;
        std::string line = EngineLog::LogLine(board, M("e2", "e4"), "e4", 1, &r);
        EXPECT_EQ(line.ends_with(" mate"), c.mate) << line;
    }
}

TEST_F(GameRecordTest, PredictedLineStopsAtANullOrIllegalMove)
{
    Board board;
    SearchResult r;
    r.nodes = 10;
    r.moves[1] = M("e7", "e5");
    r.moves[2] = M("e1", "e3");  // no such move
    // A sound move for Black by itself, but it follows the illegal e1-e3: the line must stop
    // there, not skip it.
    r.moves[3] = M("d7", "d5");
    EXPECT_TRUE(EngineLog::LogLine(board, M("e2", "e4"), "e4", 1, &r).ends_with("\te5 "));
    r.moves[1] = NullMove;
    EXPECT_TRUE(EngineLog::LogLine(board, M("e2", "e4"), "e4", 1, &r).ends_with("\t"));
}

TEST_F(GameRecordTest, TakeBackCursorAndAppendAfterTakeBack)
{
    GameRecord record;
    Board board;
    for (const char* m : {"e4", "e5", "Nf3", "Nc6"})
        Play(record, board, m);
    EXPECT_TRUE(record.StepBack());
    EXPECT_TRUE(record.StepBack());
    EXPECT_EQ(record.Cursor(), 2);
    EXPECT_EQ(record.Count(), 4);
    EXPECT_TRUE(record.StepForward());
    EXPECT_EQ(record.Last().text, "Nf3");
    EXPECT_TRUE(record.StepBack());
    // Stepping the record leaves the board as it was, so the moves are taken off it here, the
    // later one first. The append then replaces both taken-back entries: 2 kept and 1 new make 3.
    UnmakeMove(board, record.Entry(3).move);
    UnmakeMove(board, record.Entry(2).move);
    Play(record, board, "d4");
    EXPECT_EQ(record.Count(), 3);
    EXPECT_EQ(record.Cursor(), 3);
    EXPECT_EQ(record.Last().text, "d4");
    EXPECT_FALSE(record.StepForward());
    record.Clear();
    EXPECT_EQ(record.Count(), 0);
    EXPECT_FALSE(record.StepBack());
}

TEST_F(GameRecordTest, LongTextsAndManyMovesStayBounded)
{
    GameRecord record;
    Board board;
    std::string longText(300, 'x');
    for (int i = 0; i < 250; ++i) {
        Move move = i % 4 < 2 ? (i % 2 == 0 ? M("g1", "f3") : M("g8", "f6"))
                              : (i % 2 == 0 ? M("f3", "g1") : M("f6", "g8"));
        ReversibleMove rm(board, move);
        record.Append(rm, longText);
        MakeMove(board, rm);
    }
    EXPECT_EQ(record.Count(), 250);
    EXPECT_EQ(record.Entry(249).text, longText);
    SearchResult r;
    r.nodes = 1;
    // Half-move 251 is White's 126th move: (251 + 1) / 2 = 126.
    EXPECT_EQ(EngineLog::LogLine(board, M("g1", "f3"), longText, 251, &r).substr(0, 5), "126. ");
}
