#include "engine/search_engine.h"

#include <algorithm>
#include <cassert>
#include <cstdarg>
#include <memory>

#include "engine/evaluation.h"
#include "engine/move_ordering.h"
#include "rules/attack_table.h"
#include "rules/game_result.h"
#include "rules/notation.h"

namespace {

constexpr std::int32_t InitialBest = -10000;
constexpr std::int32_t MateScore = 10000;
constexpr std::int32_t AspirationWidth = 250;
// Quiescence plies beyond the depth limit; no node goes deeper.
constexpr int TailLength = 4;

ActiveSearchTable activeSearches;
BoardHistory gameHistory;
std::FILE* traceStream = nullptr;

// One trace line, indented by one blank per ply. Callers that format a move first
// ask Tracing(), so that a search without a trace pays for no text.
void Trace(int ply, const char* format, ...)
{
    if (traceStream == nullptr)
        return;
    std::fprintf(traceStream, "%*s", ply, "");
    va_list args;
    va_start(args, format);
    std::vfprintf(traceStream, format, args);
    va_end(args);
    std::fputc('\n', traceStream);
}

bool Tracing() { return traceStream != nullptr; }

}  // namespace

void SearchResult::Clear()
{
    code = ResultNormal;
    value = 0;
    for (Move& move : moves)
        move.Reset();
    seconds = 0;
    completedDepth = 0;
    depthReached = 0;
    nodes = 0;
    evaluations = 0;
}

ActiveSearchTable& ActiveSearches() { return activeSearches; }

BoardHistory& GameHistory() { return gameHistory; }

void SetSearchTrace(std::FILE* stream) { traceStream = stream; }

SearchEngine::SearchEngine()
    : pathMoves(new ExtendedMove[SearchPlies])
    , iterationBest(new Move[SearchPlies + 1])
    , principalVariation(new Move[SearchPlies])
{
}

void SearchEngine::Stop()
{
    timeUp = 1;
    abortRequested = 1;
}

