#include "game/game_document.h"

#include <algorithm>

#include "engine/evaluation.h"
#include "game/game_commands.h"
#include "game/pgn_archive.h"
#include "game/sound_thread.h"
#include "platform/clock/clock.h"
#include "platform/framework/application.h"
#include "platform/resources/resource_module.h"
#include "platform/window/blocking_wait.h"
#include "rules/attack_table.h"
#include "rules/fen.h"
#include "rules/move_generator.h"
#include "rules/notation.h"

namespace {

// The command window's timers beside the clock's timer 1: the end of the wait that
// shows the computer's move, and another try at Resume once a dialog has closed.
constexpr std::uint32_t ShowMoveTimer = 20;
constexpr std::uint32_t ResumeTimer = 21;
constexpr std::uint32_t ResumeRetryMs = 100;

std::vector<std::uint8_t> BookResource(const char* name)
{
    const platform::Resource* r = platform::FindResourceIn(nullptr, "BOOK", name);
    if (r == nullptr)
        return {};
    return std::vector<std::uint8_t>(r->bytes.begin(), r->bytes.end());
}

platform::Window* MainWindow()
{
    platform::Application* app = platform::Application::Current();
    return app != nullptr ? app->MainWindow() : nullptr;
}

}  // namespace

// Where the document's own posted commands and, until a clock view registers, the
// clock's timer 1 arrive.
class GameDocument::CommandWindow : public platform::Window {
public:
    explicit CommandWindow(GameDocument& document)
        : chess(document)
    {
    }

protected:
    bool OnCommand(int commandId, int code, platform::Window*) override
    {
        return chess.HandleCommand(commandId, code);
    }
    void OnTimer(std::uint32_t timerId) override
    {
        if (timerId == 1) {
            chess.clock.Tick();
        } else if (timerId == ResumeTimer) {
            StopTimer(ResumeTimer);
            chess.Resume();
        }
    }
    // The desktop's close goes to the program's first window, which this one is: it
    // is the main window's to answer (the exit dialog), never a reason to go.
    void OnClose() override
    {
        if (platform::Window* main = MainWindow(); main != nullptr && main != this)
            main->Send(platform::msg::Close);
    }

private:
    GameDocument& chess;
};

GameDocument::GameDocument(platform::RegistryKey& registryKey)
    : key(registryKey)
{
    // Construction order: board and fields above; the clock; the preferences, the
    // history, the book and the engine.
    board.SetInitialPosition();
    result.Clear();
    lastMove.Reset();
    predictedMove.Reset();
    SetSearchHost(this);
    SetSearchClock(&clock);
    preferences = std::make_unique<Preferences>(key);
    rotated = key.ReadNumber(RotationValue, 0) != 0;
    SetRandomizeMoves(preferences->randomizeMoves);
    GameHistory().Clear();
    book = std::make_unique<OpeningBook>(BookResource);
    engine = std::make_unique<SearchEngine>();
    levelPlayer = std::make_unique<LevelPlayer>(*engine);
    levelPlayer->SetLevel(preferences->level);
    commandWindow = std::make_unique<CommandWindow>(*this);
    commandWindow->Create(nullptr, platform::Rect{0, 0, 1, 1}, 0);
    clockWindow = commandWindow.get();
    clock.SetFlagFallHandler([this] { HandleCommand(CommandFlagFall, 0); });
}

GameDocument::~GameDocument()
{
    if (thinking)
        levelPlayer->Stop();
    if (clockWindow != nullptr)
        clockWindow->StopTimer(1);
    // Deferred: the document may go from inside a handler of this very window (the
    // desktop's close, passed on to the main window, ends in a confirmed exit).
    platform::Window::DestroyAndDelete(std::move(commandWindow));
    *alive = false;
    SetSearchClock(nullptr);
    SetSearchHost(nullptr);
    // Writes the rotation and every preference to the registry.
    key.WriteNumber(RotationValue, rotated ? 1 : 0);
    preferences.reset();
}

void GameDocument::OpenEngineLog(const std::string& path)
{
    engineLog.Open(path);
    engineLog.WriteHeader();
}

void GameDocument::SetClockWindow(platform::Window* window)
{
    clockWindow = window != nullptr ? window : commandWindow.get();
}

