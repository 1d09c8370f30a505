#include "game/engine_log.h"

#include <algorithm>
#include <cstdio>

#include "rules/move_generator.h"
#include "rules/notation.h"

namespace {

// Scores beyond this are mates: a mate at ply p scores 10000 - p.
constexpr std::int32_t MateThreshold = 9900;

// The stored line is the search's; a move that is not legal where it would be made
// ends the predicted column instead of corrupting the copy.
bool IsLegalIn(const Board& board, const Move& move)
{
    Move moves[MoveCapacity];
    int n = MoveGenerator(board).GenerateMoves(moves, false);
    for (int i = 0; i < n; ++i)
        if (moves[i] == move)
            return KeepsKingSafe(board, move);
    return false;
}

bool IsMateResult(const SearchResult& r)
{
    return r.code == ResultMateInOne || r.value > MateThreshold || r.value < -MateThreshold;
}

}  // namespace

EngineLog::~EngineLog()
{
    if (Logging()) {
        file << '\n';
        file.close();
    }
}

void EngineLog::Open(const std::string& path)
{
    if (file.is_open())
        file.close();
    file.clear();
    if (!path.empty())
        file.open(path, std::ios::out | std::ios::trunc);
}

void EngineLog::WriteMove(
    const Board& board, const Move& move, std::string_view text, int n, const SearchResult* result)
{
    if (!Logging())
        return;
    file << LogLine(board, move, text, n, result) << '\n';
    file.flush();
}

void EngineLog::WriteHeader()
{
    if (!Logging())
        return;
    file << EngineLogHeader << '\n';
    file.flush();
}

void EngineLog::WriteText(std::string_view text)
{
    if (Logging())
        file << text;
}

void EngineLog::EndLine()
{
    if (!Logging())
        return;
    file << '\n';
    file.flush();
}

std::string EngineLog::LogLine(
    const Board& board, const Move& move, std::string_view text, int n, const SearchResult* result)
{
    // The move number (both half-moves carry the same) and the text, padded to 15.
    std::string line = std::to_string((n - 1) / 2 + 1) + ". ";
    line += text;
    if (line.size() < 15)
        line.append(15 - line.size(), ' ');
    if (result == nullptr)
        return line;
    // A book reply has no figures.
    if (result->nodes == 0)
        return line + " (book)";
    std::string predicted;
    Board copy = board;
    if (!move.IsNull() && IsLegalIn(copy, move)) {
        MakeMove(copy, ReversibleMove(copy, move));
        for (int i = 1; i <= 5; ++i) {
            const Move& next = result->moves[i];
            if (next.IsNull() || !IsLegalIn(copy, next))
                break;
            char san[32] = {};
            SanImage(copy, next, san);
            predicted += san;
            predicted += ' ';
            MakeMove(copy, ReversibleMove(copy, next));
        }
    }
    std::int32_t s = std::max(result->seconds, 0);
    char figures[160];
    std::snprintf(figures, sizeof figures, "\t%02d:%02d:%02d    %d\t%ld\t%ld\t%5d\t", s / 3600,
        s % 3600 / 60, s % 60, result->completedDepth, static_cast<long>(result->nodes),
        static_cast<long>(result->evaluations), result->value);
    line += figures;
    line += predicted;
    if (IsMateResult(*result))
        line += " mate";
    return line;
}
