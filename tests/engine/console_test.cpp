#include "engine/console/console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "rules/fen.h"
#include "rules/move_generator.h"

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
        {"nothing said", {}, {20, 0, FixedPly}, 0, true},
    };
    for (const Case& c : cases) {
        GoLimit limit = LimitOf(c.request);
        EXPECT_EQ(limit.control, c.control) << c.name;
        EXPECT_EQ(limit.stopAt, c.stopAt) << c.name;
        EXPECT_EQ(limit.untilStop, c.untilStop) << c.name;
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
             Case{"setoption name Hash value 16", "info string unknown option: Hash"},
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
    lines = s.ReadUntil("positional");
    EXPECT_TRUE(Contains(lines, "Evaluate: 0 "));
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