Move SearchEngine::FindMove(HostWindow hostWindow, const Board& board, const TimeControl& control,
    SearchResult& result, const Move& lastMove, bool reuseAllowed)
{
    SearchHost& host = CurrentSearchHost();
    ActiveSearchTable& active = ActiveSearches();

    // 1. The limits.
    timeControl = control;
    window = hostWindow;
    SearchClock* clock = CurrentSearchClock();
    std::int32_t secondsUsed = clock != nullptr ? clock->SecondsUsed(board.sideToMove) : 0;
    budgetSeconds = MoveBudget(control, GameHistory().Top(), secondsUsed);
    int maxDepth = MaximumDepth(control);

    // 2. A nested search beyond the table's capacity would have no timer either.
    if (active.count >= ActiveSearchTable::Capacity) {
        host.ShowWarning(window, "Too many clocks or timers!", "");
        return Move();
    }
    nodes = 0;
    resultCode = ResultNormal;
    abortRequested = 0;
    timeUp = 0;
    evaluations = 0;
    extensions = 0;
    // A search that starts no iteration reaches no depth.
    depthReached = 0;
    rootSide = board.sideToMove;
    slot = active.count;
    active.searches[active.count++] = this;

    // 3. Reuse: the previous result predicted lastMove. A null lastMove predicts
    // nothing, even though a finished result's entry 0 is null too.
    bool reuse = reuseAllowed && result.completedDepth >= 2 && !lastMove.IsNull() &&
        result.moves[0] == lastMove;
    iterationIndex = reuse ? result.completedDepth - 1 : 0;

    // 4. The principal variation, seeded from the predicted line.
    startTime = host.Now();
    bool seeding = reuse;
    for (int ply = 0; ply < SearchPlies; ++ply) {
        Move seed;
        if (seeding && ply + 1 < SearchPlies)
            seed = result.moves[ply + 1];
        if (seed.IsNull())
            seeding = false;
        principalVariation[ply] = seeding ? seed : Move();
    }

    // 5. The killers of the predicted line are one ply nearer now.
    if (reuse)
        Killers().ShiftDown();
    else
        Killers().Clear();

    // 6. The first iteration builds the root list afresh.
    rootListValid = 0;
    rootCount = 0;

    // 7. The one-second timer.
    timerId = host.StartTimer(window, static_cast<std::uint32_t>(slot + 2), SearchTimerProc);
    if (timerId == 0) {
        host.ShowWarning(window, "Too many clocks or timers!", "");
        --active.count;
        return Move();
    }

    // 8. Iterative deepening.
    Board root = board;
    bool stop = false;
    int firstDepth = iterationIndex >= 1 ? iterationIndex : 1;
    for (int d = firstDepth; d <= maxDepth && !stop && timeUp == 0; ++d) {
        iterationIndex = d - 1;
        depthReached = d;
        iterationDepth = d;
        std::int32_t v = d == firstDepth ? Evaluate(root, &evaluations).value : result.value;
        result.value = SearchRoot(root, v - AspirationWidth, v + AspirationWidth, &stop);
        if (!stop) {
            if (result.value > v + AspirationWidth) {
                Trace(0, "high cutoff, re-searching ...");
                result.value = SearchRoot(root, v + AspirationWidth, 9999, &stop);
            } else if (result.value < v - AspirationWidth) {
                Trace(0, "low cutoff, re-searching ...");
                result.value = SearchRoot(root, -MateScore, v - AspirationWidth, &stop);
            }
        }
        iterationBest[d] = principalVariation[0];
        iterationValue[d] = result.value;
        Trace(0, "%d ply search result: %s   value = %d", d, MoveImage(principalVariation[0]),
            result.value);
        if (observer != nullptr) {
            result.nodes = nodes;
            result.evaluations = evaluations;
            result.depthReached = depthReached;
            result.seconds = static_cast<std::int32_t>(host.Now() - startTime);
            observer->OnIteration(*this, result);
        }
        // A mate within the horizon, either way, ends the deepening.
        if (result.value <= d - MateScore || result.value > 9900)
            break;
    }

    // Every make below the root was unmade.
    assert(root.hash == board.hash && root.sideToMove == board.sideToMove);

    // 9. Free the per-ply buffers; the best root move is the choice.
    FreePlyBuffers();
    Move chosen = principalVariation[0];
    // With no legal move at the root, a move seeded by the reuse test is no move.
    if (resultCode == ResultMated || resultCode == ResultStalemate)
        chosen = Move();

    // 10. The result.
    KillSearchTimer();
    result.seconds = static_cast<std::int32_t>(host.Now() - startTime);
    result.evaluations = evaluations;
    result.nodes = nodes;
    result.code = resultCode;
    result.depthReached = depthReached;
    if (abortRequested == 0 && timeControl.type == FixedPly)
        ++iterationIndex;
    result.completedDepth = iterationIndex;
    for (int ply = 0; ply < SearchPlies; ++ply)
        result.moves[ply] = principalVariation[ply];
    result.moves[0].Reset();

    // 11. Leave the table of running searches.
    --active.count;
    return chosen;
}

std::int32_t SearchEngine::SearchRoot(
    Board& board, std::int32_t alpha, std::int32_t beta, bool* stopFlag)
{
    return SearchNode(board, alpha, beta, 0, true, stopFlag, principalVariation.get());
}

void SearchEngine::KillSearchTimer()
{
    if (timerId != 0) {
        CurrentSearchHost().StopTimer(window, timerId);
        timerId = 0;
    }
}

void SearchEngine::FreePlyBuffers()
{
    for (int ply = 0; ply < SearchPlies; ++ply) {
        undoRecords[ply].reset();
        plyMoves[ply].reset();
        plyLines[ply].reset();
    }
}

void SearchEngine::RecordBest(int ply, const Move& move, Move* parentLine)
{
    // The node's line below it, up to its first null move, then the move itself.
    const Move* own = plyLines[ply].get();
    int i = ply + 1;
    for (; i < SearchPlies && !own[i].IsNull(); ++i)
        parentLine[i] = own[i];
    if (i < SearchPlies)
        parentLine[i] = Move();
    parentLine[ply] = move;
}

