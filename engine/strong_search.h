#pragma once
// The strong search, beside the original one and sharing its board, move
// generator and the game's history, with an evaluation of its own (a network whose
// layers it keeps move by move; at switches the hand-written strong evaluation or
// the original one): a principal-variation search with a transposition table,
// iterative deepening inside aspiration windows, null-move pruning, late-move
// reductions (larger at nodes expected to fail high and where the evaluation has
// not risen, less for a move whose history is good), futility cuts and razoring
// near the horizon, killer, counter-move and history ordering (a quiet move's
// history counted also after the last two moves), an evaluation corrected by what
// searches found with the same pawns, check and singular extensions (a cut where
// the singular search finds other moves that hold too) and a quiescence search
// that leaves out losing captures. Mates count their distance; repetitions, the
// fifty-move rule and dead material are draws inside the tree. It runs on the
// caller's thread and asks its poll function between nodes whether to stop.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/strong_network.h"
#include "engine/transposition_table.h"
#include "rules/board.h"
#include "rules/move.h"
#include "rules/move_generator.h"

// The deepest ply any line reaches, quiescence included.
inline constexpr int StrongPlies = 96;
// A mate at ply p scores MateValue - p for the side that mates.
inline constexpr int MateValue = 30000;
inline constexpr int MateBound = MateValue - StrongPlies;

// What one search may spend; 0 means no limit of that kind. No iteration starts
// after softMs; the search unwinds at once after hardMs or nodes.
struct StrongLimits {
    int depth = StrongPlies - 1;
    std::int64_t softMs = 0;
    std::int64_t hardMs = 0;
    std::int64_t nodes = 0;
    // Half-moves since the last capture or pawn move before the first move of the
    // game's history (a FEN's counter); the history adds its own.
    int halfmovesBefore = 0;
};

// Each technique can be switched off, so that matches can measure what it is worth.
struct StrongFeatures {
    bool table = true;
    bool aspiration = true;
    bool nullMove = true;
    bool lateMoveReductions = true;
    bool killers = true;
    bool history = true;
    bool checkExtension = true;
    bool exchangePruning = true;    // quiescence leaves out captures that lose material
    bool futility = true;           // shallow nodes far above beta or below alpha
    bool lazyEvaluation = true;     // quiescence nodes decided by material alone
    bool quiescenceTable = true;    // the quiescence reads and writes the table too
    bool ownEvaluation = true;      // the strong evaluation; off, the original one
    bool internalReduction = true;  // a node the table knows nothing of searches a ply less
    bool quietExchange = true;      // shallow moves that lose material in the exchange are left out
    bool razoring = true;           // shallow nodes far below alpha go straight to the quiescence
    bool deepFutility = true;       // the cut far above beta from deeper nodes too
    bool historyPruning = true;     // shallow quiet moves that have failed often are left out
    bool singular = true;      // a table move far better than every other searches a ply deeper
    bool improving = true;     // cuts and reductions weigh whether the evaluation has risen
    bool multiCut = true;      // a node where other moves than the table's also beat beta is cut
    bool cutNode = true;       // late moves are reduced more where a cut-off is expected
    bool continuation = true;  // quiet moves ordered also by how they did after the last two moves
    bool counterMove = true;   // the quiet move that last refuted the opponent's move goes early
    bool correction = true;    // the evaluation is moved by how far searches ran from it, by pawns
    bool network = true;       // the strong evaluation is the network's, where the build has one
};

struct StrongInfo {
    int depth = 0;
    int selectiveDepth = 0;
    int score = 0;  // for the side to move at the root; beyond MateBound a mate
    std::int64_t nodes = 0;
    std::int64_t milliseconds = 0;
    int hashUsage = 0;  // per thousand
    int pvLength = 0;
    Move pv[StrongPlies];
};

class StrongSearch {
public:
    explicit StrongSearch(std::size_t hashMegabytes = TranspositionTable::DefaultMegabytes);

    // The move to play, or the null move when the side to move has none. board is
    // not changed. info holds the last finished iteration (or the partial one whose
    // best move was kept).
    Move FindMove(const Board& board, const StrongLimits& limits, StrongInfo& info);

    void Stop() { stopped_ = interrupted_ = true; }
    // The last search was ended by Stop, the poll or a close request, not by its limits.
    bool Interrupted() const { return interrupted_; }
    void SetHashSize(std::size_t megabytes) { table_.Resize(megabytes); }
    void ClearHash();
    TranspositionTable& Table() { return table_; }
    // Nodes of the latest search, counted from its start.
    std::int64_t NodesSearched() const { return nodes_; }