void GameDocument::StartClock()
{
    ResetPeriods();
    clockWindow->StartTimer(1, 1000);
    clock.ResetClocks();
}

void GameDocument::ShowMessage(const std::string& text)
{
    if (frame != nullptr)
        frame->ShowMessage(text);
}

void GameDocument::PostCommand(int commandId)
{
    if (commandWindow != nullptr)
        commandWindow->PostCommand(commandId);
}

void GameDocument::RefreshAll()
{
    RefreshViews(nullptr, 0);
    if (boardView != nullptr)
        boardView->RepaintNow();
}

// --- the turn flow ---

bool GameDocument::RunWhenIdle(int commandId)
{
    if (!Busy())
        return false;
    heldCommands.push_back(commandId);
    pendingCommand = commandId;
    StopSearch();
    return true;
}

bool GameDocument::TakeHeld(int commandId)
{
    auto held = std::find(heldCommands.begin(), heldCommands.end(), commandId);
    if (held == heldCommands.end())
        return false;
    heldCommands.erase(held);
    if (heldCommands.empty())
        pendingCommand = CommandNone;
    return true;
}

void GameDocument::StopSearch()
{
    if (!thinking)
        return;
    if (preferences->level == OriginalLevel)
        engine->Stop();
    else
        levelPlayer->Stop();
    thinking = false;
}

void GameDocument::RunHeldCommands()
{
    // A step that started before this came round is stopped; it posts this again.
    if (Busy()) {
        StopSearch();
        return;
    }
    // Through the main window as the face's buttons and the keys go, so that the
    // frame's own commands (Exit, Search limits) reach it too.
    std::vector<int> commands;
    commands.swap(heldCommands);
    const std::shared_ptr<bool> stillAlive = alive;
    for (int id : commands) {
        if (platform::Window* main = MainWindow())
            main->SendCommand(id);
        else
            HandleCommand(id, 0);
        // A confirmed exit ends the program, and this document with it.
        if (!*stillAlive)
            return;
    }
    pendingCommand = CommandNone;
    PostCommand(CommandResume);
}

void GameDocument::ComputeReply(PeriodState& period, bool ponder, SearchResult& out, ExtendedMove& move)
{
    // Thinking until the book or the search has a move.
    thinking = true;
    // The book.
    if (preferences->useBook) {
        Move bookMove = book->BookMove(board);
        if (!bookMove.IsNull()) {
            thinking = false;
            move = ExtendedMove(board, bookMove);
            out.Clear();
            out.code = NotInCheck(board) == 0 ? ResultBookInCheck : ResultNormal;
            if (ponder)
                predictedMove = move;
            else
                lastMove = ReversibleMove(board, move);
            return;
        }
    }
    // The search; its own timer ticks the clock meanwhile. It goes on from the
    // think-when-idle search only when the user played the move that search found
    // in the position it searched: the line then belongs to this position.
    bool reuseAllowed = !userToMove && preferences->thinkWhenIdle;
    Move played = lastMove;
    bool fromIdle = reuseAllowed && idleResultValid && record.Cursor() > 0 &&
        record.Last().move.savedHash == idleHash &&
        static_cast<const Move&>(record.Last().move) == played;
    if (fromIdle)
        out = idleResult;
    idleResultValid = false;
    SetRandomizeMoves(preferences->randomizeMoves);
    clockWindow->StopTimer(1);
    ++searchDepth;
    searchStartMs = platform::TickCount64();
    // The computer's own move at a level of the strong search; the idle search and
    // the hint stay the original engine's.
    const bool levelMove = !ponder && levelPlayer->Recipe().search != LevelSearch::Original;
    Move found = levelMove
        ? LevelMove(out)
        : engine->FindMove(clockWindow, board, period.control, out, played, reuseAllowed && fromIdle);
    --searchDepth;
    // A reply that the idle search had already searched deep enough runs no iteration
    // of its own: its figures are that search's, and it is no book move.
    if (fromIdle && out.nodes == 0 && !found.IsNull()) {
        out.nodes = idleResult.nodes;
        out.evaluations = idleResult.evaluations;
        out.completedDepth = std::max(out.completedDepth, idleResult.completedDepth - 1);
    }
    move = ExtendedMove(board, found);
    clockWindow->StartTimer(1, 1000);
    if (ponder)
        predictedMove = move;
    else
        lastMove = ReversibleMove(board, move);
    thinking = false;
}

