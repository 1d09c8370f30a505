#pragma once
// The game document: the position, the engine and the book, whose turn it is, and
// the turn flow between the user's moves and the computer's replies. It is also the
// engine's host on the window layer (timers, the one-message pump, close requests),
// in game/engine_host.cpp; its commands are in game/game_commands.cpp.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/level.h"
#include "engine/opening_book.h"
#include "engine/search_engine.h"
#include "engine/search_host.h"
#include "game/clock.h"
#include "game/engine_log.h"
#include "game/game_commands.h"
#include "game/game_end.h"
#include "game/game_record.h"
#include "game/ports.h"
#include "game/preferences.h"
#include "game/saved_games.h"
#include "platform/framework/document.h"
#include "platform/window/window.h"
#include "rules/board.h"
#include "rules/move.h"

// Where the board's rotation is kept between runs, under the settings key.
inline constexpr char RotationValue[] = "turned";

class GameDocument : public platform::Document, public SearchHost {
public:
    // The settings key holds the preferences, the saved games and the board's
    // rotation; it must outlive this.
    explicit GameDocument(platform::RegistryKey& key);
    ~GameDocument() override;

    // --- the turn flow ---
    // Nothing changes the game while a search runs or the computer's move is being
    // shown. Every command that would (from a button, a key, the board or a dialog)
    // comes here first: false when the game is idle and the caller runs the command
    // now; true when it is held: a running search is stopped, and once it has unwound
    // the command is sent again through the main window (or to this document when
    // there is none), in the order held, and then the turn goes on.
    bool RunWhenIdle(int commandId);
    // A search is on the stack or the computer's move is being shown.
    bool Busy() const { return turnSteps > 0; }
    bool Thinking() const { return thinking; }
    bool UserToMove() const { return userToMove; }
    // The latest command held while the game was busy; CommandNone when none was.
    int PendingCommand() const { return pendingCommand; }
    void ComputeReply(PeriodState& period, bool ponder, SearchResult& out, ExtendedMove& move);
    // The one way a move enters the game. A null move plays nothing; a result
    // ending the game is still announced.
    void PlayMove(const Move& move, const SearchResult* searchResult, bool log);
    bool IsLegalUserMove(int start, int destination) const;
    void ResetGame();
    // A drop of the board view: a legal move becomes lastMove and CommandUserMove is
    // posted, or held while the idle search unwinds. False when it is not the user's
    // turn or the move is not legal (the view beeps).
    bool DropPiece(int start, int destination);
    // How the game stands; once it is over the board takes no more moves and the
    // computer plays none, until a new game, a take back or a load.
    const GameResult& Ending() const { return ending; }
    bool GameOver() const { return ending.Finished(); }
    // 2056: the engine's best move for the user, marked on the board until the user
    // moves; never played. A beep while the computer has the turn or the game is over.
    void Hint();
    // The game kept for the next start in the file at path (game/resume.h), or the
    // file removed when the player turned resuming off.
    void KeepForResume(const std::string& path);
    // The game of the file at path taken up; false, the game left as it is, when
    // resuming is off or the file is missing or does not read back whole.
    bool RestoreResumed(const std::string& path);
    bool ResumeEnabled();

    // --- periods and clocks ---
    void ResetPeriods();
    void ApplyPeriod(Side s);
    void EndOfMove();