std::int32_t SearchEngine::SearchNode(Board& board, std::int32_t alpha, std::int32_t beta, int ply,
    bool pvFlag, bool* stopFlag, Move* parentLine)
{
    assert(ply >= 0 && ply <= SearchPlies);
    // 1. Single replies on the path deepen the search by one ply each.
    bool inCheck = NotInCheck(board) == 0;
    singleReply[ply] = 0;
    int depthLimit = iterationDepth;
    for (int k = 0; k < ply; ++k)
        depthLimit += singleReply[k];
    if (ply == 0)
        rootSearched = 0;

    // 2. A drawn position is worth minus its static evaluation to the side to move.
    if (IsDraw(board)) {
        Trace(0, "draw!");
        if (ply == 0)
            resultCode = ResultDraw;
        return -Evaluate(board, &evaluations).value;
    }

    // 3. The end of the tail.
    if (ply >= extensions + iterationDepth + TailLength || ply >= SearchPlies)
        return Evaluate(board, &evaluations).value;

    // 4. The line that collects the best continuation below this node.
    if (!plyLines[ply])
        plyLines[ply].reset(new Move[SearchPlies]);
    MoveGenerator generator(board);

    // 5. and 6. Beyond the depth limit only captures count, over a stand-pat score;
    // a threatened piece at the horizon opens one full-width node instead.
    bool quiescence = ply >= depthLimit && !inCheck;
    std::int32_t best = InitialBest;
    std::int32_t standPat = InitialBest;
    bool extend = false;
    if (quiescence) {
        EvaluationResult e = Evaluate(board, &evaluations);
        if (ply == depthLimit && e.threatenedCount >= 1) {
            extend = true;
            quiescence = false;
        } else {
            best = standPat = e.value;
            Trace(ply, "cap_score = %d", e.value);
        }
    }

    // 7. The moves.
    int count = 0;
    Move* list = nullptr;
    if (best < beta) {
        if (!plyMoves[ply])
            plyMoves[ply].reset(new Move[MoveCapacity]);
        list = plyMoves[ply].get();
        count = PrepareMoves(board, generator, ply, list, quiescence);
        nodes += count;
        singleReply[ply] = !quiescence && count == 1 ? 1 : 0;
    }

    // 8. The line below starts empty; a single reply extends every child.
    Move* line = plyLines[ply].get();
    if (ply + 1 < SearchPlies)
        line[ply + 1] = Move();
    if (singleReply[ply] != 0)
        extend = true;

    // 9. A mate this quick cannot be bettered here.
    std::int32_t mateLimit = ply == 0 ? 9999 - depthLimit : 9999 - ply;
    int legal = 0;
    int j = 0;
    bool mateFound = false;
    // A node that skipped a move cannot tell that it has none.
    bool skipped = false;

    // 10. The principal move: the first legal one, with the full window.
    while (j < count && best < beta && !*stopFlag) {
        const Move move = list[j++];
        if (!extend && SkipInQuiescence(board, ply, depthLimit, move, inCheck)) {
            if (Tracing())
                Trace(ply, "skipping %s", MoveImage(move));
            skipped = true;
            continue;
        }
        std::int32_t r =
            SearchMove(board, move, ply, alpha, beta, 0, pvFlag, extend, stopFlag, line);
        if (r == DiscardedScore)
            continue;
        legal = 1;
        if (ply == 0) {
            rootMoves[0] = move;
            rootScores[0] = r;
            rootSearched = 1;
        }
        best = std::max(r, standPat);
        RecordBest(ply, move, parentLine);
        mateFound = best >= mateLimit;
        break;
    }

    // 11. The others, with a null window and a re-search.
    while (j < count && best < beta && !mateFound && !*stopFlag) {
        if (legal >= 2 && best >= alpha)
            alpha = best;
        const Move move = list[j++];
        if (!extend && SkipInQuiescence(board, ply, depthLimit, move, inCheck))
            continue;
        if (ply + 1 < SearchPlies)
            line[ply + 1] = Move();
        std::int32_t r =
            SearchMove(board, move, ply, alpha, beta, legal, false, extend, stopFlag, line);
        if (r == DiscardedScore || *stopFlag)
            continue;
        ++legal;
        r = std::max(r, standPat);
        if (r > best) {
            best = r;
            RecordBest(ply, move, parentLine);
            mateFound = best >= mateLimit;
        }
        if (ply == 0) {
            rootMoves[rootSearched] = move;
            rootScores[rootSearched] = r;
            ++rootSearched;
        }
    }

    // 12. Whether every move was looked at or the node stopped early.
    bool allExamined = j == count;
    if (best >= beta)
        Trace(ply, "**CUTOFF**");

    // 13. A recapture on the square just moved to is no killer.
    if (legal > 0) {
        if (best >= beta && (ply == 0 || pathMoves[ply].dest != pathMoves[ply - 1].dest))
            Killers().Store(pathMoves[ply], ply);
        if (ply == 0 && legal == 1 && allExamined)
            *stopFlag = true;
    }

    // 14. No legal move: mate in check, stalemate otherwise, at any depth; the
    // full-width node a threatened piece opens at the horizon is no exception. A
    // node in check beyond the horizon that skipped its quiet evasions knows
    // neither and takes the static value. A quiescence node keeps its stand-pat.
    if (legal == 0 && allExamined && !quiescence) {
        if (skipped) {
            best = Evaluate(board, &evaluations).value;
        } else if (inCheck) {
            best = ply - MateScore;
            if (ply == 0)
                resultCode = ResultMated;
            else if (ply == 1)
                resultCode = ResultMateInOne;
        } else {
            if (ply == 0)
                resultCode = ResultStalemate;
            best = -Evaluate(board, &evaluations).value;
        }
    }

    // 15. and 16. An abort marks the result; a root that looked at every move keeps
    // its list for the next iteration.
    if (abortRequested != 0)
        resultCode = ResultAborted;
    if (ply == 0 && allExamined) {
        rootListValid = 1;
        rootCount = rootSearched;
    }
    return best;
}

