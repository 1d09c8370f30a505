#include "engine/level.h"

#include <algorithm>
#include <iterator>

#include "rules/attack_table.h"
#include "rules/board_history.h"
#include "rules/move_generator.h"

namespace {

// The strengths were measured on the scale of a reference engine's own strength
// limit: "Original", "Expert" and "Master" against it, each level below "Original"
// in a match against the level above it.
// clang-format off
const LevelRecipe Levels[LevelCount] = {
    // name           search                nodes  ms  noise  2nd%  margin  latest  elo
    {"Beginner",      LevelSearch::Strong,     100, 0,  140,  100,    140,   false,   418},
    {"Novice",        LevelSearch::Strong,     300, 0,  140,   45,    140,   false,   572},
    {"Casual",        LevelSearch::Strong,     600, 0,  105,   20,    105,   false,   787},
    {"Club",          LevelSearch::Strong,     600, 0,   60,   10,     60,   false,   978},
    {"Strong club",   LevelSearch::Strong,    1500, 0,   32,    4,     32,   false,  1169},
    {"Original",      LevelSearch::Original,     0, 0,    0,    0,      0,   false,  1390},
    {"Expert",        LevelSearch::Strong,    1000, 0,    0,    0,      0,   false,  1577},
    {"Master",        LevelSearch::Strong,       0, 500,  0,    0,      0,   true,   2364},
};
// clang-format on

// Each root move's search counts at least this many nodes, so that its first
// iteration has a chance to finish.
constexpr std::int64_t MinimumShare = 24;

// The strong search of the levels' measurements: the techniques added since then
// left out.
StrongFeatures MeasuredFeatures(StrongFeatures features)
{
    features.ownEvaluation = false;
    features.internalReduction = false;
    features.quietExchange = false;
    features.razoring = false;
    features.deepFutility = false;
    features.historyPruning = false;
    features.singular = false;
    features.improving = false;
    features.multiCut = false;
    features.cutNode = false;
    features.continuation = false;
    features.counterMove = false;
    features.correction = false;
    features.network = false;
    return features;
}

bool InCheck(const Board& board)
{
    int k = board.kingSquare[board.sideToMove];
    return OnBoard(k) && AttackCount(board.attacks[k][Opponent(board.sideToMove)]) > 0;
}

}  // namespace

const LevelRecipe& LevelByIndex(int index) { return Levels[std::clamp(index, 0, LevelCount - 1)]; }

int LevelForElo(int elo)
{
    int level = 0;
    for (int i = 0; i < LevelCount; ++i)
        if (Levels[i].elo <= elo)
            level = i;
    return level;
}

std::uint64_t LevelRandom::Next()
{
    // SplitMix64.
    std::uint64_t z = (state_ += 0x9E37'79B9'7F4A'7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EBull;
    return z ^ (z >> 31);
}

int LevelRandom::Between(int lowest, int highest)
{
    if (highest <= lowest)
        return lowest;
    auto span = static_cast<std::uint64_t>(highest - lowest) + 1;
    return lowest + static_cast<int>(Next() % span);
}

Move StrongLevelMove(StrongSearch& search, const LevelRecipe& recipe, const Board& position,
    LevelRandom& random, int halfmovesBefore, StrongInfo* figures)
{
    StrongLimits limits;
    limits.nodes = recipe.nodes;
    limits.hardMs = recipe.milliseconds;
    limits.halfmovesBefore = halfmovesBefore;
    StrongInfo info;
    // The search the level was measured with, for this move only.
    struct FeaturesChoice {
        StrongFeatures& features;
        StrongFeatures before;
        ~FeaturesChoice() { features = before; }
    } restore{search.features, search.features};
    if (!recipe.latestSearch)
        search.features = MeasuredFeatures(search.features);
    if (recipe.noise == 0 && recipe.secondBestPercent == 0)
        return search.FindMove(position, limits, figures != nullptr ? *figures : info);

    // 1. The legal moves; with one there is nothing to choose.
    struct Choice {
        Move move;
        int score = 0;
        int noisy = 0;
    };
    Board board = position;
    Move list[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(list, false);
    Choice choices[MoveCapacity];
    int legal = 0;
    for (int k = 0; k < count; ++k)
        if (KeepsKingSafe(board, list[k]))
            choices[legal++].move = list[k];
    if (legal <= 1)
        return legal == 1 ? choices[0].move : NullMove;

    // 2. Every move searched from the opponent's side with its share of the budget;
    //    a first iteration cut short is searched again to depth one, whatever it
    //    costs, so that every score is a searched one.
    StrongLimits share = limits;
    share.nodes = limits.nodes > 0 ? std::max(limits.nodes / legal, MinimumShare) : 0;
    share.hardMs = limits.hardMs > 0 ? std::max<std::int64_t>(limits.hardMs / legal, 1) : 0;
    if (share.nodes == 0 && share.hardMs == 0)
        share.depth = 2;
    int searched = 0;
    for (; searched < legal; ++searched) {
        Choice& choice = choices[searched];
        ReversibleMove undo(board, choice.move);
        MakeMove(board, undo);
        GameHistory().Push(board, undo);
        if (GameHistory().RepetitionCount(board) >= 2 || SearchEngine::IsDraw(board)) {
            choice.score = 0;
        } else {
            StrongInfo reply;
            Move answer = search.FindMove(board, share, reply);
            if (!answer.IsNull() && reply.depth == 0 && !search.Interrupted()) {
                StrongLimits once;
                once.depth = 1;
                answer = search.FindMove(board, once, reply);
            }
            if (answer.IsNull())
                choice.score = InCheck(board) ? MateValue - 1 : 0;
            else
                choice.score = -reply.score;
        }
        GameHistory().Pop();
        UnmakeMove(board, undo);
        if (search.Interrupted()) {
            ++searched;
            break;
        }
    }

    // 3. The noisy scores choose; now and then the second of them is played, when
    //    its own score is near the best one's.
    for (int k = 0; k < searched; ++k)
        choices[k].noisy = choices[k].score + random.Between(-recipe.noise, recipe.noise);
    std::stable_sort(choices, choices + searched,
        [](const Choice& a, const Choice& b) { return a.noisy > b.noisy; });
    if (searched >= 2 && random.Between(0, 99) < recipe.secondBestPercent &&
        choices[1].score >= choices[0].score - recipe.secondBestMargin)
        return choices[1].move;
    return choices[0].move;
}

LevelPlayer::LevelPlayer(SearchEngine& original, std::uint64_t seed)
    : original_(original)
    , strong_(16)
    , level_(LevelByIndex(OriginalLevel))
    , random_(seed)
{
}

Move LevelPlayer::FindMove(HostWindow window, const Board& position, const TimeControl& control,
    SearchResult& result, const Move& lastMove, int halfmovesBefore)
{
    if (level_.search == LevelSearch::Original)
        return original_.FindMove(window, position, control, result, lastMove, false);
    lastInfo_ = StrongInfo{};
    return StrongLevelMove(strong_, level_, position, random_, halfmovesBefore, &lastInfo_);
}

void LevelPlayer::Stop()
{
    original_.Stop();
    strong_.Stop();
}
