#pragma once
// The search driver and the node search: iterative deepening with aspiration
// windows over a principal-variation alpha-beta search with a quiescence tail. No
// transposition table. Everything runs on the caller's thread; the search pumps
// one host message after every move it searches.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/search_host.h"
#include "engine/time_control.h"
#include "rules/board.h"
#include "rules/board_history.h"
#include "rules/move.h"
#include "rules/move_generator.h"

enum ResultCode : std::int32_t {
    ResultNormal = 0,
    ResultAborted = 1,      // Stop was called or the application is closing
    ResultBookInCheck = 2,  // set by the game: a book reply while in check
    ResultMated = 3,        // the side to move at the root has no move and is in check
    ResultMateInOne = 4,    // a root move mates at once
    ResultStalemate = 5,
    ResultDraw = 6,  // repetition or insufficient material at the root
};

// No node at this ply or deeper is searched; per-ply tables have this many entries.
inline constexpr int SearchPlies = 20;

// A score above any evaluation; returned for a move that does not count.
inline constexpr std::int32_t DiscardedScore = 11000;

// Owned by the caller: the previous search's result on entry to FindMove, this
// search's on return. moves holds the final principal variation with entry 0
// cleared: entry 0 was the move returned, entries 1.. are the expected replies.
struct SearchResult {
    std::int32_t code = ResultNormal;
    std::int32_t value = 0;  // for the root side; a mate is 10000 minus the plies to it
    Move moves[SearchPlies];
    std::int32_t seconds = 0;
    std::int32_t completedDepth = 0;
    std::int32_t depthReached = 0;
    std::int64_t nodes = 0;
    std::int64_t evaluations = 0;

    void Clear();
};

class SearchEngine;

// Told after every finished iteration (the engine console prints its lines here).
class SearchObserver {
public:
    virtual ~SearchObserver() = default;
    virtual void OnIteration(const SearchEngine& engine, const SearchResult& result) = 0;
};

class SearchEngine {
public:
    SearchEngine();
    virtual ~SearchEngine() = default;
    SearchEngine(const SearchEngine&) = delete;
    SearchEngine& operator=(const SearchEngine&) = delete;

    // The move to play in board under control, or the null move when none was found
    // (no legal move, a drawn root, stopped before any move was searched, no timer).
    // board is not changed; the search works on its own copy. lastMove is the move
    // the caller takes to have been played; reuseAllowed lets the search continue
    // from result when result predicted it.
    Move FindMove(HostWindow window, const Board& board, const TimeControl& control,
        SearchResult& result, const Move& lastMove, bool reuseAllowed);

    // Ends a running search at its next message pump or node; harmless when idle.
    void Stop();

    void SetObserver(SearchObserver* searchObserver) { observer = searchObserver; }

    // The node search, its parts and the early stop; public for the tests.
    std::int32_t SearchNode(Board& board, std::int32_t alpha, std::int32_t beta, int ply,
        bool pvFlag, bool* stopFlag, Move* parentLine);
    std::int32_t SearchMove(Board& board, const Move& move, int ply, std::int32_t alpha,
        std::int32_t& beta, int movesSearched, bool pvFlag, bool extend, bool* stopFlag,
        Move* line);
    int PrepareMoves(Board& board, MoveGenerator& generator, int ply, Move* list, bool quiescence);
    bool SkipInQuiescence(
        const Board& board, int ply, int depthLimit, const Move& move, bool inCheck) const;
    static bool IsDraw(const Board& board);
    void EasyMoveStop(int movesSearched);

    // One search of the root position within [alpha, beta], into principalVariation.
    virtual std::int32_t SearchRoot(
        Board& board, std::int32_t alpha, std::int32_t beta, bool* stopFlag);

    std::int64_t nodes = 0;  // sizes of all move lists built in this search
    std::int32_t iterationIndex =
        0;                         // depth of the iteration minus 1; the completed depth at the end
    Move rootMoves[MoveCapacity];  // in the order searched in the last iteration
    std::int32_t rootScores[MoveCapacity] = {};
    std::int32_t rootCount = 0;
    std::int32_t rootSearched = 0;
    std::int32_t rootListValid = 0;
    std::unique_ptr<ExtendedMove[]> pathMoves;  // per ply: the move searched there
    // Per depth 0..20: a timed search may run an iteration of depth 20.
    std::unique_ptr<Move[]> iterationBest;
    std::unique_ptr<Move[]> principalVariation;
    std::int32_t iterationValue[SearchPlies + 1] = {};
    // Per ply, created on first use and freed at the end of every search.
    std::unique_ptr<ReversibleMove> undoRecords[SearchPlies];
    std::unique_ptr<Move[]> plyMoves[SearchPlies];
    std::unique_ptr<Move[]> plyLines[SearchPlies];
    std::int32_t singleReply[SearchPlies + 1] = {};
    std::int32_t extensions = 0;
    std::int32_t resultCode = ResultNormal;
    std::int32_t rootSide = White;
    std::int32_t abortRequested = 0;
    std::uint32_t budgetSeconds = 0;
    std::int32_t slot = -1;
    HostWindow window = nullptr;
    std::uint32_t timerId = 0;
    std::int64_t startTime = 0;
    TimeControl timeControl;
    std::int64_t evaluations = 0;
    std::int32_t iterationDepth = 0;
    std::int32_t depthReached = 0;
    std::int32_t timeUp = 0;

private:
    void RecordBest(int ply, const Move& move, Move* parentLine);
    void PumpMessage(bool* stopFlag);
    void KillSearchTimer();
    void FreePlyBuffers();

    SearchObserver* observer = nullptr;
};

// The searches running at the moment, innermost last; the one in slot s owns the
// timer s + 2 (1 is the game clock's).
struct ActiveSearchTable {
    static constexpr int Capacity = 8;
    SearchEngine* searches[Capacity] = {};
    int count = 0;
};
ActiveSearchTable& ActiveSearches();

// The search timer's callback, once a second while a search runs.
void SearchTimerProc(std::uint32_t timerId);

// The game's positions: played moves, and the search path on top of them while a
// search runs. One per process; the game pushes and pops its moves here.
BoardHistory& GameHistory();

// The search trace, one line per node event for following a search by hand: off
// unless a stream is set.
void SetSearchTrace(std::FILE* stream);
