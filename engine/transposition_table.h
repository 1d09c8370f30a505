#pragma once
// The strong search's memory of positions already searched: per position the best
// move found, its score with the kind of bound it is, the depth it was searched to
// and the static evaluation. Buckets of four entries share one cache line; a new
// entry takes the place of the same position, else of the shallowest or oldest.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "rules/board.h"
#include "rules/move.h"

enum class Bound : std::uint8_t {
    None = 0,
    Upper = 1,  // the score is at most this (no move reached alpha)
    Lower = 2,  // at least this (a cut-off)
    Exact = 3,
};

// The board's own hash leaves castling rights and en-passant squares out and has
// 32 bits: too few to tell apart the millions of positions a table holds. The key
// is that hash in the upper half and a second code over the pieces, the castle
// statuses and the en-passant squares in the lower half.
std::uint64_t SearchKey(const Board& board);
// The same key of the board after made, from the key before it: only what the move
// changed is worked out again.
std::uint64_t NextSearchKey(const Board& after, const ReversibleMove& made, std::uint64_t before);

// A move in 16 bits: start, destination and promotion (NoPiece fits in 3 bits).
inline std::uint16_t PackMove(const Move& move)
{
    if (move.IsNull())
        return 0;
    return static_cast<std::uint16_t>(move.start | move.dest << 6 | (move.promotion & 7) << 12);
}
inline Move UnpackMove(std::uint16_t packed)
{
    if (packed == 0)
        return NullMove;
    return Move(packed & 63, (packed >> 6) & 63, (packed >> 12) & 7);
}

struct TableEntry {
    std::uint64_t key = 0;
    std::uint16_t move = 0;
    std::int16_t score = 0;
    std::int16_t evaluation = 0;
    std::uint8_t depth = 0;
    std::uint8_t boundAndAge = 0;  // the bound in bits 0-1, the search's age above

    Bound GetBound() const { return static_cast<Bound>(boundAndAge & 3); }
    int Age() const { return boundAndAge >> 2; }
};
static_assert(sizeof(TableEntry) == 16);

class TranspositionTable {
public:
    static constexpr int BucketSize = 4;
    static constexpr std::size_t DefaultMegabytes = 64;
    static constexpr std::size_t MaxMegabytes = 4096;

    explicit TranspositionTable(std::size_t megabytes = DefaultMegabytes);

    // The largest power-of-two number of buckets that fits (at least one bucket);
    // the entries are cleared. megabytes is clamped to 1..MaxMegabytes.
    void Resize(std::size_t megabytes);
    void Clear();
    // A new search: entries of older searches are replaced first.
    void NewSearch() { age_ = (age_ + 1) & 63; }

    // The entry of key, or nullptr. The entry's move is only a hint: another
    // position may share the key, so the caller checks the move against its own
    // generated list before playing it.
    const TableEntry* Probe(std::uint64_t key) const;
    // Asks the memory for key's bucket ahead of the probe.
    void Prefetch(std::uint64_t key) const
    {
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(&BucketOf(key));
#else
        (void)key;
#endif
    }
    void Store(
        std::uint64_t key, const Move& move, int score, int evaluation, int depth, Bound bound);

    std::size_t Megabytes() const { return megabytes_; }
    std::size_t EntryCount() const { return bucketCount_ * BucketSize; }
    // Parts per thousand of a sample of entries written in this search.
    int Usage() const;

    // For the tests: only the key bits in mask are compared, so with 0 every probe
    // finds whatever entry its bucket holds, as if every position collided.
    void SetKeyMask(std::uint64_t mask) { keyMask_ = mask; }

private:
    // One cache line, so that a probe (and the prefetch before it) reads one.
    struct alignas(64) Bucket {
        TableEntry entries[BucketSize];
    };

    Bucket& BucketOf(std::uint64_t key) const
    {
        return buckets_[(key * 0x9E37'79B9'7F4A'7C15ull) >> 32 & (bucketCount_ - 1)];
    }

    std::unique_ptr<Bucket[]> buckets_;
    std::size_t bucketCount_ = 0;
    std::size_t megabytes_ = 0;
    std::uint64_t keyMask_ = ~std::uint64_t{0};
    int age_ = 0;
};