    // --- commands: each answers the command of its name (game/command_ids.h) ---
    bool HandleCommand(int commandId, int code) override;
    void UserMove();
    void Go();
    void ThinkWhenIdle();
    // The turn goes on. The computer plays when it is its turn, the idle search
    // starts when it is the user's and it has not yet searched this position; nothing
    // happens while the game is busy, a command is held or a dialog is open.
    void Resume();
    bool TakeBack();  // true when a move was taken back or the command re-posted
    void Forward();
    void ComputerPlays();
    void NewGame();
    // The NEW_GAME button's choice: rotation, the new game and, when the user takes
    // Black, the computer's start, all once the engine is idle.
    void NewGame(Side userSide);
    void UndoMoves();
    void RedoMoves();
    void Rotate();
    // The board drawn from Black's side; kept under the settings key between runs.
    bool Rotated() const { return rotated; }
    void SetRotated(bool on) { rotated = on; }
    void Pause();
    void FlagFall();
    // The computer gives up instead of moving: the user wins.
    void Resign();
    // The face's sound button: both beeps, each switched over.
    void ToggleSoundEffects() { preferences->ToggleSoundEffects(); }
    // The load form of the slot dialog, once the engine is idle, then the
    // chosen slot's game.
    void ChooseGameToLoad();
    // Once a slot is chosen. An empty slot changes nothing.
    void LoadGame(int slot);
    // Stops the engine and opens the save form, which calls SaveGameToSlot.
    void SaveGame();
    bool SaveGameToSlot(int slot, const std::string& title);
    void ShowGameMoves();
    void EditPreferences();
    // Search limits confirmed: the new controls, their log lines, both periods anew.
    void ApplySearchLimits(const TimeControl& primary, const TimeControl& secondary);
    // The playing level chosen (0 to 7, engine/level.h): kept under the settings key
    // at once, its line in the engine log when it changes; a search running for the
    // computer's move is stopped, and the computer moves once under the new level.
    void SetLevel(int level);
    int Level() const { return preferences->level; }
    // The name the computer plays under in a saved game.
    std::string EngineTagNow() const { return EngineTag(preferences->level); }
    // The Game Moves list: one item per full move.
    std::vector<std::string> MoveListItems() const;

    // --- the windows ---
    void SetBoardView(BoardViewPort* view) { boardView = view; }
    void SetFrame(FramePort* port) { frame = port; }
    void SetTurnSign(TurnSignPort* sign) { turnSign = sign; }
    // The dialogs the commands open; without them, the commands that need one do nothing.
    void SetDialogs(DialogPort* port) { dialogs = port; }
    // The window whose timer 1 ticks the clock (the clock view); the document's own
    // command window until one registers.
    void SetClockWindow(platform::Window* window);
    // The moves of the game, which the move list observes.
    GameRecord& Record() { return record; }
    const GameRecord& Record() const { return record; }
    // Opens the engine log at path (replacing what was there) with its column header;
    // until then, and with an empty path, nothing is logged.
    void OpenEngineLog(const std::string& path);
    EngineLog& Log() { return engineLog; }
    // The clock view's first initialisation: the periods, timer 1 and fresh clocks.
    void StartClock();
    Clock& GetClock() { return clock; }
    SearchEngine& Engine() { return *engine; }
    LevelPlayer& Levels() { return *levelPlayer; }
    Preferences& Prefs() { return *preferences; }
    platform::RegistryKey& SettingsKey() { return key; }
    void ShowMessage(const std::string& text);
    void PostCommand(int commandId);

    // --- SearchHost (game/engine_host.cpp) ---
    std::uint32_t StartTimer(
        HostWindow window, std::uint32_t timerId, HostTimerCallback callback) override;
    void StopTimer(HostWindow window, std::uint32_t timerId) override;
    PumpResult PumpOneMessage() override;
    void PostCloseToMainWindow() override;
    void ShowWarning(HostWindow window, const char* text, const char* caption) override;
    std::int64_t Now() override { return ClockSeconds(); }

    // --- what the views show ---
    const Board& Position() const { return board; }
    // Replaces the position by a FEN's as it stands, the side to move included; the
    // record, the history and the clocks stay (ResetGame starts a game from it). False,
    // with nothing changed, when the text does not read as a position.
    bool SetPosition(const char* fen);
    Side ComputerSide() const { return computerSide; }
    // The result of the computer's latest search (cleared by a new game or a take-back).
    const SearchResult& LastResult() const { return result; }
    // The move the think-when-idle search expects of the user.
    const ExtendedMove& PredictedMove() const { return predictedMove; }
    const PeriodState& Period(Side s) const { return periods[s]; }
    BoardViewPort* AttachedBoardView() const { return boardView; }
    // The board view goes: forgotten when it is the one attached.
    void DetachBoardView(const BoardViewPort* view)
    {
        if (boardView == view)
            boardView = nullptr;
    }

private:
    class CommandWindow;
    // The document's own window: its posted commands and, by default, the timers.
    platform::Window* CommandTarget() const;
    // A command step that may run a search or show the computer's move: the game is
    // busy while one is on the stack, and the held commands go once the last ends.
    class TurnStep {
    public:
        explicit TurnStep(GameDocument& document)
            : chess(document)
        {
            ++chess.turnSteps;
        }
        ~TurnStep()
        {
            // Posted, not run: the step's caller may still be a search's message pump.
            if (--chess.turnSteps == 0 && !chess.heldCommands.empty())
                chess.PostCommand(CommandRunHeld);
        }
        TurnStep(const TurnStep&) = delete;
        TurnStep& operator=(const TurnStep&) = delete;

