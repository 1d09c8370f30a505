#pragma once
// The moves of the game with a take-back cursor: what the move list shows, a saved
// game stores and the take-back and forward commands step through.

#include <string>
#include <string_view>
#include <vector>

#include "rules/move.h"

struct GameRecordEntry {
    ReversibleMove move;
    std::string text;  // the move's algebraic text as the caller gave it
};

// The view of the record (the move list) hears of every append.
class GameRecordObserver {
public:
    virtual void OnRecordChanged() = 0;

protected:
    ~GameRecordObserver() = default;
};

class GameRecord {
public:
    static constexpr int InitialCapacity = 100;

    GameRecord() { entries.reserve(InitialCapacity); }
    GameRecord(const GameRecord&) = delete;
    GameRecord& operator=(const GameRecord&) = delete;

    // Drops the entries from the cursor on, then adds move at the end.
    void Append(const ReversibleMove& move, std::string_view text);
    bool StepBack();
    bool StepForward();
    void Clear();

    int Count() const { return static_cast<int>(entries.size()); }
    int Cursor() const { return cursor; }
    int Capacity() const { return static_cast<int>(entries.capacity()); }
    const GameRecordEntry& Entry(int i) const { return entries[i]; }
    const GameRecordEntry& Last() const { return entries[cursor - 1]; }

    // One observer at a time; null for none.
    void SetObserver(GameRecordObserver* view) { observer = view; }
    GameRecordObserver* Observer() const { return observer; }

private:
    std::vector<GameRecordEntry> entries;
    int cursor = 0;
    GameRecordObserver* observer = nullptr;
};
