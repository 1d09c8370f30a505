#include "engine/time_control.h"

#include <algorithm>
#include <cstdio>

namespace {

char describeBuffer[64];

// A stored control of a type the dialogs never write, or a tournament block of no
// moves, still gets a short search.
constexpr std::uint32_t FallbackBudget = 5;

// A game in fixed time from move 79 on, when the expected game length lies behind:
// what is left is shared as if this many moves remained.
constexpr std::int32_t LateGameMoves = 20;

constexpr std::int32_t DepthLimit = 20;

}  // namespace

const char* Describe(const TimeControl& control)
{
    switch (control.type) {
    case FixedPly:
        std::snprintf(describeBuffer, sizeof describeBuffer, "%d ply", control.value);
        break;
    case FixedTimePerMove:
        std::snprintf(describeBuffer, sizeof describeBuffer, "%ld seconds/move",
            static_cast<long>(control.value));
        break;
    case GameInFixedTime:
        std::snprintf(describeBuffer, sizeof describeBuffer, "game in %d minutes", control.minutes);
        break;
    case Tournament:
        std::snprintf(describeBuffer, sizeof describeBuffer, "%d moves/%d minutes", control.value,
            control.minutes);
        break;
    default:
        std::snprintf(describeBuffer, sizeof describeBuffer, "none");
        break;
    }
    return describeBuffer;
}

std::uint32_t MoveBudget(
    const TimeControl& control, std::int32_t gameLength, std::int32_t secondsUsed)
{
    // 1. Moves played, and 2. how long the game is expected to last.
    std::int32_t movesPlayed = std::max(gameLength, 0) / 2;
    std::int32_t expectedMoves = movesPlayed <= 40 ? 60 : 60 + (movesPlayed - 40) / 2;
    // 3. By type.
    switch (control.type) {
    case FixedPly:
        return 0;
    case FixedTimePerMove:
        return static_cast<std::uint32_t>(std::max(control.value, 0));
    case GameInFixedTime: {
        std::int64_t left = 60 * static_cast<std::int64_t>(control.minutes) - secondsUsed;
        std::int32_t movesLeft = expectedMoves - movesPlayed;
        if (movesLeft <= 0)
            movesLeft = LateGameMoves;
        // With the time spent, or less than a second a move left, still search a second.
        return static_cast<std::uint32_t>(std::max<std::int64_t>(left / movesLeft, 1));
    }
    case Tournament:
        if (control.value <= 0 || control.minutes < 0)
            return FallbackBudget;
        return static_cast<std::uint32_t>(
            48 * static_cast<std::int64_t>(control.minutes) / control.value);
    default:
        return FallbackBudget;
    }
}

std::int32_t MaximumDepth(const TimeControl& control)
{
    if (control.type == FixedPly)
        return std::clamp(control.value, 0, DepthLimit);
    return DepthLimit;
}
