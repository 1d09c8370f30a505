/*
 * Turns a game's moves, a flag fall or a resignation into a result, and a result into the text
 * shown for it.
 */
#include "game/game_end.h"

#include <vector>

#include "game/game_commands.h"

GameResult JudgeRecord(const GameRecord& record)
{
    Board start;
    start.SetInitialPosition();
    std::vector<Move> moves;
    moves.reserve(record.Cursor());
    // Stops at the cursor, so entries past it don't count towards the result; with a cursor of 0,
    // the untouched initial position is judged.
    for (int i = 0; i < record.Cursor(); ++i)
        moves.push_back(record.Entry(i).move);
    return JudgeGame(start, moves);
}

GameResult TimeForfeitOf(Side loser)
{
    // The win goes to the other side: a loser of White gives BlackWins.
    return {loser == White ? GameOutcome::BlackWins : GameOutcome::WhiteWins, GameEnd::TimeForfeit};
}

GameResult ResignationOf(Side loser)
{
    return {loser == White ? GameOutcome::BlackWins : GameOutcome::WhiteWins, GameEnd::Resignation};
}

const char* EndMessage(const GameResult& result)
{
    switch (result.reason) {
    case GameEnd::Checkmate:
        return CheckmateText;
    case GameEnd::Stalemate:
        return StalemateText;
    case GameEnd::Repetition:
    case GameEnd::FiftyMoves:
    case GameEnd::InsufficientMaterial:
        return DrawTextLine;
    // The text names the computer as the one resigning, whichever side lost.
    case GameEnd::Resignation:
        return ComputerResignsText;
    // A time forfeit lands here and yields an empty string, though EndReasonText has words for it.
    default:
        return "";
    }
}

const char* EndReasonText(GameEnd reason)
{
    switch (reason) {
    case GameEnd::Checkmate:
        return CheckmateReasonText;
    case GameEnd::Stalemate:
        return StalemateReasonText;
    case GameEnd::Repetition:
        return RepetitionReasonText;
    case GameEnd::FiftyMoves:
        return FiftyMovesReasonText;
    case GameEnd::InsufficientMaterial:
        return MaterialReasonText;
    case GameEnd::TimeForfeit:
        return TimeForfeitReasonText;
    case GameEnd::Resignation:
        return ResignationReasonText;
    default:
        return "";
    }
}
