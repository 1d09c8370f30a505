#pragma once
// The engine log: one line per logged move with the engine's figures, and the
// notices of the commands (the column header of a new game, the search limits).

#include <fstream>
#include <string>
#include <string_view>

#include "engine/search_engine.h"
#include "rules/board.h"
#include "rules/move.h"

inline constexpr char EngineLogFile[] = "ZEPCHESS.LOG";
inline constexpr char EngineLogHeader[] =
    "   move          time     depth\tmoves\tnodes\tvalue\tpredicted";

class EngineLog {
public:
    // Closed: it logs nothing until opened.
    EngineLog() = default;
    // Opens the log at path, as Open does.
    explicit EngineLog(const std::string& path) { Open(path); }
    // Ends the last line.
    ~EngineLog();
    EngineLog(const EngineLog&) = delete;
    EngineLog& operator=(const EngineLog&) = delete;

    // Opens the log at path, replacing what was there; an empty path or a file that
    // cannot be opened logs nothing.
    void Open(const std::string& path);
    bool Logging() const { return file.is_open() && file.good(); }

    // The n-th half-move's line (1 for White's first) on its own line; board is the
    // position before move.
    void WriteMove(const Board& board, const Move& move, std::string_view text, int n,
        const SearchResult* result);
    void WriteHeader();
    void WriteText(std::string_view text);  // no line end
    void EndLine();

    // The log line of the n-th half-move, without its line end.
    static std::string LogLine(const Board& board, const Move& move, std::string_view text, int n,
        const SearchResult* result);

private:
    std::ofstream file;
};
