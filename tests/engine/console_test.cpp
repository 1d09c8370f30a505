#include "engine/console/console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/strong_evaluation.h"
#include "rules/fen.h"
#include "rules/move_generator.h"
#include "rules/perft.h"

namespace {

// The console on its own thread, talking through two pipes as it would to a GUI.
class Session {
public:
    Session()
    {
        EXPECT_EQ(pipe(toConsole), 0);
        EXPECT_EQ(pipe(fromConsole), 0);
        output = fdopen(fromConsole[1], "w");
        console = std::thread([this] {
            Console c(toConsole[0], output, std::string(PALLOMAR_SOURCE_DIR) + "/resources/book");
            c.Run();
            std::fclose(output);
        });
    }

    ~Session()
    {
        if (console.joinable()) {
            Send("quit");
            console.join();
        }
        close(toConsole[1]);
        close(toConsole[0]);
        close(fromConsole[0]);
    }

    void Send(const std::string& line)
    {
        std::string text = line + "\n";
        EXPECT_EQ(write(toConsole[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // The lines up to and including the first that starts with prefix; fails the
    // test when none comes within the wait.
    std::vector<std::string> ReadUntil(const std::string& prefix, int waitMs = 20000)
    {
        std::vector<std::string> lines;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            size_t end = pending.find('\n');
            if (end != std::string::npos) {
                lines.push_back(pending.substr(0, end));
                pending.erase(0, end + 1);
                if (lines.back().rfind(prefix, 0) == 0)
                    return lines;
                continue;
            }
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now())
                                            .count());
            pollfd fd{fromConsole[0], POLLIN, 0};
            char buffer[4096];
            ssize_t n = 0;
            if (left <= 0 || poll(&fd, 1, left) <= 0 ||
                (n = read(fromConsole[0], buffer, sizeof buffer)) <= 0) {
                ADD_FAILURE() << "no line starting with \"" << prefix << "\"";
                return lines;
            }
            pending.append(buffer, static_cast<size_t>(n));
        }
    }

    // Lines in one write, as a GUI that types ahead sends them.
    void SendTogether(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        EXPECT_EQ(write(toConsole[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Every line up to the end of the output: the console has ended. Fails the test
    // when it has not within the wait.
    std::vector<std::string> ReadToEnd(int waitMs = 20000)
    {
        std::vector<std::string> lines;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now())
                                            .count());
            pollfd fd{fromConsole[0], POLLIN, 0};
            char buffer[4096];
            ssize_t n = 0;
            if (left <= 0 || poll(&fd, 1, left) <= 0) {
                ADD_FAILURE() << "the console did not end";
                break;
            }
            if ((n = read(fromConsole[0], buffer, sizeof buffer)) <= 0)
                break;
            pending.append(buffer, static_cast<size_t>(n));
        }
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            lines.push_back(pending.substr(0, end));
        return lines;
    }

    void Quit()
    {
        Send("quit");
        console.join();
    }

private:
    int toConsole[2] = {-1, -1};
    int fromConsole[2] = {-1, -1};
    std::FILE* output = nullptr;
    std::thread console;
    std::string pending;
};

bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

std::string Last(const std::vector<std::string>& lines)
{
    return lines.empty() ? std::string() : lines.back();
}

// The move of a "bestmove" line, checked to be legal in fen.
std::string BestMoveIn(const std::string& line, const std::string& fen)
{
    if (line.rfind("bestmove ", 0) != 0) {
        ADD_FAILURE() << "not a bestmove line: " << line;
        return line;
    }
    std::string text = line.substr(9, line.find(' ', 9) - 9);
    Board board;
    EXPECT_TRUE(ReadFen(fen, board));
    Move list[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(list, false);
    for (int i = 0; i < count; ++i) {
        if (Console::MoveText(list[i]) != text)
            continue;
        EXPECT_TRUE(KeepsKingSafe(board, list[i])) << text;
        return text;
    }
    ADD_FAILURE() << text << " is not a move of " << fen;
    return text;
}

TEST(Console, UciSession)
{
    Session s;
    s.Send("uci");
    std::vector<std::string> lines = s.ReadUntil("uciok");
    EXPECT_TRUE(Contains(lines, "id name Velmar 1.2a"));
    EXPECT_TRUE(Contains(lines, "option name OwnBook type check default true"));
    EXPECT_TRUE(Contains(lines, "option name Randomize type check default false"));
    s.Send("isready");
    s.ReadUntil("readyok");

    // A fixed depth: one info line per iteration, then a legal best move.
    s.Send("setoption name OwnBook value false");
    s.Send("position startpos moves e2e4 e7e5");
    s.Send("go depth 3");
    lines = s.ReadUntil("bestmove");
    for (const char* depth : {"info depth 1 ", "info depth 2 ", "info depth 3 "})
        EXPECT_TRUE(Contains(lines, depth)) << depth;
    EXPECT_TRUE(Contains(lines, " nodes ") && Contains(lines, " pv "));
    BestMoveIn(Last(lines), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");

    // A long move time cut short by stop (or ended by the search itself).
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    s.Send("position startpos");
    s.Send("go movetime 600000");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s.Send("stop");
    lines = s.ReadUntil("bestmove", 5000);
    BestMoveIn(Last(lines), start);

    // An infinite search answers isready at once and bestmove only after stop.
    s.Send("go infinite");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    s.Send("isready");
    lines = s.ReadUntil("readyok", 5000);
    EXPECT_FALSE(Contains(lines, "bestmove"));
    s.Send("stop");
    lines = s.ReadUntil("bestmove", 5000);
    BestMoveIn(Last(lines), start);

    // A clock: a share of the remaining time, cut off well before it runs out.
    s.Send("go wtime 2000 btime 2000 winc 0 binc 0");
    lines = s.ReadUntil("bestmove", 5000);
    BestMoveIn(Last(lines), start);
    // With no time left at all there is still a move, never 0000.
    s.Send("go wtime 0 btime 0");
    lines = s.ReadUntil("bestmove", 5000);
    BestMoveIn(Last(lines), start);

    // Mate scores count moves.
    s.Send("position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
    s.Send("go depth 3");
    lines = s.ReadUntil("bestmove");
    EXPECT_TRUE(Contains(lines, "score mate 1 "));
    EXPECT_EQ(Last(lines), "bestmove a1a8");

    // From the book, when it is on.
    s.Send("setoption name OwnBook value true");
    s.Send("position startpos");
    s.Send("go depth 5");
    lines = s.ReadUntil("bestmove");
    EXPECT_TRUE(Contains(lines, "info string book move"));
    std::string move = BestMoveIn(Last(lines), start);
    EXPECT_EQ(std::string("g2g4 b2b4 b2b3").find(move), std::string::npos)
        << "a weight-0 move: " << move;

    s.Quit();
}

TEST(Console, GoLimits)
{
    struct Case {
        const char* name;
        GoRequest request;
        TimeControl control;
        int64_t stopAt;
        bool untilStop;
    };
    const Case cases[] = {
        {"depth", {.depth = 6}, {6, 0, FixedPly}, 0, false},
        {"depth beyond the tables", {.depth = 99}, {20, 0, FixedPly}, 0, false},
        {"move time", {.moveTime = 1500}, {1, 0, FixedTimePerMove}, 1500, false},
        {"short move time", {.moveTime = 300}, {1, 0, FixedTimePerMove}, 300, false},
        // A clock: a thirtieth of it, or what movestogo says, plus most of the increment.
        {"clock", {.timeLeft = 60000}, {2, 0, FixedTimePerMove}, 2000, false},
        {"short clock", {.timeLeft = 10000}, {1, 0, FixedTimePerMove}, 333, false},
        {"moves to go", {.timeLeft = 60000, .movesToGo = 10}, {6, 0, FixedTimePerMove}, 6000,
            false},
        {"increment", {.timeLeft = 30000, .increment = 2000}, {2, 0, FixedTimePerMove}, 2500,
            false},
        // Never more than half of what is left, and never nothing.
        {"last move of the block", {.timeLeft = 8000, .movesToGo = 1}, {4, 0, FixedTimePerMove},
            4000, false},
        {"increment beyond the clock", {.timeLeft = 1000, .increment = 5000},
            {1, 0, FixedTimePerMove}, 500, false},
        {"flag fallen", {.timeLeft = 0}, {1, 0, FixedTimePerMove}, 1, false},
        {"infinite", {.depth = 4, .infinite = true}, {20, 0, FixedPly}, 0, true},
        // Depth 0 still searches the root moves.
        {"depth 0", {.depth = 0}, {1, 0, FixedPly}, 0, false},
        // A mate in n is found within 2n - 1 plies; a far one is no bound worth the wait.
        {"mate in 2", {.mate = 2}, {3, 0, FixedPly}, 0, false},
        {"far mate", {.mate = 40}, {2, 0, FixedTimePerMove}, 2000, false},
        {"a clock before a mate", {.timeLeft = 60000, .mate = 2}, {2, 0, FixedTimePerMove}, 2000,
            false},
        // A node budget alone runs as deep as the tables go, ended by the budget.
        {"nodes", {.nodes = 1000}, {20, 0, FixedPly}, 0, false},
        // Nothing to go by: the default limit, never a wait for stop.
        {"nothing said", {}, {2, 0, FixedTimePerMove}, 2000, false},
        {"moves to go alone", {.movesToGo = 5}, {2, 0, FixedTimePerMove}, 2000, false},
    };
    for (const Case& c : cases) {
        GoLimit limit = LimitOf(c.request);
        EXPECT_EQ(limit.control, c.control) << c.name;
        EXPECT_EQ(limit.stopAt, c.stopAt) << c.name;
        EXPECT_EQ(limit.untilStop, c.untilStop) << c.name;
        EXPECT_EQ(limit.nodeBudget, c.request.nodes > 0 ? c.request.nodes : 0) << c.name;
    }
}

// The GUI's view of a root the engine does not search: mate 0 when mated and a
// draw's 0 when stalemated, with the null move; 0 for material that cannot mate,
// with a move. The engine's own value of such a root is no score to show.
TEST(Console, UnsearchedRootsScoreInTheGuisTerms)
{
    struct Case {
        const char* fen;
        const char* score;
        bool moves;
    };
    Session s;
    s.Send("setoption name OwnBook value false");
    for (Case c : {Case{"8/8/4k3/8/8/4KB2/8/8 w - - 0 1", "score cp 0", true},
             Case{"6k1/5ppp/8/8/8/8/5PPP/r5K1 w - - 0 1", "score mate 0", false},
             Case{"7k/8/3q2b1/5R2/1p2K3/2r5/8/8 w - - 0 1", "score cp 0", false}}) {
        s.Send(std::string("position fen ") + c.fen);
        s.Send("go depth 2");
        std::vector<std::string> lines = s.ReadUntil("bestmove");
        if (c.moves)
            BestMoveIn(Last(lines), c.fen);
        else
            EXPECT_EQ(Last(lines), "bestmove 0000") << c.fen;
        for (const std::string& line : lines) {
            if (line.find(" score ") != std::string::npos) {
                EXPECT_NE(line.find(c.score), std::string::npos) << c.fen << ": " << line;
            }
        }
        EXPECT_TRUE(Contains(lines, c.score)) << c.fen;
    }
    // Without a move, an infinite search still waits for stop.
    s.Send("go infinite");
    s.Send("isready");
    EXPECT_FALSE(Contains(s.ReadUntil("readyok"), "bestmove"));
    s.Send("stop");
    EXPECT_EQ(Last(s.ReadUntil("bestmove")), "bestmove 0000");
    s.Quit();
}

// Whatever the words of a go, a bestmove follows without a stop. In a position
// with one legal move every search ends after its first iteration, so only a
// wait for stop can keep the answer back.
TEST(Console, EveryGoIsAnswered)
{
    const std::string fen = "7k/8/8/8/8/8/r7/K6r w - - 0 1";
    Session s;
    s.Send("setoption name OwnBook value false");
    s.Send("position fen " + fen);
    struct Case {
        std::string command;
        const char* reply;  // an info string the command must give, or nullptr
    };
    // A line longer than the input takes, cut in the middle of a move.
    std::string cut = "go searchmoves";
    while (cut.size() < (1 << 16) + 100)
        cut += " a1a2";
    const Case cases[] = {
        {"go depth abc", "info string go depth needs a number"},
        {"go movetime 9999999999999", "info string go movetime needs a number"},
        {"go depth", "info string go depth needs a number"},
        {"go nodes 99999999999", "info string go nodes needs a number"},
        {"go movestogo 5", nullptr},
        {"go btime 1000 binc 100", nullptr},
        {"go mate 40", nullptr},
        {"go", nullptr},
        {cut, "info string line cut"},
    };
    for (const Case& c : cases) {
        s.Send(c.command);
        std::vector<std::string> lines = s.ReadUntil("bestmove", 10000);
        EXPECT_EQ(Last(lines), "bestmove a1a2") << c.command.substr(0, 40);
        if (c.reply != nullptr) {
            EXPECT_TRUE(Contains(lines, c.reply)) << c.command.substr(0, 40);
        }
    }
    s.Quit();
}

// A ponder search waits for stop, or for ponderhit, after which the clock of the
// go command is in force: the bestmove then comes without a stop.
TEST(Console, PonderHitPlaysUnderTheClock)
{
    const std::string fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    Session s;
    s.Send("setoption name OwnBook value false");
    s.Send("position fen " + fen);
    s.Send("go ponder wtime 3000 btime 3000");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    s.Send("isready");
    EXPECT_FALSE(Contains(s.ReadUntil("readyok"), "bestmove"));
    s.Send("ponderhit");
    BestMoveIn(Last(s.ReadUntil("bestmove", 5000)), fen);

    // A search that ended by itself before the ponderhit: the wait ends with it.
    s.Send("position fen 7k/8/8/8/8/8/r7/K6r w - - 0 1");
    s.Send("go ponder movetime 100");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    s.Send("ponderhit");
    EXPECT_EQ(Last(s.ReadUntil("bestmove", 5000)), "bestmove a1a2");
    s.Quit();
}

// go nodes ends the search by its budget, go mate by the depth of the mate.
TEST(Console, NodeBudgetAndMateBound)
{
    Session s;
    s.Send("setoption name OwnBook value false");
    s.Send("position startpos moves e2e4 e7e5 g1f3 b8c6");
    s.Send("go nodes 20000");
    std::vector<std::string> lines = s.ReadUntil("bestmove");
    BestMoveIn(Last(lines), "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    EXPECT_FALSE(Contains(lines, "info depth 9 ")) << "the budget did not end the search";

    // A back-rank mate in one.
    s.Send("position fen 6k1/pp3ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    s.Send("go mate 1");
    lines = s.ReadUntil("bestmove");
    EXPECT_TRUE(Contains(lines, "score mate 1 "));
    EXPECT_EQ(Last(lines), "bestmove d1d8");
    s.Quit();
}

// A root already drawn by repetition, and depth 0, are still searched: the move
// played is the best one, not the first one generated.
TEST(Console, RepeatedRootAndDepthZeroAreSearched)
{
    Session s;
    s.Send("setoption name OwnBook value false");
    const std::string shuffle = " g1h1 g8h8 h1g1 h8g8";
    s.Send(
        "position fen 6k1/5ppp/8/8/8/8/5PPP/3qR1K1 w - - 0 1 moves" + shuffle + shuffle + shuffle);
    s.Send("go depth 3");
    std::vector<std::string> lines = s.ReadUntil("bestmove");
    EXPECT_EQ(Last(lines), "bestmove e1d1");
    // The position is kept, repetitions and all: the next search sees the same.
    s.Send("go movetime 300");
    EXPECT_EQ(Last(s.ReadUntil("bestmove")), "bestmove e1d1");

    s.Send("position fen 6k1/5ppp/8/8/8/8/5PPP/3qR1K1 w - - 0 1");
    s.Send("go depth 0");
    EXPECT_EQ(Last(s.ReadUntil("bestmove")), "bestmove e1d1");
    s.Quit();
}

// The moves of a position command are played up to the first one that is not a
// legal move of its position; that one is named, and the position before it kept.
// Text that parses to a move of the wrong kind (an own piece taken, an empty start
// square) is no legal move either.
TEST(Console, PositionPlaysMovesUpToAnIllegalOne)
{
    struct Case {
        std::string moves;
        const char* refused;
        const char* fen;  // the position kept
    };
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    std::string shuffle;
    for (int i = 0; i < 25; ++i)
        shuffle += " g1f3 g8f6 f3g1 f6g8";
    const Case cases[] = {
        {" d1c1", "d1c1", start},
        {" a1b1", "a1b1", start},
        {" e4d5", "e4d5", start},
        {" e2e4 e7e5 e1e3 g1f3", "e1e3",
            "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 1"},
        {" e2e4 e7e5" + shuffle.substr(0, 180) + " g1f3 b8c6 f1f1" + shuffle.substr(180), "f1f1",
            "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1"},
    };
    Session s;
    for (const Case& c : cases) {
        s.Send("position startpos moves" + c.moves);
        s.Send("d");
        std::vector<std::string> lines = s.ReadUntil("Fen: ");
        EXPECT_TRUE(Contains(lines,
            std::string("info string illegal move in position: ") + c.refused +
                ", kept the position before it"))
            << c.refused;
        EXPECT_EQ(Last(lines), std::string("Fen: ") + c.fen) << c.refused;
    }
    s.Quit();
}

// stop and quit end a perft or a bench at once, and a run cut short prints no
// total that could pass for the whole count.
TEST(Console, StopAndQuitEndPerftAndBench)
{
    Session s;
    s.Send("position startpos");
    s.Send("go perft 8");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    s.Send("stop");
    std::vector<std::string> lines = s.ReadUntil("info string perft stopped", 5000);
    EXPECT_FALSE(Contains(lines, "Nodes searched"));

    s.Send("bench 12");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    s.Send("stop");
    lines = s.ReadUntil("info string bench stopped", 5000);
    EXPECT_FALSE(Contains(lines, "Nodes searched"));
    // Nothing of either is left to come after the stop.
    s.Send("isready");
    lines = s.ReadUntil("readyok");
    EXPECT_EQ(lines.size(), 1u) << lines.front();

    // quit during a perft: the console's Run returns.
    s.Send("perft 8");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    s.Quit();
}

int CountStarting(const std::vector<std::string>& lines, const std::string& prefix)
{
    int count = 0;
    for (const std::string& line : lines)
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

// Commands sent together run in the order they came. A stop belongs to the search
// that runs when it is read, unless it was read behind a go still waiting for a
// perft or a search that ends by itself: then it is that go's. So every go infinite
// or go ponder followed by its stop ends, and no perft loses its total to a stop
// meant for the search after it.
TEST(Console, CommandsSentTogetherRunInTheirOrder)
{
    const std::string fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    Board board;
    ASSERT_TRUE(ReadFen(fen, board));
    const std::string perft3 = "Nodes searched: " + std::to_string(Perft().Count(board, 3));
    const std::string perft2 = "Nodes searched: " + std::to_string(Perft().Count(board, 2));
    struct Case {
        std::vector<std::string> lines;
        int bestMoves;                    // that come without another line; -1: any
        std::vector<std::string> totals;  // the perft totals, in order; {"?"}: either way
        bool searching = false;           // a go is still waiting for its stop
        bool ends = false;                // the console has ended
    };
    const Case cases[] = {
        {{"perft 3", "go infinite", "stop"}, 1, {perft3}},
        {{"go perft 3", "go infinite", "stop"}, 1, {perft3}},
        {{"perft 3", "go ponder", "stop"}, 1, {perft3}},
        {{"go perft 3", "go ponder movetime 300", "ponderhit", "stop"}, 1, {perft3}},
        {{"perft 3", "go infinite", "go perft 2", "stop"}, 1, {perft3, perft2}},
        {{"go depth 4", "go infinite", "stop"}, 2, {}},
        {{"go ponder movetime 300", "ponderhit", "go infinite", "stop"}, 2, {}},
        {{"go infinite", "stop", "go infinite", "stop"}, 2, {}},
        {{"go infinite", "go depth 3", "stop"}, 2, {}},
        {{"go ponder", "go ponder", "stop", "ponderhit", "stop"}, 2, {}},
        {{"stop", "ponderhit", "perft 2", "go infinite", "stop"}, 1, {perft2}},
        // A stop read before the go is not the go's.
        {{"perft 3", "stop", "go infinite"}, 0, {"?"}, true},
        {{"go infinite", "stop", "go infinite"}, 1, {}, true},
        // quit ends the console at once; a running go still answers.
        {{"go infinite", "quit"}, 1, {}, false, true},
        {{"go infinite", "go infinite", "quit"}, 1, {}, false, true},
        {{"go ponder", "ponderhit", "quit"}, 1, {}, false, true},
        {{"go perft 3", "go infinite", "stop", "quit"}, -1, {"?"}, false, true},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& line : c.lines)
            name += line + "; ";
        SCOPED_TRACE(name);
        bool eitherTotal = c.totals == std::vector<std::string>{"?"};
        Session s;
        std::vector<std::string> lines = {
            "setoption name OwnBook value false", "position fen " + fen};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        s.SendTogether(lines);
        std::vector<std::string> out;
        if (c.ends) {
            out = s.ReadToEnd();
        } else {
            for (int i = 0; i < c.bestMoves; ++i) {
                std::vector<std::string> more = s.ReadUntil("bestmove ", 10000);
                out.insert(out.end(), more.begin(), more.end());
            }
            for (size_t i = CountStarting(out, "Nodes searched");
                 !eitherTotal && i < c.totals.size(); ++i) {
                std::vector<std::string> more = s.ReadUntil("Nodes searched", 10000);
                out.insert(out.end(), more.begin(), more.end());
            }
            // Nothing more is on its way, and a search still waiting answers its stop.
            s.Send("isready");
            std::vector<std::string> more = s.ReadUntil("readyok");
            out.insert(out.end(), more.begin(), more.end());
            if (c.searching) {
                s.Send("stop");
                BestMoveIn(Last(s.ReadUntil("bestmove ", 10000)), fen);
            }
        }
        if (c.bestMoves >= 0) {
            EXPECT_EQ(CountStarting(out, "bestmove "), c.bestMoves);
        }
        for (const std::string& line : out)
            if (line.rfind("bestmove ", 0) == 0)
                BestMoveIn(line, fen);
        if (!eitherTotal) {
            std::vector<std::string> totals;
            for (const std::string& line : out)
                if (line.rfind("Nodes searched", 0) == 0)
                    totals.push_back(line);
            EXPECT_EQ(totals, c.totals);
            EXPECT_FALSE(Contains(out, "perft stopped"));
        }
    }
}

TEST(Console, BadInputIsReportedAndKeepsThePosition)
{
    Session s;
    const std::string kept = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
    s.Send("position startpos moves e2e4");
    struct Case {
        const char* command;
        const char* reply;
    };
    for (Case c : {Case{"frobnicate", "info string unknown command: frobnicate"},
             Case{"position fen not/a/fen w - - 0 1", "info string bad FEN"},
             Case{"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "info string bad FEN"},
             Case{"position startpos moves e2e4 e7e5 e1e3",
                 "info string illegal move in position: e1e3"},
             Case{"position startpos moves e2e4 e7e8q",
                 "info string illegal move in position: e7e8q"},
             Case{"position startpos moves e2e4 zz", "info string illegal move in position: zz"},
             Case{"position", "info string position needs startpos or fen"},
             Case{"go depth x", "info string go depth needs a number"},
             Case{"setoption name Contempt value 16", "info string unknown option: Contempt"},
             Case{"perft 0", "info string perft needs a depth"}}) {
        s.Send(c.command);
        s.Send("isready");
        std::vector<std::string> lines = s.ReadUntil("readyok");
        EXPECT_TRUE(Contains(lines, c.reply)) << c.command;
    }
    // The side not to move in check: a king could be taken.
    s.Send("position fen R3k3/8/8/8/8/8/8/4K3 w - - 0 1");
    s.ReadUntil("info string bad FEN");
    s.Send("d");
    std::vector<std::string> lines = s.ReadUntil("Book signature");
    EXPECT_TRUE(Contains(lines, "Fen: " + kept));
    EXPECT_TRUE(Contains(lines, "Book signature: 15306"));
    s.Quit();
}

TEST(Console, SearchOptionChoosesTheStrongSearch)
{
    Session s;
    s.Send("uci");
    std::vector<std::string> lines = s.ReadUntil("uciok");
    EXPECT_TRUE(
        Contains(lines, "option name Search type combo default original var original var strong"));
    EXPECT_TRUE(Contains(lines, "option name Hash type spin default 64"));
    EXPECT_TRUE(Contains(lines, "option name Clear Hash type button"));
    for (const char* bad : {"setoption name Search value fastest", "setoption name Hash value 0",
             "setoption name Strong Off value wings"}) {
        s.Send(bad);
        s.Send("isready");
        lines = s.ReadUntil("readyok");
        EXPECT_TRUE(Contains(lines, "info string option")) << bad;
    }
    s.Send("setoption name Search value strong");
    s.Send("setoption name Hash value 4");
    s.Send("setoption name Clear Hash");
    s.Send("setoption name OwnBook value false");
    const std::string fen = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
    s.Send("position fen " + fen);
    s.Send("go depth 6");
    lines = s.ReadUntil("bestmove");
    EXPECT_EQ(BestMoveIn(Last(lines), fen), "d1d8");
    EXPECT_TRUE(Contains(lines, "score mate 1"));
    // A move time ends the strong search too, and stop ends an infinite one.
    s.Send("position startpos moves e2e4");
    s.Send("go movetime 200");
    BestMoveIn(Last(s.ReadUntil("bestmove")),
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    s.Send("go infinite");
    s.Send("stop");
    BestMoveIn(Last(s.ReadUntil("bestmove")),
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    // Back to the original engine: bench is its own, unchanged.
    s.Send("setoption name Search value original");
    s.Send("position startpos");
    s.Send("go depth 2");
    lines = s.ReadUntil("bestmove");
    EXPECT_FALSE(Contains(lines, "seldepth"));
    s.Quit();
}

TEST(Console, LimitStrengthPlaysTheLevels)
{
    Session s;
    s.Send("uci");
    std::vector<std::string> lines = s.ReadUntil("uciok");
    EXPECT_TRUE(Contains(lines, "option name UCI_LimitStrength type check default false"));
    EXPECT_TRUE(Contains(lines,
        "option name UCI_Elo type spin default " + std::to_string(LevelByIndex(OriginalLevel).elo) +
            " min " + std::to_string(LevelByIndex(0).elo) + " max " +
            std::to_string(LevelByIndex(LevelCount - 1).elo)));
    s.Send("setoption name UCI_Elo value strong");
    s.Send("isready");
    EXPECT_TRUE(Contains(s.ReadUntil("readyok"), "info string option UCI_Elo"));
    s.Send("setoption name OwnBook value false");
    s.Send("setoption name UCI_LimitStrength value true");
    const std::string fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    struct Case {
        int level;
        bool strongLines;  // the strong search's info lines, with seldepth
    };
    // The noisy levels search each root move apart and print no lines of their own.
    for (Case c : {Case{0, false}, Case{OriginalLevel, false}, Case{OriginalLevel + 1, true},
             Case{LevelCount - 1, true}}) {
        s.Send("setoption name UCI_Elo value " + std::to_string(LevelByIndex(c.level).elo));
        s.Send("position fen " + fen);
        s.Send("go movetime 100");
        lines = s.ReadUntil("bestmove");
        BestMoveIn(Last(lines), fen);
        EXPECT_EQ(Contains(lines, "seldepth"), c.strongLines) << LevelByIndex(c.level).name;
        if (c.level == OriginalLevel) {
            // The game's own limits: two plies.
            EXPECT_TRUE(Contains(lines, "info depth 2 "));
            EXPECT_FALSE(Contains(lines, "info depth 3 "));
        }
    }
    s.Send("setoption name UCI_LimitStrength value false");
    s.Send("position fen " + fen);
    s.Send("go depth 3");
    EXPECT_TRUE(Contains(s.ReadUntil("bestmove"), "info depth 3 "));
    s.Quit();
}

TEST(Console, TestingCommands)
{
    Session s;
    s.Send("position startpos");
    s.Send("go perft 2");
    std::vector<std::string> lines = s.ReadUntil("Nodes searched");
    EXPECT_EQ(Last(lines), "Nodes searched: 400");
    EXPECT_TRUE(Contains(lines, "e2e4: 20"));

    s.Send("position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    s.Send("perft 1");
    lines = s.ReadUntil("Nodes searched");
    EXPECT_EQ(Last(lines), "Nodes searched: 48");
    EXPECT_TRUE(Contains(lines, "e1g1: 1"));

    s.Send("position startpos");
    s.Send("eval");
    lines = s.ReadUntil("strong search's evaluation");
    EXPECT_TRUE(Contains(lines, "Evaluate: 0 "));
    // The side to move's tempo, and nothing else in the start position.
    EXPECT_TRUE(Contains(lines, "strong search's evaluation: " +
        std::to_string(StrongEvaluate(Board()))));
    for (const char* term :
        {"material", "placement", "pieces", "pawns", "castling", "king safety", "hanging"})
        EXPECT_TRUE(Contains(lines, term)) << term;

    s.Send("bench 2");
    lines = s.ReadUntil("Nodes/second");
    EXPECT_TRUE(Contains(lines, "position 8: bestmove "));
    EXPECT_TRUE(Contains(lines, "Nodes searched: "));
    s.Quit();
}

// Piped input ends right after its commands: what they ask for runs to its end
// (the end of input is no stop), and an infinite search, which only stop ends, ends.
TEST(Console, EndOfInputFinishesTheWorkAskedFor)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::FILE* sink = std::tmpfile();
    std::thread run([&] {
        Console c(fds[0], sink, std::string(PALLOMAR_SOURCE_DIR) + "/resources/book");
        c.Run();
    });
    // The infinite search keeps "d" for after its bestmove; the last line has no line end.
    const char text[] = "setoption name OwnBook value false\nposition startpos\ngo depth 4\nbench "
                        "1\ngo infinite\nd";
    ASSERT_EQ(write(fds[1], text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
    close(fds[1]);
    run.join();
    close(fds[0]);
    std::rewind(sink);
    char line[512];
    std::vector<std::string> lines;
    while (std::fgets(line, sizeof line, sink) != nullptr)
        lines.emplace_back(line);
    std::fclose(sink);
    int bestMoves = 0;
    for (const std::string& l : lines)
        bestMoves += l.rfind("bestmove ", 0) == 0 ? 1 : 0;
    EXPECT_TRUE(Contains(lines, "info depth 4 "));
    EXPECT_TRUE(Contains(lines, "position 8: bestmove "));
    EXPECT_EQ(bestMoves, 2);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("Book signature: ", 0), 0u) << lines.back();
}

}  // namespace