    // Asked every few thousand nodes; true stops the search. The default pumps one
    // message of the search host and stops on a close request.
    std::function<bool()> poll;
    // Told after every finished iteration.
    std::function<void(const StrongInfo&)> onIteration;
    StrongFeatures features;

private:
    struct PlyState {
        Move pv[StrongPlies];
        int pvLength = 0;
        Move killers[2];
        int halfmoves = 0;
        // The position's table key, worked out once by the move that led here.
        std::uint64_t key = 0;
        // Both sides' pawns alone, the same way.
        std::uint32_t pawnKey = 0;
        int staticEvaluation = 0;
        // Left out of this ply's moves: the search that asks whether the table's
        // move is the only good one.
        Move excluded;
        ReversibleMove undo;
        // The network's layers for this ply's position, once worked out.
        NetworkAccumulator layers;
        bool layered = false;
    };

    // Positions already evaluated, by key: the quiescence meets the same ones often.
    struct EvaluationSlot {
        std::uint64_t key = 0;
        int value = 0;
    };
    static constexpr std::size_t EvaluationSlots = std::size_t{1} << 16;
    // Past this many moves back, the network's layers are added up afresh.
    static constexpr int NetworkRefreshPlies = 8;

    // cutNode: a null-window node expected to fail high, as a late move's node is;
    // the first move below such a node leads to one expected to fail low, and so on.
    int Search(Board& board, int alpha, int beta, int depth, int ply, bool allowNull, bool cutNode);
    int Quiesce(Board& board, int alpha, int beta, int ply, bool firstPly);
    // Scores the generated moves for ordering: the table's move first, then good
    // captures, killers, quiet moves by their history, losing captures last.
    void ScoreMoves(const Board& board, const Move* moves, int count, const Move& tableMove,
        int ply, int* scores) const;
    // Makes the move, pushing the history; false (and nothing made) when it leaves
    // the king attacked.
    bool Make(Board& board, const Move& move, int ply);
    void Unmake(Board& board, int ply);
    bool IsDrawn(const Board& board, int ply) const;
    // The evaluation for the side to move, kept inside the mate scores.
    int StaticEvaluation(const Board& board, std::uint64_t key, int ply);
    // The same, read from the node's table entry when that keeps one (not where the
    // node was in check).
    int NodeEvaluation(const Board& board, std::uint64_t key, const TableEntry* entry, int ply);
    bool UsesNetwork() const { return features.network && DefaultStrongNetwork() != nullptr; }
    // The network's evaluation, from the layers kept ply by ply.
    int NetworkValue(const Board& board, int ply);
    // The evaluation moved by what searches of positions with the same pawns found.
    int Corrected(const Board& board, int evaluation, int ply) const;
    // Learns from a finished node how far its search ran from its evaluation.
    void UpdateCorrection(const Board& board, int evaluation, int best, int depth, int ply);
    void CheckLimits();
    void UpdateHistory(const Move& move, int depth, const Move* tried, int triedCount, int ply,
        const Board& board);
    // [piece][dest] of the moves that followed one move.
    using FollowUpScores = std::int16_t[16][64];
    // The scores of the moves that followed the move made back plies above ply, or
    // nullptr where there is none: above the root, or a null move.
    FollowUpScores* FollowUps(int ply, int back) const;
    // The quiet move that last refuted the move leading to ply, or the null move.
    Move CounterMove(int ply) const;
    // A quiet move's history, with the scores it earned after the last two moves.
    int QuietScore(const Board& board, const Move& move, int ply) const;
    std::int64_t Elapsed() const;

    TranspositionTable table_;
    std::unique_ptr<PlyState[]> plies_;
    std::unique_ptr<EvaluationSlot[]> evaluations_;
    // [side][start][dest]: how often a quiet move caused a cut-off, by depth squared.
    int historyScores_[2][64][64] = {};
    // [piece][dest] of a move, then [piece][dest] of a quiet move that followed it
    // one or two plies later: how often that one caused a cut-off.
    std::unique_ptr<FollowUpScores[][64]> followUps_;
    // [side][the pawns' key, its low bits]: how far searches of positions with these
    // pawns came out from their evaluation, CorrectionGrain to a point of the score.
    static constexpr std::size_t CorrectionSlots = std::size_t{1} << 14;
    int corrections_[2][CorrectionSlots] = {};
    // [piece][dest] of a move: the quiet move that last refuted it.
    Move counterMoves_[16][64];
    // Which evaluation the kept scores (the table's and the cache's) come from.
    enum class Evaluator { Original, HandWritten, Network };
    Evaluator evaluatedBy_ = Evaluator::HandWritten;
    StrongLimits limits_;
    std::int64_t startMs_ = 0;
    std::int64_t nodes_ = 0;
    int selectiveDepth_ = 0;
    bool stopped_ = false;
    bool interrupted_ = false;
    Move rootBest_;
    int rootScore_ = 0;
    int rootDepth_ = 0;
};
