#pragma once
// The moves of the game with a take-back cursor, and the engine log: one line per
// logged move with the engine's figures, and the notices of the commands.

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search_engine.h"
#include "rules/board.h"
#include "rules/move.h"

inline constexpr char EngineLogFile[] = "ZEPCHESS.LOG";
inline constexpr char EngineLogHeader[] =
    "   move          time     depth\tmoves\tnodes\tvalue\tpredicted";

struct GameRecordEntry {
    ReversibleMove move;
    std::string text;  // the move's algebraic text as the caller gave it
};

// The holder of the record (the log view) hears of every append.
class GameRecordObserver {
public:
    virtual void OnRecordChanged() = 0;

protected:
    ~GameRecordObserver() = default;
};

class GameRecord {
public:
    static constexpr int InitialCapacity = 100;

    // Opens the log at logPath, replacing what was there; an empty path or a file
    // that cannot be opened gives a record that logs nothing.
    explicit GameRecord(const std::string& logPath = EngineLogFile);
    ~GameRecord();
    GameRecord(const GameRecord&) = delete;
    GameRecord& operator=(const GameRecord&) = delete;

    // board is the position before move. Drops the entries from the cursor on.
    void Append(const Board& board, const ReversibleMove& move, std::string_view text,
        const SearchResult* result, bool writeToLog);
    bool StepBack();
    bool StepForward();
    // Ends the log's current line; the record becomes empty.
    void Clear();

    int Count() const { return static_cast<int>(entries.size()); }
    int Cursor() const { return cursor; }
    int Capacity() const { return static_cast<int>(entries.capacity()); }
    const GameRecordEntry& Entry(int i) const { return entries[i]; }
    const GameRecordEntry& Last() const { return entries[cursor - 1]; }

    void WriteHeader();
    void WriteText(std::string_view text);  // no line end
    void EndLine();
    bool Logging() const { return logFile.is_open() && logFile.good(); }

    void SetObserver(GameRecordObserver* holder) { observer = holder; }

    // The log line of the n-th half-move (1 for White's first), without its line end.
    static std::string LogLine(const Board& board, const Move& move, std::string_view text, int n,
        const SearchResult* result);

private:
    void FlushPending();

    std::vector<GameRecordEntry> entries;
    int cursor = 0;
    std::ofstream logFile;
    std::string lineBuffer;
    GameRecordObserver* observer = nullptr;
};

// The record of the running program, published by its holder; null until then.
GameRecord* CurrentGameRecord();
void SetCurrentGameRecord(GameRecord* record);