std::int32_t SearchEngine::SearchMove(Board& board, const Move& move, int ply, std::int32_t alpha,
    std::int32_t& beta, int movesSearched, bool pvFlag, bool extend, bool* stopFlag, Move* line)
{
    // 1. The window and the move, in the trace.
    if (Tracing()) {
        if (ply == 0)
            Trace(ply, "window = [%d,%d]", alpha, beta);
        Trace(ply, "trying %d. %s", ply, MoveImage(move));
    }

    // 2. The search's positions lie on top of the game's in the history.
    // The record carries the whole attack table: build it in place rather than
    // copy it a second time.
    if (!undoRecords[ply])
        undoRecords[ply].reset(new ReversibleMove(board, move));
    else
        std::construct_at(undoRecords[ply].get(), board, move);
    const ReversibleMove& rm = *undoRecords[ply];
    MakeMove(board, rm);
    BoardHistory& history = GameHistory();
    history.Push(board, rm);

    // 3. to 5. An illegal move is discarded; a legal one has its reply searched, with
    // the full window or with a null window and a re-search.
    std::int32_t r = DiscardedScore;
    Side mover = Opponent(board.sideToMove);
    if (AttackCount(board, board.kingSquare[mover], board.sideToMove) > 0) {
        Trace(ply, "(illegal)");
    } else {
        pathMoves[ply] = rm;
        int extension = extend ? 1 : 0;
        extensions += extension;
        if (pvFlag || movesSearched == 1) {
            // The second legal move of a node gets the full window too.
            r = -SearchNode(board, -beta, -alpha, ply + 1, pvFlag, stopFlag, line);
            if (Tracing())
                Trace(ply, "%d. %s %d%s", ply, MoveImage(move), r, pvFlag ? " (pv)" : "");
        } else {
            r = -SearchNode(board, -alpha - 1, -alpha, ply + 1, false, stopFlag, line);
            Trace(ply, "%d", r);
            if (alpha < r && r < beta) {
                if (ply == 0)
                    Trace(ply, "no cutoff, re-searching... window = [%d,%d]", r, beta);
                else
                    Trace(ply, "no cutoff, re-searching...");
                r = -SearchNode(board, -beta, -r, ply + 1, false, stopFlag, line);
                Trace(ply, "%d", r);
            }
        }
        extensions -= extension;
    }

    // 6. Take the move back.
    UnmakeMove(board, rm);
    history.Pop();

    // 7. to 9. Keep the program responsive, and see whether time is up.
    PumpMessage(stopFlag);
    if (ply == 0)
        EasyMoveStop(movesSearched);
    if (timeUp != 0) {
        *stopFlag = true;
        // A move finished after the stop counts only on the leftmost path.
        if (!pvFlag)
            return DiscardedScore;
    }
    return r;
}

void SearchEngine::PumpMessage(bool* stopFlag)
{
    if (abortRequested == 0) {
        SearchHost& host = CurrentSearchHost();
        if (host.PumpOneMessage() == PumpResult::CloseRequest) {
            // The program is closing: end the search and ask again once it has unwound.
            abortRequested = 1;
            KillSearchTimer();
            host.PostCloseToMainWindow();
        }
    }
    if (abortRequested != 0) {
        timeUp = 1;
        *stopFlag = true;
    }
}