Move GameDocument::LevelMove(SearchResult& out)
{
    SearchResult unused;
    const Move found = levelPlayer->FindMove(clockWindow, board, TimeControl{}, unused, Move{});
    out.Clear();
    // The log's figures are the strong search's; a move with no nodes would read as
    // the book's.
    out.nodes = std::max<std::int64_t>(levelPlayer->Strong().NodesSearched(), 1);
    // The rest as the original engine gives them, a mate counted from 10000.
    const StrongInfo& info = levelPlayer->LastInfo();
    out.seconds = static_cast<std::int32_t>(info.milliseconds / 1000);
    out.completedDepth = info.depth;
    out.value = std::abs(info.score) < MateBound ? info.score
        : info.score > 0                         ? 10000 - (MateValue - info.score)
                                                 : -10000 + (MateValue + info.score);
    std::copy(info.pv, info.pv + std::min(info.pvLength, SearchPlies), out.moves);
    if (!thinking)
        out.code = ResultAborted;
    else if (found.IsNull())
        out.code = NotInCheck(board) == 0 ? ResultMated : ResultStalemate;
    return found;
}

void GameDocument::ShowComputerMove(const Move& move)
{
    boardView->ShowMoveMarks(move);
    // The computer's time ends when its move is found; the user's starts when it is
    // played.
    const bool charging = clock.running;
    if (charging)
        clock.StopClocks();
    showingMove = true;
    WaitHandlingMessages(ShowMoveMilliseconds);
    showingMove = false;
    if (charging && !clock.running)
        clock.PauseToggle();
    boardView->ClearMarks();
}

void GameDocument::WaitHandlingMessages(std::uint32_t ms)
{
    // The window paints and answers meanwhile; the commands that would change the
    // game are held, as during a search. A timer wakes the wait at its end.
    const std::uint64_t end = platform::TickCount64() + ms;
    if (!commandWindow->StartTimer(ShowMoveTimer, ms)) {
        platform::BlockFor(ms);
        return;
    }
    platform::Message m;
    while (platform::TickCount64() < end) {
        if (!platform::NextMessage(m)) {
            platform::PostQuit(static_cast<int>(static_cast<std::int64_t>(m.first)));
            break;
        }
        if (!platform::PreTranslate(m)) {
            platform::TranslateKeys(m);
            platform::Dispatch(m);
        }
    }
    commandWindow->StopTimer(ShowMoveTimer);
}

TimeControl GameDocument::IdleControl() const
{
    const TimeControl& own = periods[computerSide].control;
    if (own.type == FixedPly)
        return TimeControl{std::clamp(own.value + 1, 1, 20), 0, FixedPly};
    return own;
}

bool GameDocument::IdleSearchDone() const { return idleDone && idleDoneHash == board.hash; }

void GameDocument::Resume()
{
    if (Busy() || !heldCommands.empty())
        return;
    // A dialog's loop would run the search inside it: once it has closed.
    if (platform::Window* main = MainWindow(); main != nullptr && !main->IsEnabled()) {
        commandWindow->StartTimer(ResumeTimer, ResumeRetryMs);
        return;
    }
    if (GameOver())
        return;
    if (!userToMove) {
        // A computer with no move was told it had lost or drawn once, in this position.
        if (!(endShown && endHash == board.hash))
            Go();
        return;
    }
    if (preferences->thinkWhenIdle)
        ThinkWhenIdle();
}

