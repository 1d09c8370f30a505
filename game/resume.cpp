// The resume file: a header line, then "name numbers" lines, then "moves" and the
// game's text as a slot holds it. Anything that does not read back whole (a missing
// or damaged file, a move the rules refuse) leaves the new game as it is.

#include "game/resume.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

#include "game/game_document.h"
#include "game/saved_games.h"
#include "rules/board_history.h"

namespace {

// Reads one line and accepts it only as name followed by exactly count numbers. With count 1,
// "cursor 12" passes, while "cursor", "cursor x" and "cursor 12 3" fail.
bool ReadLine(std::istream& in, const char* name, std::vector<long long>& values, std::size_t count)
{
    std::string line;
    if (!std::getline(in, line))
        return false;
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word != name)
        return false;
    values.assign(count, 0);
    for (long long& v : values)
        if (!(words >> v))
            return false;
    std::string rest;
    return !(words >> rest);
}

// Both amounts must lie in 0 to 1000 and the type between FixedPly and NoSearchType, so the later
// casts to 32 bits lose nothing.
bool ValidControl(long long value, long long minutes, long long type)
{
    return type >= FixedPly && type <= NoSearchType && value >= 0 && value <= 1000 &&
        minutes >= 0 && minutes <= 1000;
}

}  // namespace

bool GameDocument::ResumeEnabled() { return preferences->resumeGame; }

void GameDocument::KeepForResume(const std::string& path)
{
    if (path.empty())
        return;
    if (!ResumeEnabled()) {
        // With the switch off, the file of an earlier exit is removed, or turning the switch on
        // again could bring back an old game.
        std::remove(path.c_str());
        return;
    }
    std::tm date{};
    std::optional<std::string> moves = BuildSavedGame("resume", record, computerSide, date);
    if (!moves)
        return;
    std::ostringstream out;
    // RestoreResumed reads these lines by position as well as by name, so their order and their
    // count of numbers must change in both methods together.
    out << ResumeHeader << "\n";
    out << "computer " << computerSide << " " << userToMove << "\n";
    // The moves text holds the whole record, taken-back moves included, so the place in it needs a
    // line of its own.
    out << "cursor " << record.Cursor() << "\n";
    // The reader finds these by index: 0 running, 1 side, 2 and 3 the time used by White and
    // Black, 4 countdown, 5 and 6 the limits, 7 the fallen flag.
    out << "clock " << clock.running << " " << clock.side << " " << clock.UsedNow(White) << " "
        << clock.UsedNow(Black) << " " << clock.countdown << " " << clock.limit[White] << " "
        << clock.limit[Black] << " " << clock.flagFell << "\n";
    for (Side s : {White, Black}) {
        const PeriodState& p = periods[s];
        out << "period " << p.control.value << " " << p.control.minutes << " " << p.control.type
            << " " << p.period << " " << p.firstMove << " " << p.carried << "\n";
    }
    for (const TimeControl* c : {&preferences->primary, &preferences->secondary})
        out << "limits " << c->value << " " << c->minutes << " " << c->type << "\n";
    out << "moves\n" << *moves;
    // The text goes to a side file that then takes the real name, so a write that breaks off
    // halfway doesn't damage the previous resume file.
    const std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file.good())
            return;
    }
    std::rename(temporary.c_str(), path.c_str());
}

