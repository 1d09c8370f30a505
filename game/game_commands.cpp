// The commands of the game document: the turn flow's posted commands and what the
// keyboard and the face's buttons ask of the game.

#include "game/game_commands.h"

#include <algorithm>
#include <cstdio>

#include "engine/evaluation.h"
#include "game/game_document.h"
#include "game/pgn_archive.h"
#include "game/saved_games.h"
#include "game/sound_thread.h"
#include "rules/attack_table.h"

namespace {

// The computer's position is hopeless when its own search scores it a queen or more
// down, two of its moves in a row.
constexpr std::int32_t HopelessScore = -PieceValue[Queen];
constexpr int HopelessRun = 2;

}  // namespace

bool GameDocument::HandleCommand(int commandId, int)
{
    switch (commandId) {
    case CommandLoadGame:
        // Posted again with a slot chosen when a search had to unwind first.
        if (pendingSlot >= 0)
            LoadGame(pendingSlot);
        else
            ChooseGameToLoad();
        return true;
    case CommandSaveGame:
        SaveGame();
        return true;
    case CommandShowMoves:
        ShowGameMoves();
        return true;
    case CommandPreferences:
        EditPreferences();
        return true;
    case CommandTakeBack:
        TakeBack();
        return true;
    case CommandForward:
        Forward();
        return true;
    case CommandRotate:
        Rotate();
        return true;
    case CommandNewGame:
        NewGame();
        return true;
    case CommandNewGameAsBlack:
        NewGame(Black);
        return true;
    case CommandComputerPlays:
        ComputerPlays();
        return true;
    case CommandUserMove:
        UserMove();
        return true;
    case CommandThinkWhenIdle:
        ThinkWhenIdle();
        return true;
    case CommandResume:
        Resume();
        return true;
    case CommandRunHeld:
        RunHeldCommands();
        return true;
    case CommandStopAndGo:
        // Held only to stop the computer's search: the turn goes on after it.
        return true;
    case CommandFlagFall:
        FlagFall();
        return true;
    case CommandGo:
        Go();
        return true;
    case CommandUndoMoves:
        UndoMoves();
        return true;
    case CommandRedoMoves:
        RedoMoves();
        return true;
    case CommandPause:
        Pause();
        return true;
    case CommandHint:
        Hint();
        return true;
    default:
        return false;
    }
}

void GameDocument::UserMove()
{
    // Nothing changes the game while a search runs on it: the idle search stops first.
    if (RunWhenIdle(CommandUserMove))
        return;
    if (boardView != nullptr)
        boardView->ClearMarks();
    int start = lastMove.start;
    int dest = lastMove.dest;
    if (!userToMove || GameOver() || !IsLegalUserMove(start, dest))
        return;
    int promotion = NoPiece;
    if (TypeOf(board.squares[start]) == Pawn && RankOf(dest, board.sideToMove) == 8) {
        promotion = boardView != nullptr ? boardView->ChoosePromotion(Move(start, dest)) : Queen;
        if (promotion != Queen && promotion != Rook && promotion != Bishop && promotion != Knight)
            return;
    }
    lastMove = ReversibleMove(board, start, dest, promotion);
    ExtendedMove played = lastMove;
    PlayMove(lastMove, nullptr, true);
    if (preferences->beepAfterMove)
        AnnounceMove(played);
    PostCommand(CommandResume);
}

void GameDocument::Go()
{
    if (RunWhenIdle(CommandGo))
        return;
    // Over: the end is said again, and nothing is played.
    if (GameOver()) {
        if (*EndMessage(ending) != '\0')
            ShowMessage(EndMessage(ending));
        clock.StopClocks();
        return;
    }
    TurnStep step(*this);
    ExtendedMove m;
    ComputeReply(periods[board.sideToMove], false, result, m);
    // Stopped by a held command: a Go among them asked for the best move so far and
    // is answered by it; any other runs once this has unwound, and the computer
    // searches again after it when it is still its turn.
    if (result.code == ResultAborted && !heldCommands.empty() && !TakeHeld(CommandGo))
        return;
    if (!m.IsNull() && GivesUp()) {
        Resign();
        return;
    }
    if (!m.IsNull() && preferences->showCompMove && boardView != nullptr) {
        ShowComputerMove(m);
        // A Go pressed while the move was shown asked for this very move.
        TakeHeld(CommandGo);
    }
    PlayMove(m, &result, true);
    if (m.IsNull()) {
        endShown = result.code == ResultMated || result.code == ResultStalemate;
        endHash = board.hash;
        return;
    }
    // A mate was said with the move: not again when the other side finds no move.
    endShown = result.code == ResultMateInOne;
    endHash = board.hash;
    if (preferences->beepAfterMove)
        AnnounceMove(m);
    // The computer also plays the next move when Go made it play the user's.
    PostCommand(CommandResume);
}

