/*
 * Turns games into PGN and back. A game from the live record or from a slot's text is gathered
 * into a PgnGame, given its result by Judge and put through WritePgn, for the archive file or the
 * caller's string. The other way, the moves ReadPgn finds are played into a fresh record, built
 * into slot text and replayed as a trial before the registry key is written. Nothing is kept
 * between calls, and the slot functions explain a refusal in problem.
 */
#include "game/pgn_archive.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "game/saved_games.h"
#include "platform/clock/clock.h"
#include "rules/board_history.h"
#include "rules/notation.h"

namespace {

// tm_year counts from 1900 and tm_mon from 0, so 124, 0 and 5 give "2024.01.05".
std::string DateText(const std::tm& date)
{
    char text[32];
    std::snprintf(
        text, sizeof text, "%04d.%02d.%02d", date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
    return text;
}

std::tm Today() { return platform::LocalTime(platform::WallClockSeconds()); }

// The game's result: the one given when it is finished, else what the moves show.
void Judge(PgnGame& game, GameResult result)
{
    // A finished result goes before the moves, because a resignation or a flag fall leaves no
    // trace in them.
    if (!result.Finished())
        result = JudgeGame(game.start, game.moves);
    game.result = result.outcome;
    game.comment = GameEndText(result.reason);
}

// The [Name "value"] lines of a slot's text between its title line and its moves.
std::vector<PgnTag> SlotTags(std::string_view text)
{
    std::vector<PgnTag> tags;
    // Starting at the first line break skips the title, so a title that begins with '[' is not
    // taken for a tag.
    std::size_t pos = text.find('\n');
    while (pos != std::string_view::npos && pos + 1 < text.size()) {
        const std::size_t start = pos + 1;
        pos = text.find('\n', start);
        std::string_view line =
            text.substr(start, pos == std::string_view::npos ? pos : pos - start);
        if (line.empty() || line[0] != '[')
            continue;
        const std::size_t blank = line.find(' ');
        const std::size_t open = line.find('"');
        const std::size_t close = line.rfind('"');
        // For [White "A B"] blank is 6, open 7 and close 11, which gives the name White and the
        // value A B. A line with a single quote mark, or with a quote before its first space, is
        // passed over.
        if (blank == std::string_view::npos || open == std::string_view::npos || close <= open ||
            blank > open)
            continue;
        tags.push_back({std::string(line.substr(1, blank - 1)),
            std::string(line.substr(open + 1, close - open - 1))});
    }
    return tags;
}

// What a slot's edit field shows for an imported game: its players, else its event.
std::string TitleOf(const PgnGame& game)
{
    // PGN writes "?" for an unknown value, so it counts as no name. White "Ann" with Black "?"
    // gives "Ann - ?".
    auto known = [](const std::string& value) { return !value.empty() && value != "?"; };
    const std::string white = game.Tag("White"), black = game.Tag("Black");
    if (known(white) || known(black))
        return (known(white) ? white : "?") + " - " + (known(black) ? black : "?");
    if (known(game.Tag("Event")))
        return game.Tag("Event");
    return "PGN game";
}

// The move number and the move as a score sheet shows it: "12... Nf6".
std::string MoveName(const Board& board, const Move& move, int ply)
{
    // ply counts half-moves from 0: ply 22 is White's move 12 and ply 23 gives "12... ". The board
    // must stand before the move, since SanText reads the move from that position.
    return std::to_string(ply / 2 + 1) + (ply % 2 == 1 ? "... " : ". ") + SanText(board, move);
}

}  // namespace

std::string PgnArchivePath(const platform::FolderEnvironment& environment)
{
    std::string data = environment.dataHome;
    // A relative data folder is ignored as if unset, and the home folder must be absolute too. The
    // empty path tells AppendToPgnArchive to give up.
    if (data.empty() || data[0] != '/') {
        if (environment.home.empty() || environment.home[0] != '/')
            return {};
        data = environment.home + "/.local/share";
    }
    return data + "/" + platform::ProgramFolderName + "/" + PgnArchiveFile;
}

PgnGame RecordToPgn(const GameRecord& record, int moves, Side computerSide, const std::tm& date,
    GameResult result, const std::string& engineTag)
{
    PgnGame game;
    game.SetTag("Event", "?");
    game.SetTag("Site", "?");
    game.SetTag("Date", DateText(date));
    game.SetTag("Round", "?");
    game.SetTag("White", computerSide == White ? engineTag : "?");
    game.SetTag("Black", computerSide == White ? "?" : engineTag);
    // A count beyond the record is cut to its length, so Entry is not asked for a move that isn't
    // there.
    moves = std::min(moves, record.Count());
    for (int i = 0; i < moves; ++i)
        game.moves.push_back(record.Entry(i).move);
    // Judged last: without a finished result Judge plays through game.moves, which must be filled
    // by then.
    Judge(game, result);
    return game;
}

bool AppendToPgnArchive(const PgnGame& game)
{
    const std::string path = PgnArchivePath(platform::FolderEnvironment::Current());
    if (path.empty())
        return false;
    std::error_code error;
    // The error code keeps a failure from throwing. It isn't looked at, because a folder that
    // could not be made shows when the file fails to open.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    // One write of the whole game, appended: two programs appending at once keep
    // their games whole.
    const std::string text = WritePgn(game);
    std::ofstream file(path, std::ios::binary | std::ios::app);
    // The flush belongs to the test: buffered text may fail only when it reaches the disk, and the
    // destructor would not report that.
    if (file && file.write(text.data(), static_cast<std::streamsize>(text.size())) && file.flush())
        return true;
    std::fprintf(stderr, "pallomar: the game could not be added to %s\n", path.c_str());
    return false;
}

bool ArchiveFinishedGame(
    const GameRecord& record, Side computerSide, GameResult result, const std::string& engineTag)
{
    // Cursor, not Count: moves that were taken back are not part of the finished game.
    return AppendToPgnArchive(
        RecordToPgn(record, record.Cursor(), computerSide, Today(), result, engineTag));
}

bool ArchiveSavedGame(const GameRecord& record, Side computerSide, const std::string& engineTag)
{
    // The empty result leaves the verdict to the moves. Count takes in the moves after the cursor
    // as well.
    return AppendToPgnArchive(
        RecordToPgn(record, record.Count(), computerSide, Today(), {}, engineTag));
}

bool SlotToPgn(platform::RegistryKey& key, int slot, std::string& pgn, std::string& problem)
{
    problem.clear();
    if (slot < 0 || slot >= SlotCount) {
        // Slots are numbered from 0 in the code and from 1 in messages, so slot 5 is called 6.
        problem = "there is no slot " + std::to_string(slot + 1) + " (the slots are 1 to " +
            std::to_string(SlotCount) + ")";
        return false;
    }
    const std::string text = ReadSlot(key, slot);
    if (text.empty()) {
        problem = "slot " + std::to_string(slot + 1) + " holds no game";
        return false;
    }
    Board board;
    GameRecord record;
    BoardHistory history;
    const ReplayOutcome outcome = ReplaySavedGame(text, board, record, history);
    // A replay that stops early is still written out, so a caller has to look at problem even when
    // the result is true.
    if (!outcome.complete)
        problem = "slot " + std::to_string(slot + 1) + ": " + ReplayMessage(outcome) +
            "; the moves before it are written";
    PgnGame game;
    game.tags = SlotTags(text);
    for (int i = 0; i < record.Count(); ++i)
        game.moves.push_back(record.Entry(i).move);
    GameResult stored;
    // The slot's Result tag can hold an ending that its moves don't show. Judge falls back on the
    // moves when the tag gives no finished result.
    stored.outcome = OutcomeOfToken(game.Tag("Result"));
    Judge(game, stored);
    pgn = WritePgn(game);
    return true;
}

bool StorePgnInSlot(
    platform::RegistryKey& key, int slot, std::string_view text, std::string& problem)
{
    problem.clear();
    if (slot < 0 || slot >= SlotCount) {
        problem = "there is no slot " + std::to_string(slot + 1) + " (the slots are 1 to " +
            std::to_string(SlotCount) + ")";
        return false;
    }
    PgnGame game;
    PgnError error;
    if (!ReadPgn(text, game, &error)) {
        problem = error.message;
        return false;
    }
    if (!game.StandardStart() || game.firstMoveNumber != 1) {
        problem = "the game starts from a position of its own (its FEN tag); a slot holds "
                  "games from the initial position only";
        return false;
    }
    // The moves as the game itself writes them into its record.
    Board board;
    GameRecord record;
    for (const Move& move : game.moves) {
        char san[32] = {};
        // The text and the reversible move are both made from the position before the move, so
        // MakeMove has to come last.
        SanImage(board, move, san);
        ReversibleMove rm(board, move);
        record.Append(rm, san);
        MakeMove(board, rm);
    }
    std::optional<std::string> saved = BuildSavedGame(TitleOf(game), record, Black, Today());
    if (!saved) {
        problem = "the game is too long for a slot (" + std::to_string(game.moves.size()) +
            " half-moves; a slot holds " + std::to_string(SavedGameCapacity) + " bytes)";
        return false;
    }
    // What a load of the slot would replay: every move, or the slot stays as it was.
    Board loaded;
    GameRecord replayed;
    BoardHistory history;
    const ReplayOutcome outcome = ReplaySavedGame(*saved, loaded, replayed, history);
    // Equal counts mean that the trial replay took every move of the PGN game.
    if (outcome.moves != static_cast<int>(game.moves.size())) {
        // Plays the accepted moves again to reach the position of the refused one. With 5
        // accepted, the refused move has ply 5 and is named "3... " and its text.
        Board at;
        for (int i = 0; i < outcome.moves; ++i)
            MakeMove(at, ReversibleMove(at, game.moves[static_cast<std::size_t>(i)]));
        problem = "move " +
            MoveName(at, game.moves[static_cast<std::size_t>(outcome.moves)], outcome.moves) +
            " would not load back from the slot (" + ReplayMessage(outcome) + ")";
        return false;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(saved->data());
    // The only write to the slot, after every check, so each refusal above leaves the old game in
    // place.
    if (!key.WriteBytes(SlotValueName(slot), {bytes, saved->size()})) {
        problem = "the settings file " + key.File() + " cannot be written";
        return false;
    }
    return true;
}
