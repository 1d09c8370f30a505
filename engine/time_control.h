#pragma once
// What limits a search, its text form and the time a timed search may spend.

#include <cstdint>

enum SearchType : std::int32_t {
    FixedPly = 0,
    FixedTimePerMove = 1,
    GameInFixedTime = 2,
    Tournament = 3,
    NoSearchType = 4,  // "None": a secondary control not in use
};

// value: plies, seconds per move or moves of the block; minutes: the game's or the
// block's length.
struct TimeControl {
    std::int32_t value = 2;
    std::int32_t minutes = 0;
    std::int32_t type = FixedPly;

    bool operator==(const TimeControl&) const = default;
};

// "6 ply", "10 seconds/move", "game in 5 minutes", "40 moves/10 minutes", "none".
// One buffer shared by all callers, overwritten by each call.
const char* Describe(const TimeControl& control);

// Seconds a timed search may spend. gameLength: half-moves played so far;
// secondsUsed: the clock time the side to move has used before this turn. Never
// zero for a game in fixed time, and defined for any control, however malformed.
std::uint32_t MoveBudget(
    const TimeControl& control, std::int32_t gameLength, std::int32_t secondsUsed);

// The deepest iteration a search under this control may start: the plies of a
// fixed-ply control (0 to 20), else 20.
std::int32_t MaximumDepth(const TimeControl& control);
