#pragma once
// Games as PGN, the text other chess programs read and write: a writer of one
// game and a reader of the first game of a text. Every move read goes through
// ParseLegalMove on the position it is played in.

#include <string>
#include <string_view>
#include <vector>

#include "rules/board.h"
#include "rules/game_result.h"
#include "rules/move.h"

struct PgnTag {
    std::string name;
    std::string value;
};

struct PgnGame {
    // As read, or as the writer is to give them. The writer puts the seven-tag
    // roster first, in its order (a missing one gets its "unknown" value), then
    // the others as they stand; it writes the Result tag from result and the
    // SetUp and FEN tags from start.
    std::vector<PgnTag> tags;
    Board start;            // the standard start unless a FEN tag names another
    int halfMoveClock = 0;  // the FEN's counters
    int firstMoveNumber = 1;
    std::vector<Move> moves;  // legal, each in the position the ones before it leave
    GameOutcome result = GameOutcome::Unfinished;
    // Written as a comment after the last move (how the game ended); the reader
    // leaves it empty.
    std::string comment;

    // The first tag of that name's value, "" when there is none.
    std::string Tag(std::string_view name) const;
    // Changes the first tag of that name, or adds one at the end.
    void SetTag(std::string_view name, std::string_view value);
    // start is the standard start position, the only one a saved game can begin from.
    bool StandardStart() const;
};

// "Event", "Site", "Date", "Round", "White", "Black", "Result".
extern const char* const PgnRoster[7];

// The game as PGN text, ending in a blank line so that games can follow one
// another in a file. Lines stay under 80 characters; a tag name that is not
// letters, digits and '_' is left out, and a value's line breaks become blanks.
std::string WritePgn(const PgnGame& game);

struct PgnError {
    std::string message;  // for the user: where, and what is wrong
    std::string token;    // the move as written, when a move is at fault
    int line = 0;         // 1 for the first line of the text
    int ply = -1;         // the index in moves that the bad move would have had
};

// Reads the first game of text: its tags, then its moves up to the result, the
// next game's tags or the end of the text. Comments ({...} and ; to the line's
// end), variations (nested), NAGs ($n), the annotation suffixes (! ? !! ?? !? ?!)
// and check signs are skipped, move numbers are not checked, and castling may be
// written with O or 0. The result is the move text's, else the Result tag's.
// On a move that does not parse or is not legal, a FEN tag that is no position,
// an unclosed comment, variation or tag, or a text with no game, returns false
// with error set (when given); game then holds the tags and the moves before
// the fault.
bool ReadPgn(std::string_view text, PgnGame& game, PgnError* error = nullptr);
