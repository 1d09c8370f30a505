/*
 * Ranks the moves of a node so that the search tries the promising ones first. OrderMoves scores a
 * generated list, through ScoreMove at the root and TreeCaptureScore below it, and leaves the
 * sorting to SortMoves, which the search also calls on its root list between iterations. Scoring
 * reads the one killer table held here, so what the search stores there changes later orderings.
 */
#include "engine/move_ordering.h"

#include <utility>

#include "engine/evaluation.h"
#include "rules/attack_table.h"
#include "rules/move_generator.h"

namespace {

KillerTable killers;

// Inside the tree a king captures as cheaply as a pawn.
int CapturerValue(PieceType type) { return type == King ? PieceValue[Pawn] : PieceValue[type]; }

// Both arrays move together, so scores[i] keeps describing moves[i].
void Exchange(Move* moves, std::int32_t* scores, int a, int b)
{
    std::swap(moves[a], moves[b]);
    std::swap(scores[a], scores[b]);
}

}  // namespace

void KillerTable::Clear()
{
    for (Move& entry : entries)
        entry.Reset();
}

void KillerTable::Store(const Move& move, int ply)
{
    if (ply < 0 || ply >= Plies)
        return;
    entries[ply] = move;
}

Move KillerTable::Load(int ply) const
{
    if (ply < 0 || ply >= Plies)
        return Move();
    return entries[ply];
}

bool KillerTable::Matches(const Move& move, int ply) const
{
    return ply >= 0 && ply < Plies && entries[ply] == move;
}

void KillerTable::ShiftDown()
{
    // Ascending order reads each entry before it is overwritten.
    for (int k = 0; k + 1 < Plies; ++k)
        entries[k] = entries[k + 1];
}

KillerTable& Killers() { return killers; }

void SortMoves(Move* moves, std::int32_t* scores, int n)
{
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = gap; i < n; ++i) {
            // The strict comparison leaves equal scores in place and ends the sinking early. With
            // n = 8 the gaps are 4, 2, 1; with n below 2 nothing runs.
            for (int j = i - gap; j >= 0 && scores[j] < scores[j + gap]; j -= gap)
                Exchange(moves, scores, j, j + gap);
        }
    }
}

std::int32_t ScoreMove(const Board& board, const Move& move)
{
    Side o = Opponent(board.sideToMove);
    int d = move.dest;
    // 1. and 2. Captures by their exchange value, or the victim when undefended.
    std::int32_t score = 0;
    if (OnBoard(d) && board.squares[d] != Empty) {
        ExtendedMove x(board, move);
        if (AttackCount(board, d, o) > 0) {
            if (x.kind != Normal) {
                score = 32;
            } else {
                int v = StaticExchange(board, x);
                // A losing exchange is compressed rather than dropped: v = -320 gives -20 + 40 =
                // 20, an even one 40.
                score = v > 0 ? v : v / 16 + 40;
            }
        } else {
            score = PieceValue[TypeOf(board.squares[d])];
        }
    }
    // 3. The root's killer.
    if (Killers().Matches(move, 0))
        score += 30;
    // 4. What the position after the move is worth to the opponent, and checks.
    Board after = board;
    // The record is built from the position before the move, so it must precede MakeMove; the
    // caller's board stays untouched.
    ReversibleMove rm(after, move);
    MakeMove(after, rm);
    score -= PositionalScore(after);
    if (NotInCheck(after) == 0)
        score += 25;
    return score;
}

std::int32_t TreeCaptureScore(const Board& board, const Move& move, int ply)
{
    Piece captured = board.squares[move.dest];
    int V = PieceValue[TypeOf(captured)];
    int A = CapturerValue(TypeOf(board.squares[move.start]));
    std::int32_t score;
    if (Threatened(board, move.dest, captured))
        score = V;
    else
        score = A < V ? V - A : (V - A) / 16 + 30;
    if (Killers().Matches(move, ply))
        score += 30;
    return score;
}

void OrderMoves(const Board& board, Move* moves, int count, int ply)
{
    // 1. Nothing to order.
    if (count <= 0)
        return;
    // 2. At the root the first move stays first unless another scores above 1000.
    if (ply < 1) {
        std::int32_t scores[MoveCapacity];
        scores[0] = 1000;
        for (int i = 1; i < count; ++i)
            scores[i] = ScoreMove(board, moves[i]);
        SortMoves(moves, scores, count);
        return;
    }
    // 3. Inside the tree: the first eight captures and the killer met go to the front.
    constexpr int FrontSize = 8;
    std::int32_t scores[FrontSize];
    int k = 0;
    for (int j = 0; j < count && k < FrontSize; ++j) {
        const Move& m = moves[j];
        Piece captured = board.squares[m.dest];
        bool killer = Killers().Matches(m, ply);
        std::int32_t score;
        if (captured != Empty) {
            score = TreeCaptureScore(board, m, ply);
        } else if (killer) {
            score = 30;
        } else {
            continue;
        }
        // Slots from k to j - 1 hold only moves already passed over, so the swap loses no
        // candidate. It also changes what m refers to, hence the score is taken first.
        if (j != k)
            std::swap(moves[k], moves[j]);
        scores[k] = score;
        ++k;
    }
    // Only the k front moves have scores; the rest stay unsorted behind them.
    if (k > 1)
        SortMoves(moves, scores, k);
}
