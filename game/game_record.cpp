#include "game/game_record.h"

#include <algorithm>
#include <cstdio>

#include "rules/move_generator.h"
#include "rules/notation.h"

namespace {

GameRecord* currentRecord = nullptr;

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

GameRecord* CurrentGameRecord() { return currentRecord; }

void SetCurrentGameRecord(GameRecord* record) { currentRecord = record; }

GameRecord::GameRecord(const std::string& logPath)
{
    entries.reserve(InitialCapacity);
    if (!logPath.empty())
        logFile.open(logPath, std::ios::out | std::ios::trunc);
}

GameRecord::~GameRecord()
{
    if (Logging()) {
        logFile << lineBuffer << '\n';
        logFile.close();
    }
}

void GameRecord::Append(const Board& board, const ReversibleMove& move, std::string_view text,
    const SearchResult* result, bool writeToLog)
{
    entries.resize(cursor);
    // Growth by a tenth and ten, at least to what is needed.
    if (entries.size() == entries.capacity()) {
        std::size_t capacity = entries.capacity();
        entries.reserve(std::max(capacity + 1, capacity + capacity / 10 + 10));
    }
    entries.push_back({move, std::string(text)});
    cursor = Count();
    if (writeToLog && Logging()) {
        lineBuffer = LogLine(board, move, text, Count(), result);
        logFile << lineBuffer << '\n';
        logFile.flush();
        lineBuffer.clear();
    }
    if (observer != nullptr)
        observer->OnRecordChanged();
}

bool GameRecord::StepBack()
{
    if (cursor == 0)
        return false;
    --cursor;
    return true;
}

bool GameRecord::StepForward()
{
    if (cursor >= Count())
        return false;
    ++cursor;
    return true;
}

void GameRecord::Clear()
{
    EndLine();
    entries.clear();
    cursor = 0;
}

void GameRecord::FlushPending()
{
    if (!lineBuffer.empty() && Logging())
        logFile << lineBuffer << '\n';
    lineBuffer.clear();
}

void GameRecord::WriteHeader()
{
    FlushPending();
    if (!Logging())
        return;
    logFile << EngineLogHeader << '\n';
    logFile.flush();
}

void GameRecord::WriteText(std::string_view text)
{
    FlushPending();
    if (Logging())
        logFile << text;
}

void GameRecord::EndLine()
{
    if (!Logging())
        return;
    logFile << '\n';
    logFile.flush();
}

std::string GameRecord::LogLine(
    const Board& board, const Move& move, std::string_view text, int n, const SearchResult* result)
{
    // 1. The move number (both half-moves carry the same) and the text, padded to 15.
    std::string line = std::to_string((n - 1) / 2 + 1) + ". ";
    line += text;
    if (line.size() < 15)
        line.append(15 - line.size(), ' ');
    if (result == nullptr)
        return line;
    // 2. A book reply has no figures.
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
