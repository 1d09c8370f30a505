/*
 * Keeps a growing stack of the positions reached after each move and counts how often the current
 * one occurs in it. Push and Pop must mirror MakeMove and UnmakeMove, and both keep a count per
 * hash bucket that lets RepetitionCount skip most scans.
 */
#include "rules/board_history.h"

#include <algorithm>

BoardHistory::BoardHistory()
    : items_(std::make_unique<HistoryEntry[]>(InitialCapacity))
    , capacity_(InitialCapacity)
{
}

void BoardHistory::Push(const Board& board, const ExtendedMove& move)
{
    if (top_ + 1 > capacity_) {
        // Grows by a tenth plus ten: 100 entries become 120, then 142.
        int grown = std::max(top_ + 1, capacity_ + capacity_ / 10 + 10);
        auto items = std::make_unique<HistoryEntry[]>(grown);
        std::copy(items_.get(), items_.get() + top_, items.get());
        items_ = std::move(items);
        capacity_ = grown;
    }
    HistoryEntry& e = items_[top_++];
    e.start = move.start;
    e.dest = move.dest;
    e.promotion = move.promotion;
    e.movedPiece = move.movedPiece;
    e.capturedPiece = move.capturedPiece;
    e.kind = move.kind;
    e.hash = board.hash;
    e.castleStatus[Black] = board.castleStatus[Black];
    e.castleStatus[White] = board.castleStatus[White];
    ++bucketCount_[BucketOf(board.hash)];
}

void BoardHistory::Pop()
{
    if (top_ == 0)
        return;
    --top_;
    // The popped entry still holds the hash that Push counted, so the same bucket goes down.
    --bucketCount_[BucketOf(items_[top_].hash)];
}

void BoardHistory::Clear()
{
    top_ = 0;
    std::fill(std::begin(bucketCount_), std::end(bucketCount_), 0u);
}

// If the current position has been pushed, its own entry counts too, so a first occurrence gives
// 1. The game's start position has no entry and is not counted.
int BoardHistory::RepetitionCount(const Board& board) const
{
    // 1. Most calls end here: no entry shares the hash's low bits.
    if (top_ == 0 || bucketCount_[BucketOf(board.hash)] == 0)
        return 0;
    // 2. Scan down to the last irreversible move, which is still compared: the
    //    position right after it can recur.
    int count = 0;
    for (int i = top_ - 1; i >= 0; --i) {
        const HistoryEntry& e = items_[i];
        if (e.hash == board.hash && e.castleStatus[Black] == board.castleStatus[Black] &&
            e.castleStatus[White] == board.castleStatus[White])
            ++count;
        if (IsPiece(e.capturedPiece) || TypeOf(e.movedPiece) == Pawn || e.kind != Normal)
            break;
    }
    return count;
}