bool GameDocument::GivesUp()
{
    // Only a move of the computer's own side counts, not one Go plays for the user.
    if (userToMove)
        return false;
    // A book move, a stopped search or a mate it has found breaks the run.
    const bool searched = result.code == ResultNormal && result.completedDepth > 0;
    if (!searched || result.value > HopelessScore) {
        hopelessSearches = 0;
        return false;
    }
    ++hopelessSearches;
    return preferences->canResign && hopelessSearches >= HopelessRun;
}

void GameDocument::Resign()
{
    ending = ResignationOf(board.sideToMove);
    ShowMessage(EndMessage(ending));
    clock.StopClocks();
    engineLog.WriteText("=== The computer resigns");
    engineLog.EndLine();
    ArchiveFinishedGame(Record(), computerSide, ending, EngineTagNow());
    RefreshAll();
    TellTurnSign();
}

void GameDocument::ThinkWhenIdle()
{
    if (RunWhenIdle(CommandThinkWhenIdle))
        return;
    if (!preferences->thinkWhenIdle || !userToMove || IdleSearchDone())
        return;
    TurnStep step(*this);
    PeriodState idle;
    idle.control = IdleControl();
    SearchResult local;
    ExtendedMove m;
    std::uint32_t searched = board.hash;
    ComputeReply(idle, true, local, m);
    // Kept whole, its first move put back, for the computer's next search.
    idleResult = local;
    idleResult.moves[0] = m;
    idleHash = searched;
    idleResultValid = !m.IsNull() && local.nodes != 0;
    // Searched to its limits, it does not start again on this position: the program
    // sleeps until the user moves.
    idleDone = local.code != ResultAborted;
    idleDoneHash = searched;
}

bool GameDocument::TakeBackStep()
{
    if (record.Cursor() == 0) {
        ShowMessage(NothingToTakeBackText);
        return false;
    }
    UnmakeMove(board, record.Last().move);
    record.StepBack();
    GameHistory().Pop();
    if (record.Cursor() > 0) {
        lastMove = record.Last().move;
        lastMoveText = record.Last().text;
    } else {
        lastMove = ReversibleMove();
        lastMoveText.clear();
    }
    result.Clear();
    ForgetIdleSearch();
    hopelessSearches = 0;
    ending = JudgeRecord(record);
    RefreshAll();
    clock.SwitchClock(board.sideToMove);
    userToMove = !userToMove;
    TellTurnSign();
    return true;
}

bool GameDocument::TakeBack()
{
    if (RunWhenIdle(CommandTakeBack))
        return true;
    if (!TakeBackStep())
        return false;
    PostCommand(CommandResume);
    return true;
}

void GameDocument::ForwardStep()
{
    if (!record.StepForward())
        return;
    lastMove = record.Last().move;
    ForgetIdleSearch();
    hopelessSearches = 0;
    PlayMove(lastMove, nullptr, false);
}

void GameDocument::Forward()
{
    if (RunWhenIdle(CommandForward))
        return;
    ForwardStep();
    PostCommand(CommandResume);
}

void GameDocument::ComputerPlaysStep()
{
    // The computer takes the side to move, and so has the turn, whoever had it.
    computerSide = board.sideToMove;
    userToMove = false;
    ForgetIdleSearch();
    hopelessSearches = 0;
    TellTurnSign();
    PostCommand(CommandResume);
}

void GameDocument::ComputerPlays()
{
    if (RunWhenIdle(CommandComputerPlays))
        return;
    ComputerPlaysStep();
}

void GameDocument::NewGameStep()
{
    board.SetInitialPosition();
    if (boardView != nullptr)
        boardView->ClearMarks();
    // The views are refreshed from the emptied record, before the computer may open.
    ResetGame();
    RefreshAll();
    clock.SwitchClock(White);
}

void GameDocument::NewGame()
{
    if (RunWhenIdle(CommandNewGame))
        return;
    NewGameStep();
    PostCommand(CommandResume);
}

void GameDocument::NewGame(Side userSide)
{
    // The rotation is set before a search is stopped: the command posted again for
    // White is the plain new game, which leaves the rotation as it finds it.
    rotated = userSide == Black;
    if (RunWhenIdle(userSide == Black ? CommandNewGameAsBlack : CommandNewGame))
        return;
    NewGameStep();
    if (userSide == Black)
        ComputerPlaysStep();
    else
        PostCommand(CommandResume);
}

void GameDocument::UndoMoves()
{
    if (RunWhenIdle(CommandUndoMoves))
        return;
    // Two moves back. Whoever is then to move moves: with only one there, or pressed
    // while the computer was searching, the computer plays again.
    if (TakeBackStep())
        TakeBackStep();
    PostCommand(CommandResume);
}

void GameDocument::RedoMoves()
{
    if (RunWhenIdle(CommandRedoMoves))
        return;
    ForwardStep();
    ForwardStep();
    PostCommand(CommandResume);
}

void GameDocument::Rotate()
{
    rotated = !rotated;
    RefreshAll();
}

void GameDocument::Pause()
{
    // The clocks stand while the computer's move is shown: after it, this toggles.
    if (showingMove && RunWhenIdle(CommandPause))
        return;
    ShowMessage(clock.running ? ClockStoppedText : ClockStartedText);
    clock.PauseToggle();
}

