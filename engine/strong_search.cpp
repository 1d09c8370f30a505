#include "engine/strong_search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <type_traits>

#include "engine/evaluation.h"
#include "engine/search_engine.h"
#include "engine/search_host.h"
#include "engine/strong_evaluation.h"
#include "engine/strong_network.h"
#include "rules/attack_table.h"
#include "rules/board_history.h"

namespace {

constexpr int Infinite = MateValue + 1;
// Nodes between two looks at the clock and the poll function.
constexpr int PollInterval = 1024;
// Scores count 64 to a pawn.
constexpr int AspirationWindow = 16;

// Selection, one step at a time: the best scored of moves n..count-1 goes to n, so a
// cut-off early spares sorting the rest.
inline void BringBestForward(Move* moves, int* scores, int n, int count)
{
    int pick = n;
    for (int k = n + 1; k < count; ++k)
        if (scores[k] > scores[pick])
            pick = k;
    std::swap(moves[n], moves[pick]);
    std::swap(scores[n], scores[pick]);
}
constexpr int ReverseFutilityMargin = 96;  // per ply of depth left
constexpr int FutilityMargin = 64;         // plus ReverseFutilityMargin per ply
constexpr int DeltaMargin = 128;
constexpr int DeepFutilityDepth = 7;
constexpr int DeepFutilityMargin = 80;
constexpr int RazorMargin = 256;
constexpr int SingularDepth = 8;
constexpr int SingularMargin = 2;  // per ply of depth
// Below this times the depth a shallow quiet move's history is not worth a look.
constexpr int HistoryPruningLimit = -3000;
constexpr int HistoryLimit = 16384;
// A late quiet move is reduced a ply less (more) for each step of history above
// (below) nothing.
constexpr int HistoryReductionStep = 8192;
// The positional terms seldom pass two pawns: a quiescence node whose material
// alone is that far outside the window needs no full evaluation. Not where a side
// is down to king, queen and two pawns, where the endgame rules score high.
constexpr int LazyMargin = 128;
constexpr int LazyMaterial = 2704;

// The correction to the evaluation counts this much to a point, is learnt from at
// most this weight (of 256) per node, and stays within two pawns.
constexpr int CorrectionGrain = 256;
constexpr int CorrectionWeight = 16;
constexpr int CorrectionLimit = 128 * CorrectionGrain;

// Ordering classes, above and below the history scores of quiet moves.
constexpr int TableMoveScore = 1 << 30;
constexpr int GoodCaptureScore = 1 << 24;
constexpr int KillerScore = 1 << 20;
constexpr int BadCaptureScore = -(1 << 22);

struct ReductionTable {
    std::uint8_t plies[64][64];
};

ReductionTable MakeReductions()
{
    ReductionTable t{};
    for (int d = 1; d < 64; ++d)
        for (int m = 1; m < 64; ++m)
            t.plies[d][m] = static_cast<std::uint8_t>(0.75 + std::log(d) * std::log(m) / 2.25);
    return t;
}

const ReductionTable Reductions = MakeReductions();

std::int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool InCheck(const Board& board)
{
    int k = board.kingSquare[board.sideToMove];
    return OnBoard(k) && AttackCount(board.attacks[k][Opponent(board.sideToMove)]) > 0;
}

bool IsCaptureOrPromotion(const Board& board, const Move& move)
{
    if (board.squares[move.dest] != Empty || move.promotion != NoPiece)
        return true;
    // En passant: a pawn that changes file onto an empty square.
    return TypeOf(board.squares[move.start]) == Pawn && FileOf(move.start) != FileOf(move.dest);
}

// A mate's score counts plies from the root; the table keeps it from the node.
int ToTable(int score, int ply)
{
    return score >= MateBound ? score + ply : score <= -MateBound ? score - ply : score;
}
int FromTable(int score, int ply)
{
    return score >= MateBound ? score - ply : score <= -MateBound ? score + ply : score;
}

// Both sides' pawns, by the book's hash codes of their squares; the search keeps it
// up to date move by move.
std::uint32_t PawnKey(const Board& board)
{
    std::uint32_t key = 0;
    for (Side side : {Black, White}) {
        Piece pawn = MakePiece(Pawn, side);
        for (int slot = 0; slot < PieceSlots; ++slot) {
            int q = board.pieceList[slot][side];
            if (OnBoard(q) && board.squares[q] == pawn)
                key ^= HashCodes[q][pawn];
        }
    }
    return key;
}

bool IsIrreversible(const HistoryEntry& e)
{
    return IsPiece(e.capturedPiece) || TypeOf(e.movedPiece) == Pawn;
}

}  // namespace

