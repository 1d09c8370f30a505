#pragma once
// The playing levels, from a beginner's opponent to the strongest the program
// has: each a fixed recipe of which search plays, how much it may spend, and for
// the weakest how much its judgement wavers. The measured strength of each is in
// its recipe, on the scale the engine console's UCI_Elo uses.

#include <cstdint>

#include "engine/search_engine.h"
#include "engine/strong_search.h"
#include "engine/time_control.h"
#include "rules/board.h"
#include "rules/move.h"

enum class LevelSearch : std::uint8_t {
    Original,  // the game's own engine under the game's search limits
    Strong,
};

struct LevelRecipe {
    const char* name;
    LevelSearch search;
    // The strong search's budget for a move; 0 is no limit of that kind.
    std::int64_t nodes;
    std::int64_t milliseconds;
    // Each root move's score moves by up to noise either way (a pawn is 64)...
    int noise;
    // ...and this often the second-best move is played, when it is no more than
    // secondBestMargin worse than the best.
    int secondBestPercent;
    int secondBestMargin;
    // The strong search as it is now, or as it was when the level was measured: with
    // the original evaluation and none of the techniques added since.
    bool latestSearch;
    // The measured strength.
    int elo;
};

inline constexpr int LevelCount = 8;
// "Original" is the level a new player meets.
inline constexpr int OriginalLevel = 5;
// The game's own search limits as they stand in a new game: what "Original" plays
// under where no game sets them (the engine console).
inline constexpr TimeControl OriginalLevelControl{2, 0, FixedPly};

// The recipe of level index, which is clamped into 0..LevelCount - 1.
const LevelRecipe& LevelByIndex(int index);
// The strongest level whose strength is at most elo; the weakest below them all.
int LevelForElo(int elo);

// Draws for the levels' noise and second choices, apart from the evaluation's and
// the book's random numbers.
class LevelRandom {
public:
    explicit LevelRandom(std::uint64_t seed = 0x5EED) : state_(seed) { }
    std::uint64_t Next();
    // From lowest to highest, both included.
    int Between(int lowest, int highest);

private:
    std::uint64_t state_;
};

// The strong search's move for a strong recipe in position, the game's moves
// before it being GameHistory(). Without noise or second choices it is one search
// under the recipe's budgets; with them every legal move gets a share of the
// budget, and the noisy scores choose. Always a legal move, or the null move when
// there is none. halfmovesBefore: as in StrongLimits. figures, when given, gets the
// figures of the one search (left as it is where the noisy scores chose).
Move StrongLevelMove(StrongSearch& search, const LevelRecipe& recipe, const Board& position,
    LevelRandom& random, int halfmovesBefore = 0, StrongInfo* figures = nullptr);

// A level playing: the original engine for "Original", else its own strong search.
class LevelPlayer {
public:
    LevelPlayer(SearchEngine& original, std::uint64_t seed = 0x5EED);

    void SetLevel(int index) { level_ = LevelByIndex(index); }
    const LevelRecipe& Recipe() const { return level_; }

    // The move for position. For the original engine control is the game's search
    // limits and window, result and lastMove go to its FindMove; the strong levels
    // ignore them. halfmovesBefore: as in StrongLimits.
    Move FindMove(HostWindow window, const Board& position, const TimeControl& control,
        SearchResult& result, const Move& lastMove, int halfmovesBefore = 0);
    void Stop();

    StrongSearch& Strong() { return strong_; }
    // The strong search's figures of the last move of a level without noise.
    const StrongInfo& LastInfo() const { return lastInfo_; }

private:
    SearchEngine& original_;
    StrongSearch strong_;
    StrongInfo lastInfo_;
    LevelRecipe level_;
    LevelRandom random_;
};