int SearchEngine::PrepareMoves(
    Board& board, MoveGenerator& generator, int ply, Move* list, bool quiescence)
{
    if (ply > 0 || rootListValid == 0) {
        int count = generator.GenerateMoves(list, quiescence);
        OrderMoves(board, list, count, ply);
        return count;
    }
    // Later iterations at the root: the previous iteration's order and scores, the
    // best move first (it wins ties), the others shuffled by their move scores.
    for (int i = 0; i < rootCount; ++i) {
        if (rootMoves[i] == principalVariation[0]) {
            ++rootScores[i];
            break;
        }
    }
    SortMoves(rootMoves, rootScores, rootCount);
    for (int i = 1; i < rootCount; ++i)
        rootScores[i] += ScoreMove(board, rootMoves[i]);
    if (rootCount > 1)
        SortMoves(rootMoves + 1, rootScores + 1, rootCount - 1);
    std::copy(rootMoves, rootMoves + rootCount, list);
    return rootCount;
}

bool SearchEngine::SkipInQuiescence(
    const Board& board, int ply, int depthLimit, const Move& move, bool inCheck) const
{
    int L = extensions + depthLimit;
    // 1. to 3. Full width above the limit, evasions a little beyond it, nothing at the end.
    if (ply < L)
        return false;
    if (ply <= L + 2 && inCheck)
        return false;
    if (ply >= L + 4)
        return true;
    // 4. and 5. Promotions and captures only.
    ExtendedMove x(board, move);
    if (x.kind == Promotion)
        return false;
    if (x.kind != Normal || !x.IsCapture())
        return true;
    // 6. and 7. Captures of threatened pieces and sound exchanges.
    if (Threatened(board, x.dest, x.capturedPiece))
        return false;
    if (StaticExchange(board, x) >= 0)
        return false;
    // 8. to 11. A losing capture is still searched when a friendly slider of a
    // matching kind backs the capturing slider up along its line and no enemy pawn
    // guards the target.
    PieceType mover = TypeOf(x.movedPiece);
    if (mover != Bishop && mover != Rook && mover != Queen)
        return true;
    Side side = board.sideToMove;
    if (PawnAttackerCount(board, x.dest, Opponent(side)) > 0)
        return true;
    int step = LineStep(x.start, x.dest);
    if (step == 0 || IsEdgeSquare(x.start))
        return true;
    for (int v = x.start - step;; v -= step) {
        Piece piece = board.squares[v];
        if (piece != Empty) {
            if (SideOf(piece) != side)
                return true;
            PieceType type = TypeOf(piece);
            if (type == Bishop || type == Rook || type == Queen) {
                bool straight = step == 1 || step == -1 || step == 8 || step == -8;
                if (mover == Rook)
                    return type == Bishop;
                if (mover == Bishop)
                    return type == Rook;
                return straight ? type == Bishop : type == Rook;
            }
        }
        if (IsEdgeSquare(v))
            return true;
    }
}

bool SearchEngine::IsDraw(const Board& board)
{
    // 1. The third occurrence, counting the game and the search path alike.
    if (GameHistory().RepetitionCount(board) >= 3)
        return true;
    // 2. Material that cannot mate.
    return InsufficientMaterial(board);
}

void SearchEngine::EasyMoveStop(int movesSearched)
{
    if (timeControl.type != GameInFixedTime && timeControl.type != Tournament)
        return;
    if (timeUp != 0 || movesSearched < 2 || iterationIndex < 3)
        return;
    std::int64_t elapsed = CurrentSearchHost().Now() - startTime;
    if (3 * elapsed <= static_cast<std::int64_t>(budgetSeconds))
        return;
    if (rootScores[0] <= rootScores[1] + 128)
        return;
    if (!(rootMoves[0] == iterationBest[iterationIndex]) ||
        rootScores[0] < iterationValue[iterationIndex] - 32)
        return;
    timeUp = 1;
}

void SearchTimerProc(std::uint32_t timerId)
{
    // 1. The search that owns the timer.
    ActiveSearchTable& active = ActiveSearches();
    int index = static_cast<int>(timerId) - 2;
    if (index < 0 || index >= active.count)
        return;
    SearchEngine& engine = *active.searches[index];
    // 2. An aborted search keeps no time.
    if (engine.abortRequested != 0)
        return;
    // 3. Whole seconds, compared unsigned.
    if (engine.timeControl.type != FixedPly) {
        auto elapsed = static_cast<std::uint32_t>(CurrentSearchHost().Now() - engine.startTime);
        if (elapsed > engine.budgetSeconds)
            engine.timeUp = 1;
    }
    // 4. The game clock's own timer is stopped while the engine thinks.
    if (SearchClock* clock = CurrentSearchClock())
        clock->Tick();
}
