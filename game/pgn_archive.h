#pragma once
// The game as PGN, for other chess programs: every game saved into a slot and every
// finished game is appended to one file of the player's data folder, and a slot's
// game is written out as PGN or filled from a PGN file.

#include <ctime>
#include <string>
#include <string_view>

#include "game/game_record.h"
#include "game/saved_games.h"
#include "platform/files/program_folders.h"
#include "platform/registry/registry_key.h"
#include "rules/game_result.h"
#include "rules/pgn.h"

inline constexpr char PgnArchiveFile[] = "games.pgn";

// $XDG_DATA_HOME/pallomar/games.pgn ($HOME/.local/share when the variable is unset or
// not an absolute path); empty when neither is known.
std::string PgnArchivePath(const platform::FolderEnvironment& environment);

// The first moves entries of the record, played from the initial position, as a
// game tagged the way a saved game is: dated date, the computer's side named
// engineTag (the engine and its level, as a saved game names them). Its result is
// result when that is finished (a flag fall or a resignation, which only the game
// sees), else what the moves show (mate, a draw by rule), else unfinished; its
// closing comment tells how it ended.
PgnGame RecordToPgn(const GameRecord& record, int moves, Side computerSide, const std::tm& date,
    GameResult result = {}, const std::string& engineTag = EngineNameAndVersion);

// Appends game to the archive of this process's folders, making its folder first.
// False, with a message on standard error, when it cannot be written; the game goes
// on without it.
bool AppendToPgnArchive(const PgnGame& game);

// A game that has just ended: the record's moves up to its cursor, dated today,
// with how it ended. What the end of a game calls.
bool ArchiveFinishedGame(
    const GameRecord& record, Side computerSide, GameResult result, const std::string& engineTag);
// A game just saved into a slot: the whole record, as the slot holds it.
bool ArchiveSavedGame(const GameRecord& record, Side computerSide, const std::string& engineTag);

// Slot slot (0..5) as PGN: its tags and the moves its load replays. False with
// problem set for an empty slot or one outside 0..5; true with problem set when the
// load stops at a bad move (the moves before it are written).
bool SlotToPgn(platform::RegistryKey& key, int slot, std::string& pgn, std::string& problem);

// Stores the first game of a PGN text in slot slot (0..5) as a saved game, titled
// after its players, and checks it the way a load reads it back. False with
// problem set, naming the first move that does not parse or is not legal, and the
// slot as it was, when the text holds no game the slot can take.
bool StorePgnInSlot(
    platform::RegistryKey& key, int slot, std::string_view text, std::string& problem);
