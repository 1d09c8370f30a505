#pragma once
// The stack of positions reached: played moves and, on top of them during a
// search, the moves of the current path. Answers how often the current position
// has occurred since the last irreversible move.

#include <cstdint>
#include <memory>

#include "rules/board.h"
#include "rules/move.h"

struct HistoryEntry {
    Square start;
    Square dest;
    std::int32_t promotion;
    Piece movedPiece;
    Piece capturedPiece;
    MoveKind kind;
    std::uint32_t hash;  // after the move
    std::int32_t castleStatus[2];
};

class BoardHistory {
public:
    static constexpr int InitialCapacity = 100;
    // A power of two: a position's bucket is the low bits of its hash.
    static constexpr int BucketCount = 128;

    BoardHistory();

    // Right after MakeMove of move on board.
    void Push(const Board& board, const ExtendedMove& move);
    // Right after UnmakeMove; nothing on an empty history.
    void Pop();
    int RepetitionCount(const Board& board) const;
    // Back to empty; the capacity stays.
    void Clear();

    // Entries in use: the half-moves made from the game's start position.
    int Top() const { return top_; }
    int Capacity() const { return capacity_; }
    const HistoryEntry& Entry(int i) const { return items_[i]; }
    std::uint32_t Bucket(std::uint32_t hash) const { return bucketCount_[BucketOf(hash)]; }

private:
    static std::uint32_t BucketOf(std::uint32_t hash) { return hash & (BucketCount - 1); }

    std::unique_ptr<HistoryEntry[]> items_;
    int capacity_ = 0;
    int top_ = 0;
    std::uint32_t bucketCount_[BucketCount] = {};
};
