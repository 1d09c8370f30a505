#pragma once
// Saved games: six slots "game0" to "game5" under the program's key, each holding
// the game as text: the slot's title line, fixed tag lines and the move text.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "game/game_record.h"
#include "platform/registry/registry_key.h"
#include "rules/board.h"
#include "rules/board_history.h"
#include "rules/game_result.h"

inline constexpr int SlotCount = 6;
// The whole text must fit in this many bytes.
inline constexpr std::size_t SavedGameCapacity = 10000;
// Move text lines stay below this length.
inline constexpr std::size_t MoveLineLimit = 70;
// A move token read back is at most this long.
inline constexpr std::size_t TokenCapacity = 19;
inline constexpr char EngineNameAndVersion[] = "Velmar 1.2a";
// The name the computer's side is given in a saved game: the engine's, and its
// level after it unless that is "Original".
std::string EngineTag(int level);
inline constexpr char SaveErrorText[] = "Error saving file!";

// "game0" .. "game5".
std::string SlotValueName(int slot);

// The text of a slot, read within the value's size whatever bytes it holds; empty
// for a missing value or a slot outside 0..5.
std::string ReadSlot(platform::RegistryKey& key, int slot);
// The first line of a slot's text (what its edit field shows).
std::string SlotTitle(platform::RegistryKey& key, int slot);

// The saved text of the whole record (taken-back entries too), dated date; none
// when it does not fit in SavedGameCapacity bytes. A line feed in the title would
// end the title line early, so it becomes a blank. The result tag holds the game's
// result once it is over, "*" before.
std::optional<std::string> BuildSavedGame(std::string_view title, const GameRecord& record,
    Side computerSide, const std::tm& date, GameOutcome outcome = GameOutcome::Unfinished,
    std::string_view engineTag = EngineNameAndVersion);
// Builds the text with today's date and writes the slot; false when the game does
// not fit or the registry write fails (the slot keeps what it held).
bool WriteGameToSlot(platform::RegistryKey& key, int slot, std::string_view title,
    const GameRecord& record, Side computerSide, GameOutcome outcome = GameOutcome::Unfinished,
    std::string_view engineTag = EngineNameAndVersion);

// The legal move that text names in board, or a move with start InvalidSquare: the
// parse must give one of the generated moves, promotion piece included, that keeps
// the mover's king safe.
Move ParseSavedMove(const Board& board, std::string_view text);

struct ReplayOutcome {
    bool complete = true;  // every token was a legal move
    std::string badToken;  // the first that was not
    // Text after the title and the tags but no move list (no "1" starts one): the
    // slot holds no moves, which the load tells.
    bool noMoves = false;
    int moves = 0;  // moves replayed
};

// Replays a saved text from the initial position: board, record and history end
// up holding the moves read up to the first bad token, each entry's text the token
// as written.
ReplayOutcome ReplaySavedGame(
    std::string_view text, Board& board, GameRecord& record, BoardHistory& history);

// "Illegal or invalid move: %s" with token, as far as it is printable: a byte that
// is no printable character (a slot of binary bytes) shows as "?", and a token
// longer than TokenCapacity characters is cut there, with "...".
std::string InvalidMoveMessage(std::string_view token);
inline constexpr char NoMovesText[] = "The saved game holds no moves.";
// What a load tells when its replay was not complete: the bad token, or that the
// slot holds no moves.
std::string ReplayMessage(const ReplayOutcome& outcome);