void GameDocument::PlayMove(const Move& move, const SearchResult* searchResult, bool log)
{
    // A null move (the side to move has none, or the search found none) plays
    // nothing and switches no clock.
    if (!move.IsNull()) {
        char san[32] = {};
        SanImage(board, move, san);
        lastMoveText = san;
        ReversibleMove rm(board, move);
        if (log) {
            record.Append(rm, lastMoveText);
            engineLog.WriteMove(board, rm, lastMoveText, record.Count(), searchResult);
        }
        MakeMove(board, rm);
        GameHistory().Push(board, rm);
        ending = JudgeRecord(Record());
        // A game the move ends goes to the PGN archive as it stands.
        if (log && ending.Finished())
            ArchiveFinishedGame(Record(), computerSide, ending, EngineTagNow());
        RefreshAll();
        userToMove = !userToMove;
        TellTurnSign();
    }
    // A move that ends the game by rule says so, unless the search's code does below.
    const bool ended = !move.IsNull() && ending.Finished();
    // Without a search result (the user's move, a replay) the move only ends.
    if (searchResult == nullptr) {
        if (ended) {
            ShowMessage(EndMessage(ending));
            clock.StopClocks();
        } else if (!move.IsNull()) {
            EndOfMove();
        }
        return;
    }
    // The search's code: a game end stops the clocks; otherwise the move ends.
    switch (searchResult->code) {
    case ResultMated:
    case ResultMateInOne:
        ShowMessage(CheckmateText);
        clock.StopClocks();
        break;
    case ResultStalemate:
        ShowMessage(StalemateText);
        clock.StopClocks();
        break;
    case ResultDraw:
        ShowMessage(DrawTextLine);
        clock.StopClocks();
        break;
    default:
        if (move.IsNull())
            break;
        if (ended) {
            ShowMessage(EndMessage(ending));
            clock.StopClocks();
            break;
        }
        EndOfMove();
        if (NotInCheck(board) == 0)
            ShowMessage(CheckText);
        break;
    }
}

bool GameDocument::SetPosition(const char* fen)
{
    Board read = board;
    if (!ReadFen(fen, read))
        return false;
    board = read;
    return true;
}

bool GameDocument::IsLegalUserMove(int start, int destination) const
{
    // Both squares on the board and a piece on the start.
    if (start < 0 || start >= 64 || destination < 0 || destination >= 64 ||
        !IsPiece(board.squares[start]))
        return false;
    // The first generated move with these squares (the first of four promotions).
    Move moves[MoveCapacity];
    int n = MoveGenerator(board).GenerateMoves(moves, false);
    for (int i = 0; i < n; ++i)
        if (moves[i].start == start && moves[i].dest == destination)
            // Legal when it leaves the mover's king unattacked.
            return KeepsKingSafe(board, moves[i]);
    return false;
}

void GameDocument::ResetGame()
{
    // An empty history.
    GameHistory().Clear();
    // An empty record, and the log's line ended and a new column header.
    record.Clear();
    engineLog.EndLine();
    engineLog.WriteHeader();
    // The play state afresh, with the computer on the side not to move.
    ResetGameState(Opponent(board.sideToMove));
}

void GameDocument::ResetGameState(Side computer)
{
    // No last, predicted or shown move.
    lastMove = ReversibleMove();
    predictedMove.Reset();
    lastMoveText.clear();
    // The user to move, no command waiting.
    userToMove = true;
    pendingCommand = CommandNone;
    // Both sides' periods and clocks afresh.
    ResetPeriods();
    clock.ResetClocks();
    // The side the computer plays.
    computerSide = computer;
    // No search result, and no think-when-idle search to go on from.
    result.Clear();
    ForgetIdleSearch();
    endShown = false;
    ending = GameResult{};
    hopelessSearches = 0;
    TellTurnSign();
}

bool GameDocument::DropPiece(int start, int destination)
{
    if (!userToMove || GameOver() || !IsLegalUserMove(start, destination))
        return false;
    lastMove = ReversibleMove(board, start, destination);
    if (!RunWhenIdle(CommandUserMove))
        PostCommand(CommandUserMove);
    return true;
}

// --- periods ---

void GameDocument::ResetPeriods()
{
    ::ResetPeriods(clock, periods, preferences->primary, GameHistory().Top());
}

void GameDocument::ApplyPeriod(Side s) { ::ApplyPeriod(clock, periods[s], s); }

void GameDocument::EndOfMove()
{
    ::EndOfMove(clock, periods, preferences->secondary, GameHistory().Top(), board.sideToMove);
}

platform::Window* GameDocument::CommandTarget() const { return commandWindow.get(); }
