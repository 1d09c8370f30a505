#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/console/command_queue.h"
#include "engine/level.h"
#include "engine/opening_book.h"
#include "engine/search_engine.h"
#include "engine/strong_search.h"
#include "rules/board.h"
#include "rules/move.h"
#include "rules/perft.h"

// What a go command asks for, in the GUI's milliseconds; -1 where it says nothing.
struct GoRequest {
    int64_t depth = -1;
    int64_t moveTime = -1;
    int64_t timeLeft = -1;  // the clock of the side to move
    int64_t increment = 0;
    int64_t movesToGo = -1;
    int64_t nodes = -1;
    int64_t mate = -1;  // moves
    bool infinite = false;
    bool ponder = false;  // until stop, or until ponderhit and then under the rest
};

// How a go command is searched: under control, cut off stopAt milliseconds after
// the start (0: no cut-off) or once nodeBudget nodes are counted (0: no budget),
// and, when untilStop, answered only after stop. byDefault: the request named no
// limit the console could use.
struct GoLimit {
    TimeControl control;
    int64_t stopAt = 0;
    int64_t nodeBudget = 0;
    bool untilStop = false;
    bool byDefault = false;
};

// Milliseconds a go with no usable limit searches.
inline constexpr int64_t DefaultMoveTime = 2000;

// The first of these that the request holds: infinite is the deepest search until
// stop; a depth is Fixed Ply (at least 1); a move time or a clock is Fixed Time per
// Move in whole seconds (at least 1) with the move time, or a share of the clock, as
// the cut-off; a near mate is Fixed Ply to its depth; a node budget alone is the
// deepest search. Anything else is DefaultMoveTime. A node budget counts with every
// limit.
GoLimit LimitOf(const GoRequest& request);

// Positions of the bench (and of the searches' comparison benchmark): the start, the
// middle game, tactics and endings.
inline constexpr const char* BenchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/pp2nppp/2n1p3/3pP3/2pP4/P1P2N2/2Q1BPPP/R1B1K2R w KQ - 0 10",
    "8/8/1p1k4/p1p1p3/P1P1P3/1P1K4/8/8 w - - 0 1",
};

// The engine console: the UCI protocol on standard input and output, plus the
// commands perft, go perft, d, eval, bench and trace on|off for testing by hand.
// Commands run on the calling thread; a search pumps the command queue after
// every move it searches, and perft between subtrees of a fraction of a
// millisecond, so stop, quit, isready and ponderhit are answered while they run
// and every other line waits for the end. Commands run in the order they came: a
// stop or ponderhit read behind a go that waits is kept for that go, unless the
// running search ends only by stop. quit ends the console at once, and the lines
// still waiting with it. Every go that starts ends in a bestmove.

class Console {
public:
    // Reads commands from inputFd, writes to out; the books are bookDir/BOOKW.bin and
    // bookDir/BOOKB.bin.
    Console(int inputFd, std::FILE* out, const std::string& bookDir);
    ~Console();

    // Runs commands until quit or the end of input.
    void Run();

    // The UCI text of a move: e2e4, e7e8q; 0000 for the null move.
    static std::string MoveText(const Move& move);

private:
    class Host;
    class Observer;

    // One command line; false once the console should end.
    bool Execute(const std::string& line);
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    void Uci();
    void SetOption(const std::vector<std::string>& words);
    void Position(const std::vector<std::string>& words);
    void Go(const std::vector<std::string>& words);
    // depth as read from the command, -1 when it is missing or not a number.
    void RunPerft(int64_t depth);
    // The nodes below position at depth, or what was counted before stop or quit.
    uint64_t PerftWalk(Perft& perft, Board& position, int depth);
    // Takes the lines that arrived during perft or bench; true once stop or quit came.
    bool Interrupted();
    void Display();
    void Evaluation();
    void Bench(const std::vector<std::string>& words);
    // The start position with no moves, and no earlier search to build on.
    void NewGame();
    // The game's history: the played moves from root, the first skipped of them
    // made on the start before it.
    void RebuildHistory(size_t skipped = 0);
    // A root that has occurred three times is a draw to the search, which then looks
    // at no move; the GUI still needs the best one. The search gets the history from
    // the earliest played move on which the root is not yet drawn. true when it was.
    bool HideRootRepetition();

    // Searches position under control; stopAt is the wall-clock limit in
    // milliseconds after the start, and nodeBudget the nodes it may count; 0 for none.
    Move Search(const Board& position, const TimeControl& control, int64_t stopAt,
        int64_t nodeBudget, bool quiet);
    // The same with the strong search, which counts milliseconds itself: a move
    // time is spent whole, a share of the clock is a soft limit with room to finish.
    Move SearchStrong(const Board& position, const GoRequest& request, const GoLimit& limit);
    // The level UCI_Elo names plays, within its recipe's budget (and the GUI's time).
    Move SearchLevel(const Board& position, const GoLimit& limit);
    // The strong search made if need be, stopping with stop, quit or the host's
    // time, and printing its iterations unless quiet.
    void PrepareStrong(bool quiet);
    // Answers a line that arrives while a search runs (stop, quit, isready), or
    // keeps it to run after the search.
    void DuringSearch(std::string line);
    // A stop or ponderhit read now belongs to a go kept for later, not to what runs.
    bool ForLaterGo() const;
    // After a search that must wait for stop: takes lines until stop, quit, or a
    // ponderhit that ends the wait.
    void AwaitStop();

    CommandQueue queue;
    std::FILE* out;
    std::unique_ptr<Host> host;
    std::unique_ptr<Observer> observer;
    std::unique_ptr<OpeningBook> book;
    SearchEngine engine;
    SearchResult result;
    Board board;
    std::vector<Move> played;  // moves of the last position command, after its start
    Board root;                // the start of those moves
    std::deque<std::string> deferred;  // lines read during a command, to run after it
    bool ownBook = true;
    bool quitting = false;
    bool stopRequested = false;
    // The running go is infinite or pondering: only stop or quit ends it, or a
    // ponderhit, which puts ponderHit in force from then on.
    bool untilStop = false;
    bool pondering = false;
    GoLimit ponderHit;
    // Option Search: the original engine, or the strong search (made when first
    // chosen: its table is large) with its Hash size and switched-off techniques.
    bool strongChosen = false;
    std::unique_ptr<StrongSearch> strong;
    size_t hashMegabytes = TranspositionTable::DefaultMegabytes;
    StrongFeatures strongFeatures;
    // UCI_LimitStrength and UCI_Elo: play at the level of that strength.
    bool limitStrength = false;
    int levelElo = LevelByIndex(OriginalLevel).elo;
    LevelRandom levelRandom;
};