    private:
        GameDocument& chess;
    };

    // The idle search's limits: as deep as the computer's own move would search
    // under the current limits (one ply more, as it starts a move earlier), or the
    // computer's own time for a move.
    TimeControl IdleControl() const;
    bool IdleSearchDone() const;
    // Stops a running search; it unwinds at once.
    void StopSearch();
    // Takes one held commandId back, answered by the step that holds it: false when
    // none is held.
    bool TakeHeld(int commandId);
    void RunHeldCommands();
    // The computer's move marked on the board for a moment, the window answering
    // meanwhile and neither clock charged for it.
    void ShowComputerMove(const Move& move);
    // The level's move for the side to move, out its result code (no figures: the
    // strong search keeps its own).
    Move LevelMove(SearchResult& out);
    void WaitHandlingMessages(std::uint32_t ms);

    bool TakeBackStep();
    void ForwardStep();
    void NewGameStep();
    // What a new game and a loaded one both start from (ResetGame does this after
    // emptying the history and the record): no last, predicted or shown move, the
    // user to move with no command waiting, fresh periods and clocks, computer as the
    // computer's side and no search result.
    void ResetGameState(Side computer);
    void ComputerPlaysStep();
    void RefreshAll();
    void ForgetIdleSearch()
    {
        idleResultValid = false;
        idleDone = false;
    }

    Board board;
    BoardViewPort* boardView = nullptr;
    std::unique_ptr<SearchEngine> engine;
    // The computer's own move at every level but "Original", which is engine's.
    std::unique_ptr<LevelPlayer> levelPlayer;
    SearchResult result;
    PeriodState periods[2];
    // The user's move once dropped, then the move the computer plays.
    ReversibleMove lastMove;
    ExtendedMove predictedMove;
    std::string lastMoveText;
    Side computerSide = Black;
    std::unique_ptr<OpeningBook> book;
    platform::RegistryKey& key;
    std::unique_ptr<Preferences> preferences;
    Clock clock;
    FramePort* frame = nullptr;
    DialogPort* dialogs = nullptr;
    std::unique_ptr<CommandWindow> commandWindow;
    platform::Window* clockWindow = nullptr;
    GameRecord record;
    EngineLog engineLog;
    bool thinking = false;
    bool userToMove = true;
    int pendingCommand = CommandNone;
    int searchDepth = 0;  // FindMove calls on the stack, stopped ones included
    int turnSteps = 0;    // TurnSteps on the stack
    std::vector<int> heldCommands;
    bool showingMove = false;
    bool rotated = false;
    // False once the document has gone: a command it sends on may end the program.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // When the running search started, in milliseconds: the move budget is kept to
    // the millisecond here, where the engine's timer sees whole seconds.
    std::uint64_t searchStartMs = 0;
    int pendingSlot = -1;
    // The latest think-when-idle search, kept so that the computer's search can go
    // on from it when the user plays the predicted move.
    SearchResult idleResult;
    std::uint32_t idleHash = 0;
    bool idleResultValid = false;
    // The idle search of the position with this hash reached its limits.
    std::uint32_t idleDoneHash = 0;
    bool idleDone = false;
    // Go found no move for the computer in the position with this hash, and said so.
    std::uint32_t endHash = 0;
    bool endShown = false;
    GameResult ending;
    // The computer's own searches in a row (the book's moves and stopped searches
    // break the run) that found its position lost by a queen or more; with Can
    // Resign on, the computer resigns at the second.
    int hopelessSearches = 0;
    // Counts the search of result in and says whether the computer resigns now.
    bool GivesUp();
    bool hinting = false;
    TurnSignPort* turnSign = nullptr;
    void TellTurnSign()
    {
        if (turnSign != nullptr)
            turnSign->TurnChanged();
    }
};