// Works in two halves: everything is read and checked into locals first, and the game's own state
// is touched only after the last return of false.
bool GameDocument::RestoreResumed(const std::string& path)
{
    if (path.empty() || !ResumeEnabled())
        return false;
    std::ifstream in(path, std::ios::binary);
    std::string header;
    if (!in || !std::getline(in, header) || header != ResumeHeader)
        return false;
    std::vector<long long> side, cursor, clockLine, period[2], limits[2];
    // The tests run from left to right and each takes one line from the stream, so they must stand
    // in the order KeepForResume writes.
    if (!ReadLine(in, "computer", side, 2) || !ReadLine(in, "cursor", cursor, 1) ||
        !ReadLine(in, "clock", clockLine, 8) || !ReadLine(in, "period", period[White], 6) ||
        !ReadLine(in, "period", period[Black], 6) || !ReadLine(in, "limits", limits[0], 3) ||
        !ReadLine(in, "limits", limits[1], 3))
        return false;
    std::string word;
    if (!std::getline(in, word) || word != "moves")
        return false;
    // Takes the rest of the file, line breaks included. The extra parentheses keep this from being
    // read as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if ((side[0] != White && side[0] != Black) || (side[1] != 0 && side[1] != 1))
        return false;
    for (const auto* c : {&period[White], &period[Black], &limits[0], &limits[1]})
        if (!ValidControl((*c)[0], (*c)[1], (*c)[2]))
            return false;
    for (int i = 2; i <= 3; ++i)
        if (clockLine[i] < 0 || clockLine[i] > 1000000)
            return false;
    // The moves on a scratch board first: a game that does not replay whole is no
    // game to take up.
    {
        Board scratch;
        scratch.SetInitialPosition();
        GameRecord check;
        BoardHistory history;
        ReplayOutcome outcome = ReplaySavedGame(text, scratch, check, history);
        // The cursor may equal Count, when nothing was taken back, but not pass it. The stepping
        // back below relies on this range.
        if (!outcome.complete || cursor[0] < 0 || cursor[0] > check.Count())
            return false;
    }
    // The game as it was: the moves, then back to the place in the record.
    board.SetInitialPosition();
    if (boardView != nullptr)
        boardView->ClearMarks();
    GameHistory().Clear();
    record.Clear();
    engineLog.EndLine();
    engineLog.WriteHeader();
    ReplaySavedGame(text, board, record, GameHistory());
    // With 12 moves and a cursor of 10, two moves are undone. Last follows the cursor, so the
    // board is unmade before StepBack. The entries stay in the record for StepForward, and the
    // history is popped in step with the board.
    while (record.Cursor() > cursor[0]) {
        UnmakeMove(board, record.Last().move);
        record.StepBack();
        GameHistory().Pop();
    }
    ResetGameState(static_cast<Side>(side[0]));
    // Last reads the entry before the cursor, which doesn't exist at cursor 0.
    if (record.Cursor() > 0) {
        lastMove = record.Last().move;
        lastMoveText = record.Last().text;
    }
    userToMove = static_cast<std::int32_t>(side[1]);
    // Preferences saves its fields when it goes, so the restored limits also become the stored
    // settings.
    preferences->primary = {static_cast<std::int32_t>(limits[0][0]),
        static_cast<std::int32_t>(limits[0][1]), static_cast<std::int32_t>(limits[0][2])};
    preferences->secondary = {static_cast<std::int32_t>(limits[1][0]),
        static_cast<std::int32_t>(limits[1][1]), static_cast<std::int32_t>(limits[1][2])};
    for (Side s : {White, Black}) {
        const auto& p = period[s];
        periods[s].control = {static_cast<std::int32_t>(p[0]), static_cast<std::int32_t>(p[1]),
            static_cast<std::int32_t>(p[2])};
        periods[s].period = static_cast<std::int32_t>(p[3]);
        periods[s].firstMove = static_cast<std::int32_t>(p[4]);
        periods[s].carried = static_cast<std::int32_t>(p[5]);
    }
    // The clocks: each side's time used, the limits, whose clock runs.
    clock.ResetClocks();
    clock.countdown = clockLine[4] != 0;
    clock.limit[White] = static_cast<std::int32_t>(clockLine[5]);
    clock.limit[Black] = static_cast<std::int32_t>(clockLine[6]);
    if (record.Cursor() > 0)
        clock.SwitchClock(board.sideToMove);
    // The used times are set after the reset and the switch, so neither can overwrite them.
    clock.elapsed[White] = static_cast<std::int32_t>(clockLine[2]);
    clock.elapsed[Black] = static_cast<std::int32_t>(clockLine[3]);
    clock.flagFell = clockLine[7] != 0;
    // PauseToggle flips the state, so it is called only for a clock that runs now but was stored
    // as stopped.
    if (clockLine[0] == 0 && clock.running)
        clock.PauseToggle();
    // The ending isn't in the file: it is judged again from the moves up to the cursor. A fallen
    // flag doesn't show in them, so it is applied afterwards, against the side to move.
    ending = JudgeRecord(record);
    if (clock.flagFell)
        ending = TimeForfeitOf(board.sideToMove);
    TellTurnSign();
    // The views repaint with the next frame: a paint at once, here during start-up,
    // left the board bare on the screen.
    RefreshViews(nullptr, 0);
    clock.Repaint();
    PostCommand(CommandResume);
    return true;
}