StrongSearch::StrongSearch(std::size_t hashMegabytes)
    : table_(hashMegabytes)
    , plies_(std::make_unique<PlyState[]>(StrongPlies + 1))
    , evaluations_(std::make_unique<EvaluationSlot[]>(EvaluationSlots))
    , followUps_(std::make_unique<FollowUpScores[][64]>(16))
{
}

int StrongSearch::StaticEvaluation(const Board& board, std::uint64_t key, int ply)
{
    // Randomized evaluations differ every time: those are not kept.
    EvaluationSlot& slot = evaluations_[key & (EvaluationSlots - 1)];
    if (slot.key == key && key != 0 && !RandomizeMoves())
        return slot.value;
    int value = !features.ownEvaluation ? Evaluate(board).value
        : UsesNetwork()                 ? NetworkValue(board, ply)
                                        : StrongEvaluate(board);
    if (features.ownEvaluation && RandomizeMoves())
        value += RandomOffset();
    value = std::clamp(value, -MateBound + 1, MateBound - 1);
    slot.key = key;
    slot.value = value;
    return value;
}

int StrongSearch::NodeEvaluation(
    const Board& board, std::uint64_t key, const TableEntry* entry, int ply)
{
    if (entry != nullptr && entry->evaluation != -Infinite)
        return entry->evaluation;
    return StaticEvaluation(board, key, ply);
}

int StrongSearch::NetworkValue(const Board& board, int ply)
{
    // The nearest ply on the path whose layers are known, if it is near enough that
    // its moves cost less than adding up every piece again.
    const StrongNetwork& network = *DefaultStrongNetwork();
    int known = ply;
    while (known > 0 && !plies_[known].layered && ply - known < NetworkRefreshPlies)
        --known;
    if (!plies_[known].layered) {
        Accumulate(board, network, plies_[ply].layers);
        plies_[ply].layered = true;
        known = ply;
    }
    for (; known < ply; ++known) {
        AccumulateMove(plies_[known].layers, plies_[known].undo, network, plies_[known + 1].layers);
        plies_[known + 1].layered = true;
    }
    return NetworkEvaluate(plies_[ply].layers, board.sideToMove, network);
}

int StrongSearch::Corrected(const Board& board, int evaluation, int ply) const
{
    if (!features.correction)
        return evaluation;
    int c = corrections_[board.sideToMove][plies_[ply].pawnKey & (CorrectionSlots - 1)];
    return std::clamp(evaluation + c / CorrectionGrain, -MateBound + 1, MateBound - 1);
}

void StrongSearch::UpdateCorrection(
    const Board& board, int evaluation, int best, int depth, int ply)
{
    int& c = corrections_[board.sideToMove][plies_[ply].pawnKey & (CorrectionSlots - 1)];
    int weight = std::min(depth + 1, CorrectionWeight);
    int target = (best - evaluation) * CorrectionGrain;
    c = std::clamp((c * (256 - weight) + target * weight) / 256, -CorrectionLimit, CorrectionLimit);
}

void StrongSearch::ClearHash()
{
    table_.Clear();
    std::fill(evaluations_.get(), evaluations_.get() + EvaluationSlots, EvaluationSlot{});
    for (auto& side : historyScores_)
        for (auto& from : side)
            std::fill(std::begin(from), std::end(from), 0);
    std::fill_n(&followUps_[0][0][0][0], 16 * 64 * 16 * 64, std::int16_t{0});
    for (auto& piece : counterMoves_)
        std::fill(std::begin(piece), std::end(piece), NullMove);
    for (auto& side : corrections_)
        std::fill(std::begin(side), std::end(side), 0);
}

std::int64_t StrongSearch::Elapsed() const { return NowMs() - startMs_; }