void GameDocument::FlagFall()
{
    if (RunWhenIdle(CommandFlagFall))
        return;
    ShowMessage(std::string(clock.side == White ? WhiteName : BlackName) + " loses on time!");
    ending = TimeForfeitOf(clock.side);
    ArchiveFinishedGame(Record(), computerSide, ending, EngineTagNow());
    RefreshAll();
    TellTurnSign();
}

void GameDocument::LoadGame(int slot)
{
    pendingSlot = slot;
    // A running search stops first; the held command comes back with the slot.
    if (RunWhenIdle(CommandLoadGame))
        return;
    pendingSlot = -1;
    if (boardView != nullptr)
        boardView->ClearMarks();
    // An empty slot changes nothing.
    std::string text = ReadSlot(key, slot);
    if (text.empty())
        return;
    // The record keeps the moves replayed before a bad token, so it matches the
    // board, and the history holds them for repetitions and take-back.
    engineLog.EndLine();
    ReplayOutcome outcome = ReplaySavedGame(text, board, record, GameHistory());
    if (!outcome.complete)
        ShowMessage(ReplayMessage(outcome));
    // The state of a new game, periods and clocks afresh, with the computer as Black.
    ResetGameState(Black);
    ending = JudgeRecord(Record());
    clock.SwitchClock(board.sideToMove);
    RefreshAll();
    PostCommand(CommandResume);
}

void GameDocument::ChooseGameToLoad()
{
    // A running search stops first; the held command comes back here.
    if (RunWhenIdle(CommandLoadGame))
        return;
    if (boardView != nullptr)
        boardView->ClearMarks();
    // Only a slot the user confirms is loaded; a cancel changes nothing.
    if (dialogs == nullptr)
        return;
    if (const int slot = dialogs->ChooseSlotToLoad(key); slot >= 0)
        LoadGame(slot);
}

void GameDocument::SaveGame()
{
    // Not held: a stopped search of the computer's plays its best move so far once
    // the dialog has closed and the search has unwound.
    StopSearch();
    // The save form saves into the slots itself.
    if (dialogs != nullptr)
        dialogs->SaveToSlots(
            key, [this](int slot, const std::string& title) { return SaveGameToSlot(slot, title); });
}

void GameDocument::ShowGameMoves()
{
    // The list does not stop a search.
    if (dialogs != nullptr)
        dialogs->ShowMoves(MoveListItems());
}

void GameDocument::EditPreferences()
{
    // Not an interruption: the switches the dialog edits are read between moves.
    PreferenceSwitches switches = preferences->CopyOut();
    if (dialogs != nullptr && dialogs->EditPreferences(switches)) {
        preferences->CopyIn(switches);
        SetRandomizeMoves(preferences->randomizeMoves);
    }
}

bool GameDocument::SaveGameToSlot(int slot, const std::string& title)
{
    if (WriteGameToSlot(key, slot, title, record, computerSide, ending.outcome, EngineTagNow())) {
        ArchiveSavedGame(record, computerSide, EngineTagNow());
        return true;
    }
    ShowMessage(SaveErrorText);
    return false;
}

void GameDocument::ApplySearchLimits(const TimeControl& primary, const TimeControl& secondary)
{
    preferences->primary = primary;
    engineLog.WriteText(std::string("=== Primary time control: ") + Describe(primary));
    engineLog.EndLine();
    if (primary.type == Tournament) {
        preferences->secondary = secondary;
        engineLog.WriteText(std::string("=== Secondary time control: ") + Describe(secondary));
        engineLog.EndLine();
    } else {
        preferences->secondary = primary;
        preferences->secondary.type = NoSearchType;
    }
    ResetPeriods();
    ForgetIdleSearch();
    // Confirmed while a search runs (the face's button holds the dialog until none
    // does): the stopped search plays nothing and the turn goes on under the new
    // limits, so the computer moves once.
    RunWhenIdle(CommandStopAndGo);
}

void GameDocument::SetLevel(int level)
{
    if (level < 0 || level >= LevelCount || level == preferences->level)
        return;
    preferences->level = level;
    key.WriteNumber(LevelValue, level);
    levelPlayer->SetLevel(level);
    engineLog.WriteText(std::string("=== Level: ") + LevelByIndex(level).name);
    engineLog.EndLine();
    ForgetIdleSearch();
    TellTurnSign();
    // As for the search limits: a stopped search plays nothing and the computer
    // moves once under the new level.
    RunWhenIdle(CommandStopAndGo);
}

std::vector<std::string> GameDocument::MoveListItems() const
{
    std::vector<std::string> items;
    for (int i = 0; i < record.Count(); i += 2) {
        std::string left = std::to_string(i / 2 + 1) + ". " + record.Entry(i).text;
        if (left.size() <= 8)
            left += '\t';
        items.push_back(left + "\t" + (i + 1 < record.Count() ? record.Entry(i + 1).text : ""));
    }
    return items;
}
