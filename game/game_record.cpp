/*
 * Keeps the played moves and a cursor from 0 to Count(); stepping moves only the cursor, so
 * entries taken back stay for stepping forward until an append cuts them off.
 */
#include "game/game_record.h"

#include <algorithm>

void GameRecord::Append(const ReversibleMove& move, std::string_view text)
{
    entries.resize(cursor);
    // Growth by a tenth and ten, at least to what is needed.
    if (entries.size() == entries.capacity()) {
        std::size_t capacity = entries.capacity();
        // A full record of 100 entries makes room for at least 120.
        entries.reserve(std::max(capacity + 1, capacity + capacity / 10 + 10));
    }
    entries.push_back({move, std::string(text)});
    cursor = Count();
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
    entries.clear();
    cursor = 0;
}