Move StrongSearch::FindMove(const Board& position, const StrongLimits& limits, StrongInfo& info)
{
    // 1. The limits, and a fresh start of the per-search state. Kept scores of the
    //    other evaluation would mislead this one.
    Evaluator evaluator = !features.ownEvaluation ? Evaluator::Original
        : UsesNetwork()                           ? Evaluator::Network
                                                  : Evaluator::HandWritten;
    if (evaluator != evaluatedBy_) {
        ClearHash();
        evaluatedBy_ = evaluator;
    }
    limits_ = limits;
    startMs_ = NowMs();
    nodes_ = 0;
    selectiveDepth_ = 0;
    stopped_ = interrupted_ = false;
    table_.NewSearch();
    for (int ply = 0; ply <= StrongPlies; ++ply) {
        plies_[ply].killers[0] = plies_[ply].killers[1] = NullMove;
        plies_[ply].pvLength = 0;
    }
    // Old history counts lose weight instead of vanishing.
    for (auto& side : historyScores_)
        for (auto& from : side)
            for (int& h : from)
                h /= 8;
    std::int16_t* followUp = &followUps_[0][0][0][0];
    for (int k = 0; k < 16 * 64 * 16 * 64; ++k)
        followUp[k] = static_cast<std::int16_t>(followUp[k] / 8);
    info = StrongInfo{};

    // 2. The root's half-move clock: the game's reversible moves since the last
    //    capture or pawn move, over the counter the position started with.
    const BoardHistory& history = GameHistory();
    int halfmoves = 0;
    int i = history.Top() - 1;
    for (; i >= 0 && !IsIrreversible(history.Entry(i)); --i)
        ++halfmoves;
    plies_[0].halfmoves = halfmoves + (i < 0 ? limits.halfmovesBefore : 0);

    // 3. The legal moves: none is no move, and any legal one is the answer until
    //    an iteration finds better, so that even a search stopped at once has one.
    Board board = position;
    plies_[0].key = SearchKey(board);
    plies_[0].pawnKey = PawnKey(board);
    plies_[0].layered = false;
    Move list[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(list, false);
    int legal = 0;
    rootBest_ = NullMove;
    for (int k = 0; k < count; ++k) {
        if (KeepsKingSafe(board, list[k])) {
            if (legal++ == 0)
                rootBest_ = list[k];
        }
    }
    if (legal == 0)
        return NullMove;

    // 4. Iterative deepening; beyond the first iterations inside a window around
    //    the last score, widened on the side that failed.
    int maxDepth = std::clamp(limits.depth, 1, StrongPlies - 1);
    int score = 0;
    for (int depth = 1; depth <= maxDepth; ++depth) {
        int delta = AspirationWindow;
        int alpha = -Infinite, beta = Infinite;
        if (features.aspiration && depth >= 4 && std::abs(score) < MateBound) {
            alpha = std::max(score - delta, -Infinite);
            beta = std::min(score + delta, Infinite);
        }
        Move iterationStartBest = rootBest_;
        for (;;) {
            rootDepth_ = depth;
            int value = Search(board, alpha, beta, depth, 0, false, false);
            if (stopped_)
                break;
            if (value <= alpha) {
                beta = (alpha + beta) / 2;
                alpha = std::max(value - delta, -Infinite);
            } else if (value >= beta) {
                beta = std::min(value + delta, Infinite);
            } else {
                score = value;
                break;
            }
            delta += delta / 2;
            if (delta > 1024)
                alpha = -Infinite, beta = Infinite;
        }
        // 5. A stopped iteration counts only when a root move it finished beat
        //    the last one's best; the info then shows that move's score.
        if (stopped_) {
            if (!(rootBest_ == iterationStartBest) && depth > 1) {
                info.score = rootScore_;
                info.pvLength = 1;
                info.pv[0] = rootBest_;
            }
            break;
        }
        info.depth = depth;
        info.score = score;
        info.selectiveDepth = selectiveDepth_;
        info.pvLength = plies_[0].pvLength;
        std::copy(plies_[0].pv, plies_[0].pv + info.pvLength, info.pv);
        info.nodes = nodes_;
        info.milliseconds = Elapsed();
        info.hashUsage = table_.Usage();
        if (onIteration)
            onIteration(info);
        // 6. Past the soft limit a new iteration would not finish; one legal move
        //    needs no second look, and a found mate no deeper one.
        if (limits.softMs > 0 && Elapsed() >= limits.softMs)
            break;
        if ((limits.softMs > 0 || limits.hardMs > 0) && legal == 1 && depth >= 2)
            break;
        if (std::abs(score) >= MateBound && depth >= 2 * (MateValue - std::abs(score)) + 2)
            break;
    }
    info.nodes = nodes_;
    info.milliseconds = Elapsed();
    if (info.pvLength == 0 || !(info.pv[0] == rootBest_)) {
        info.pv[0] = rootBest_;
        info.pvLength = 1;
    }
    return rootBest_;
}

void StrongSearch::CheckLimits()
{
    if (limits_.hardMs > 0 && Elapsed() >= limits_.hardMs)
        stopped_ = true;
    if (poll) {
        if (poll())
            stopped_ = interrupted_ = true;
    } else if (CurrentSearchHost().PumpOneMessage() == PumpResult::CloseRequest) {
        CurrentSearchHost().PostCloseToMainWindow();
        stopped_ = interrupted_ = true;
    }
}

bool StrongSearch::IsDrawn(const Board& board, int ply) const
{
    // A position seen once before, on the path or in the game, is as good as drawn:
    // whoever could do better would not come back to it.
    if (GameHistory().RepetitionCount(board) >= 2)
        return true;
    if (plies_[ply].halfmoves >= 100)
        return true;
    return SearchEngine::IsDraw(board);
}

bool StrongSearch::Make(Board& board, const Move& move, int ply)
{
    ReversibleMove& undo = plies_[ply].undo;
    std::construct_at(&undo, board, move);
    std::uint32_t pawnKey = plies_[ply].pawnKey;
    if (TypeOf(undo.movedPiece) == Pawn) {
        pawnKey ^= HashCodes[move.start][undo.movedPiece];
        if (move.promotion == NoPiece)
            pawnKey ^= HashCodes[move.dest][undo.movedPiece];
    }
    if (TypeOf(undo.capturedPiece) == Pawn) {
        int taken = undo.kind == EnPassant ? move.start / 8 * 8 + move.dest % 8 : move.dest;
        pawnKey ^= HashCodes[taken][undo.capturedPiece];
    }
    bool resets = undo.IsCapture() || TypeOf(undo.movedPiece) == Pawn;
    MakeMove(board, undo);
    if (!move.IsNull() && !LeftKingSafe(board)) {
        UnmakeMove(board, undo);
        return false;
    }
    plies_[ply + 1].halfmoves = resets || move.IsNull() ? 0 : plies_[ply].halfmoves + 1;
    plies_[ply + 1].layered = false;
    std::uint64_t key = NextSearchKey(board, undo, plies_[ply].key);
    plies_[ply + 1].key = key;
    plies_[ply + 1].pawnKey = pawnKey;
    table_.Prefetch(key);
    if (move.IsNull()) {
        // The history's scan for repetitions stops at an irreversible move: the
        // null move goes in as one, so that no repetition counts across it.
        ExtendedMove barrier = undo;
        barrier.capturedPiece = MakePiece(Pawn, board.sideToMove);
        GameHistory().Push(board, barrier);
    } else {
        GameHistory().Push(board, undo);
    }
    return true;
}

void StrongSearch::Unmake(Board& board, int ply)
{
    UnmakeMove(board, plies_[ply].undo);
    GameHistory().Pop();
}

void StrongSearch::ScoreMoves(const Board& board, const Move* moves, int count,
    const Move& tableMove, int ply, int* scores) const
{
    const PlyState& state = plies_[ply];
    const Move counter = CounterMove(ply);
    for (int k = 0; k < count; ++k) {
        const Move& m = moves[k];
        if (m == tableMove) {
            scores[k] = TableMoveScore;
        } else if (IsCaptureOrPromotion(board, m)) {
            ExtendedMove x(board, m);
            PieceType victim = IsPiece(x.capturedPiece) ? TypeOf(x.capturedPiece) : Empty;
            int order = PieceValue[victim] * 8 - TypeOf(x.movedPiece) +
                (m.promotion == Queen ? PieceValue[Queen] * 8 : 0);
            bool losing = m.promotion == NoPiece &&
                PieceValue[TypeOf(x.movedPiece)] > PieceValue[victim] &&
                StaticExchange(board, x) < 0;
            bool under = m.promotion != NoPiece && m.promotion != Queen;
            scores[k] = (losing || under ? BadCaptureScore : GoodCaptureScore) + order;
        } else if (features.killers && m == state.killers[0]) {
            scores[k] = KillerScore + 1;
        } else if (features.killers && m == state.killers[1]) {
            scores[k] = KillerScore;
        } else if (m == counter) {
            scores[k] = KillerScore - 1;
        } else {
            scores[k] = QuietScore(board, m, ply);
        }
    }
}

StrongSearch::FollowUpScores* StrongSearch::FollowUps(int ply, int back) const
{
    if (!features.continuation || ply < back)
        return nullptr;
    const ReversibleMove& made = plies_[ply - back].undo;
    if (made.IsNull())
        return nullptr;
    return &followUps_[made.movedPiece][made.dest];
}

Move StrongSearch::CounterMove(int ply) const
{
    if (!features.counterMove || ply < 1 || plies_[ply - 1].undo.IsNull())
        return NullMove;
    const ReversibleMove& made = plies_[ply - 1].undo;
    return counterMoves_[made.movedPiece][made.dest];
}

int StrongSearch::QuietScore(const Board& board, const Move& move, int ply) const
{
    if (!features.history)
        return 0;
    int score = historyScores_[board.sideToMove][move.start][move.dest];
    Piece piece = board.squares[move.start];
    for (int back = 1; back <= 2; ++back)
        if (FollowUpScores* followUps = FollowUps(ply, back))
            score += (*followUps)[piece][move.dest];
    return score;
}

void StrongSearch::UpdateHistory(
    const Move& move, int depth, const Move* tried, int triedCount, int ply, const Board& board)
{
    PlyState& state = plies_[ply];
    if (!(state.killers[0] == move)) {
        state.killers[1] = state.killers[0];
        state.killers[0] = move;
    }
    if (ply >= 1 && !plies_[ply - 1].undo.IsNull()) {
        const ReversibleMove& made = plies_[ply - 1].undo;
        counterMoves_[made.movedPiece][made.dest] = move;
    }
    // Gravity: a score moves toward the limit by less the nearer it already is.
    int bonus = std::min(depth * depth, 400);
    // For the int scores and the 16-bit follow-ups alike: the limit keeps both in range.
    auto add = [](auto& h, int b) {
        h = static_cast<std::remove_reference_t<decltype(h)>>(
            h + b - h * std::abs(b) / HistoryLimit);
    };
    Side side = board.sideToMove;
    add(historyScores_[side][move.start][move.dest], bonus);
    for (int k = 0; k < triedCount; ++k)
        if (!(tried[k] == move))
            add(historyScores_[side][tried[k].start][tried[k].dest], -bonus);
    for (int back = 1; back <= 2; ++back) {
        FollowUpScores* followUps = FollowUps(ply, back);
        if (followUps == nullptr)
            continue;
        add((*followUps)[board.squares[move.start]][move.dest], bonus);
        for (int k = 0; k < triedCount; ++k)
            if (!(tried[k] == move))
                add((*followUps)[board.squares[tried[k].start]][tried[k].dest], -bonus);
    }
}

int StrongSearch::Search(
    Board& board, int alpha, int beta, int depth, int ply, bool allowNull, bool cutNode)
{
    PlyState& state = plies_[ply];
    state.pvLength = 0;
    bool root = ply == 0;
    bool pvNode = beta - alpha > 1;

    // 1. Time, the node budget and the poll; a stopped search unwinds with any score.
    if (limits_.nodes > 0 && nodes_ >= limits_.nodes)
        stopped_ = true;
    if ((nodes_ & (PollInterval - 1)) == 0)
        CheckLimits();
    if (stopped_)
        return 0;
    if (ply >= StrongPlies - 1)
        return StaticEvaluation(board, state.key, ply);

    // 2. Draws, then the mate-distance bounds: no line can mate sooner than this.
    if (!root) {
        if (IsDrawn(board, ply))
            return 0;
        alpha = std::max(alpha, -MateValue + ply);
        beta = std::min(beta, MateValue - ply - 1);
        if (alpha >= beta)
            return alpha;
    }

    // 3. A king in check searches one ply deeper; at the horizon, the quiescence.
    bool inCheck = InCheck(board);
    if (inCheck && features.checkExtension && !root)
        ++depth;
    if (depth <= 0)
        return Quiesce(board, alpha, beta, ply, true);
    ++nodes_;
    selectiveDepth_ = std::max(selectiveDepth_, ply);

    // 4. The table: a deep enough score that settles the window ends the node; its
    //    move, whatever it is, only goes first if the generator lists it too.
    const std::uint64_t key = state.key;
    const TableEntry* entry = features.table ? table_.Probe(key) : nullptr;
    Move tableMove = entry != nullptr ? UnpackMove(entry->move) : NullMove;
    const bool excluding = !state.excluded.IsNull();
    if (excluding)
        entry = nullptr;
    // Kept apart: a search below may overwrite the entry.
    const int tableDepth = entry != nullptr ? entry->depth : -1;
    const int tableScore = entry != nullptr ? FromTable(entry->score, ply) : 0;
    const Bound tableBound = entry != nullptr ? entry->GetBound() : Bound::None;
    if (entry != nullptr && !pvNode && entry->depth >= depth) {
        int s = FromTable(entry->score, ply);
        Bound b = entry->GetBound();
        if (b == Bound::Exact || (b == Bound::Lower && s >= beta) ||
            (b == Bound::Upper && s <= alpha))
            return s;
    }

    // 5. The static evaluation, corrected by what searches found with these pawns,
    //    for the pruning below. A position the table has no move for is searched a
    //    ply less: its ordering is a guess anyway.
    int rawEvaluation = -Infinite;
    int evaluation = -Infinite;
    if (!inCheck) {
        rawEvaluation = NodeEvaluation(board, key, entry, ply);
        evaluation = Corrected(board, rawEvaluation, ply);
    }
    state.staticEvaluation = evaluation;
    // Better than two plies ago, when the same side was to move: the line is
    // going its way, and its moves deserve a closer look.
    const bool improving =
        features.improving && !inCheck && ply >= 2 && evaluation > plies_[ply - 2].staticEvaluation;
    if (features.internalReduction && depth >= 4 && tableMove.IsNull() && !excluding)
        --depth;

    Side side = board.sideToMove;
    const Material& own = board.material[side];
    bool hasPieces = own.NonKingCount() > own.Count(Pawn);
    if (!pvNode && !inCheck && !root && !excluding) {
        // 6. Far above beta near the horizon: the opponent will not allow this.
        //    Far below alpha, only a capture could help: the quiescence decides.
        int futileDepth = features.deepFutility ? DeepFutilityDepth : 3;
        int margin = features.deepFutility ? DeepFutilityMargin : ReverseFutilityMargin;
        if (features.futility && depth <= futileDepth && std::abs(beta) < MateBound &&
            evaluation - margin * (depth - improving) >= beta)
            return evaluation;
        if (features.razoring && depth <= 2 && std::abs(alpha) < MateBound &&
            evaluation + RazorMargin * depth <= alpha) {
            int value = Quiesce(board, alpha, alpha + 1, ply, true);
            if (stopped_)
                return 0;
            if (value <= alpha)
                return value;
        }
        // 7. The null move: if passing still holds beta, a real move will too.
        //    Not in pawn endings, where passing may be the only thing that is bad.
        if (features.nullMove && allowNull && depth >= 2 && hasPieces && evaluation >= beta) {
            int r = 2 + depth / 4 + std::min((evaluation - beta) / 128, 2);
            Make(board, NullMove, ply);
            int value = -Search(board, -beta, -beta + 1, depth - 1 - r, ply + 1, false, !cutNode);
            Unmake(board, ply);
            if (stopped_)
                return 0;
            if (value >= beta)
                return value >= MateBound ? beta : value;
        }
    }

    // 8. The moves, best-looking first.
    Move moves[MoveCapacity];
    int scores[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(moves, false);
    ScoreMoves(board, moves, count, tableMove, ply, scores);

    int best = -Infinite;
    Move bestMove = NullMove;
    int legal = 0;
    Move quietTried[MoveCapacity];
    int quietCount = 0;
    int originalAlpha = alpha;
    bool canPruneQuiet = features.futility && !pvNode && !inCheck && depth <= 3 &&
        evaluation + FutilityMargin + ReverseFutilityMargin * depth <= alpha;

    // The table's move, deep enough and at least this good, is searched a ply deeper
    // when every other move, searched at half the depth, stays well below it.
    int singularExtension = 0;
    if (features.singular && !root && !excluding && depth >= SingularDepth && !tableMove.IsNull() &&
        tableDepth >= depth - 3 && std::abs(tableScore) < MateBound &&
        (tableBound == Bound::Lower || tableBound == Bound::Exact)) {
        int singularBeta = tableScore - SingularMargin * depth;
        state.excluded = tableMove;
        int value =
            Search(board, singularBeta - 1, singularBeta, (depth - 1) / 2, ply, false, cutNode);
        state.excluded = NullMove;
        state.pvLength = 0;
        if (stopped_)
            return 0;
        if (value < singularBeta)
            singularExtension = 1;
        else if (features.multiCut && singularBeta >= beta)
            return singularBeta;
    }
    const int lateMoveCount =
        improving || !features.improving ? 4 + depth * depth * 2 : 2 + depth * depth;
    for (int n = 0; n < count; ++n) {
        BringBestForward(moves, scores, n, count);
        const Move move = moves[n];
        if (excluding && move == state.excluded)
            continue;
        bool quiet = !IsCaptureOrPromotion(board, move);
        bool killer = scores[n] == KillerScore || scores[n] == KillerScore + 1;

        // Near the horizon, once a move holds a score above being mated, a move
        // that hands material over in the exchange on its square is left out.
        if (features.quietExchange && !pvNode && !inCheck && depth <= 4 && best > -MateBound &&
            move.promotion == NoPiece && (quiet || scores[n] < GoodCaptureScore) &&
            StaticExchange(board, ExtendedMove(board, move)) < -(quiet ? 32 : 64) * depth)
            continue;

        // The history the cuts and reductions below weigh: with the follow-ups, a
        // quiet move's own, not its place among the killers.
        const int history = !quiet  ? 0
            : features.continuation ? QuietScore(board, move, ply)
                                    : historyScores_[side][move.start][move.dest];
        if (!Make(board, move, ply))
            continue;
        ++legal;
        bool givesCheck = InCheck(board);

        // 9. Once some move was tried, shallow quiet moves that cannot reach alpha,
        //    and late ones at shallow depth, are left out unless they give check.
        if (quiet && legal > 1 && !givesCheck && features.futility && !pvNode && !inCheck &&
            depth <= 3 && std::abs(alpha) < MateBound &&
            (canPruneQuiet || legal > lateMoveCount ||
                (features.historyPruning && depth <= 2 && !killer &&
                    history < HistoryPruningLimit * depth))) {
            Unmake(board, ply);
            continue;
        }

        // 10. The first move with the full window; the others with a null window,
        //     late quiet ones reduced, and searched again when they beat alpha.
        int newDepth = depth - 1 + (move == tableMove ? singularExtension : 0);
        int value;
        if (legal == 1) {
            value = -Search(board, -beta, -alpha, newDepth, ply + 1, true, !pvNode && !cutNode);
        } else {
            int reduction = 0;
            if (features.lateMoveReductions && depth >= 3 && legal > 3 && quiet && !inCheck &&
                !givesCheck && !killer) {
                reduction = Reductions.plies[std::min(depth, 63)][std::min(legal, 63)];
                if (pvNode)
                    --reduction;
                if (features.improving && !improving)
                    ++reduction;
                if (features.cutNode && cutNode)
                    ++reduction;
                if (features.continuation)
                    reduction -= history / HistoryReductionStep;
                else if (features.history && history > 4000)
                    --reduction;
                reduction = std::clamp(reduction, 0, newDepth - 1);
            }
            value = -Search(board, -alpha - 1, -alpha, newDepth - reduction, ply + 1, true, true);
            if (value > alpha && reduction > 0)
                value = -Search(board, -alpha - 1, -alpha, newDepth, ply + 1, true, !cutNode);
            if (value > alpha && value < beta)
                value = -Search(board, -beta, -alpha, newDepth, ply + 1, true, false);
        }
        Unmake(board, ply);
        if (stopped_)
            return 0;

        // 11. A better move: the line below it becomes the node's line.
        if (value > best) {
            best = value;
            bestMove = move;
            if (value > alpha) {
                alpha = value;
                PlyState& child = plies_[ply + 1];
                state.pv[0] = move;
                std::copy(child.pv, child.pv + child.pvLength, state.pv + 1);
                state.pvLength = child.pvLength + 1;
                if (root) {
                    rootBest_ = move;
                    rootScore_ = value;
                }
                if (value >= beta) {
                    if (quiet)
                        UpdateHistory(move, depth, quietTried, quietCount, ply, board);
                    break;
                }
            }
        }
        if (quiet)
            quietTried[quietCount++] = move;
    }

    // 12. No legal move: mated, or stalemate; with the table's move left out, only
    //     that move was there.
    if (legal == 0)
        return excluding ? alpha : inCheck ? -MateValue + ply : 0;

    Bound bound = best >= beta ? Bound::Lower : alpha > originalAlpha ? Bound::Exact : Bound::Upper;
    // 13. What the search found beside the evaluation, where the evaluation could
    //     have seen it: no capture decided it, and the bound says on which side.
    if (features.correction && !inCheck && !excluding && std::abs(best) < MateBound &&
        (bestMove.IsNull() || !IsCaptureOrPromotion(board, bestMove)) &&
        !(bound == Bound::Lower && best <= evaluation) &&
        !(bound == Bound::Upper && best >= evaluation))
        UpdateCorrection(board, evaluation, best, depth, ply);
    if (features.table && !excluding)
        table_.Store(key, bound == Bound::Upper ? NullMove : bestMove, ToTable(best, ply),
            rawEvaluation, depth, bound);
    return best;
}

int StrongSearch::Quiesce(Board& board, int alpha, int beta, int ply, bool firstPly)
{
    PlyState& state = plies_[ply];
    state.pvLength = 0;
    if (limits_.nodes > 0 && nodes_ >= limits_.nodes)
        stopped_ = true;
    if ((nodes_ & (PollInterval - 1)) == 0)
        CheckLimits();
    if (stopped_)
        return 0;
    ++nodes_;
    selectiveDepth_ = std::max(selectiveDepth_, ply);
    const std::uint64_t key = state.key;
    if (ply >= StrongPlies - 1)
        return StaticEvaluation(board, key, ply);
    if (SearchEngine::IsDraw(board))
        return 0;

    // 1. The table, as in the full-width search; its entries of this search have
    //    depth 0 and end a node only here.
    const TableEntry* entry =
        features.table && features.quiescenceTable ? table_.Probe(key) : nullptr;
    Move tableMove = NullMove;
    if (entry != nullptr) {
        int s = FromTable(entry->score, ply);
        Bound b = entry->GetBound();
        if (b == Bound::Exact || (b == Bound::Lower && s >= beta) ||
            (b == Bound::Upper && s <= alpha))
            return s;
        tableMove = UnpackMove(entry->move);
    }

    // 2. Out of check the side may stand pat on its evaluation and tries only
    //    captures; in check it must answer with every evasion.
    bool inCheck = InCheck(board);
    int best = -Infinite;
    int standPat = -Infinite;
    int rawStandPat = -Infinite;
    if (!inCheck) {
        Side side = board.sideToMove;
        bool lazy = features.lazyEvaluation && board.material[side].value > LazyMaterial &&
            board.material[Opponent(side)].value > LazyMaterial;
        int material = lazy ? MaterialScore(board, side) : 0;
        if (lazy && material - LazyMargin >= beta)
            return material - LazyMargin;
        rawStandPat = NodeEvaluation(board, key, entry, ply);
        standPat = Corrected(board, rawStandPat, ply);
        if (standPat >= beta)
            return standPat;
        alpha = std::max(alpha, standPat);
        best = standPat;
    }
    Move moves[MoveCapacity];
    int scores[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(moves, !inCheck);
    ScoreMoves(board, moves, count, NullMove, ply, scores);
    // The table's move goes first when it is an evasion or a capture worth trying.
    for (int k = 0; k < count; ++k)
        if (moves[k] == tableMove && (inCheck || scores[k] >= GoodCaptureScore))
            scores[k] = TableMoveScore;
    int originalAlpha = alpha;
    Move bestMove = NullMove;
    int legal = 0;
    for (int n = 0; n < count; ++n) {
        BringBestForward(moves, scores, n, count);
        const Move move = moves[n];

        // 3. A capture that loses material in the exchange, or that cannot lift
        //    the score near alpha even if it won the piece for nothing, is left out.
        //    At the first ply of the quiescence a losing capture that gives check
        //    is still tried: a sacrifice that mates is often one.
        bool losing = features.exchangePruning && scores[n] < GoodCaptureScore;
        if (!inCheck && !firstPly && losing)
            continue;
        if (!inCheck && !losing) {
            PieceType victim = TypeOf(board.squares[move.dest]);
            if (move.promotion == NoPiece &&
                standPat + PieceValue[IsPiece(victim) ? victim : Pawn] + DeltaMargin <= alpha)
                continue;
        }
        if (!Make(board, move, ply))
            continue;
        if (!inCheck && losing && !InCheck(board)) {
            Unmake(board, ply);
            continue;
        }
        ++legal;
        int value = -Quiesce(board, -beta, -alpha, ply + 1, false);
        Unmake(board, ply);
        if (stopped_)
            return 0;
        if (value > best) {
            best = value;
            if (value > alpha) {
                alpha = value;
                bestMove = move;
                if (value >= beta)
                    break;
            }
        }
    }
    if (inCheck && legal == 0)
        best = -MateValue + ply;
    // 4. Kept for the next visit, unless the entry there is a deeper search's.
    if (features.table && features.quiescenceTable && (entry == nullptr || entry->depth == 0)) {
        Bound bound = best >= beta  ? Bound::Lower
            : alpha > originalAlpha ? Bound::Exact
                                    : Bound::Upper;
        table_.Store(key, bestMove, ToTable(best, ply), rawStandPat, 0, bound);
    }
    return best;
}
