#include "engine/opening_book.h"

#include "engine/random.h"
#include "engine/search_host.h"
#include "rules/move_generator.h"

namespace {

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
        (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

BookFile Rejected(BookFile file, BookStatus status)
{
    file.valid = false;
    file.status = status;
    return file;
}

}  // namespace

uint16_t BookFile::Head(uint32_t bucket) const
{
    return Read16(data.data() + BookHeaderSize + 2 * bucket);
}

BookEntry BookFile::Entry(uint16_t index) const
{
    const uint8_t* p = data.data() + BookHeaderSize + 2 * bucketCount + BookEntrySize * index;
    return BookEntry{Read32(p), p[4], p[5], Read16(p + 6)};
}

BookFile CheckBook(std::vector<uint8_t> data)
{
    BookFile file;
    file.data = std::move(data);
    if (file.data.empty())
        return Rejected(std::move(file), BookStatus::Missing);
    if (file.data[0] != BookVersion)
        return Rejected(std::move(file), BookStatus::WrongVersion);
    if (file.data.size() < BookHeaderSize)
        return Rejected(std::move(file), BookStatus::Damaged);
    file.bucketCount = Read16(&file.data[1]);
    file.entryCount = Read16(&file.data[3]);
    size_t expected =
        BookHeaderSize + 2 * size_t{file.bucketCount} + BookEntrySize * size_t{file.entryCount};
    // No bucket at all would make the bucket number a division by zero.
    if (file.bucketCount == 0 || file.data.size() != expected)
        return Rejected(std::move(file), BookStatus::Damaged);

    // Walk every chain. walk[e] is the bucket whose walk passed entry e, so meeting
    // it again in the same walk is a loop. Chains of different buckets may merge:
    // a walk that reaches an entry of an earlier, finished walk stops there, as the
    // rest is known to be sound, which keeps the whole check linear in the size.
    std::vector<int32_t> walk(file.entryCount, -1);
    std::vector<bool> finished(file.entryCount, false);
    for (uint32_t bucket = 0; bucket < file.bucketCount; ++bucket) {
        uint32_t e = file.Head(bucket);
        for (; e != BookEnd && !(e < file.entryCount && finished[e]);
             e = file.Entry(static_cast<uint16_t>(e)).next) {
            if (e >= file.entryCount || walk[e] == static_cast<int32_t>(bucket))
                return Rejected(std::move(file), BookStatus::Damaged);
            walk[e] = static_cast<int32_t>(bucket);
        }
        for (uint32_t f = file.Head(bucket); f != e; f = file.Entry(static_cast<uint16_t>(f)).next)
            finished[f] = true;
    }
    file.valid = true;
    file.status = BookStatus::Loaded;
    return file;
}

OpeningBook::OpeningBook(const Loader& loader, const MessageSink& message)
{
    SeedRandom(static_cast<uint32_t>(CurrentSearchHost().Now()));
    const char* names[2] = {"BOOKW", "BOOKB"};
    for (int i = 0; i < 2; ++i) {
        files[i] = CheckBook(loader ? loader(names[i]) : std::vector<uint8_t>{});
        if (files[i].status != BookStatus::WrongVersion)
            continue;
        if (message)
            message(BookVersionMessage);
        else
            CurrentSearchHost().ShowWarning(nullptr, BookVersionMessage, "");
    }
}

Move OpeningBook::BookMove(const Board& board) const
{
    // 1. The book of the side to move.
    const BookFile& book = File(board.sideToMove);
    if (!book.valid)
        return NullMove;

    // 2. The first entry of the chain with this position's key. CheckBook has made
    // sure every chain ends inside the entries.
    uint32_t first = book.Head(board.BookSignature() % book.bucketCount);
    while (first != BookEnd && book.Entry(static_cast<uint16_t>(first)).key != board.hash)
        first = book.Entry(static_cast<uint16_t>(first)).next;
    if (first == BookEnd)
        return NullMove;

    // 3-4. The weights of the position's entries from there to the end of the chain.
    // 64 bits: total * r overflows 32 bits once total passes 131071.
    uint64_t total = 0;
    for (uint32_t e = first; e != BookEnd; e = book.Entry(static_cast<uint16_t>(e)).next) {
        BookEntry entry = book.Entry(static_cast<uint16_t>(e));
        if (entry.key == board.hash)
            total += entry.weight;
    }
    if (total == 0)
        return NullMove;

    // 5. A fresh draw for every candidate: a later entry is reached only when every
    // earlier draw failed, so the chances are not simply proportional to the weights.
    int chosen = -1;
    uint64_t cumulative = 0;
    for (uint32_t e = first; e != BookEnd && chosen < 0;
         e = book.Entry(static_cast<uint16_t>(e)).next) {
        BookEntry entry = book.Entry(static_cast<uint16_t>(e));
        if (entry.key != board.hash || entry.weight == 0)
            continue;
        uint64_t r = static_cast<uint64_t>(DrawRandom());
        cumulative += entry.weight;
        if (total * r / RandomMax < cumulative)
            chosen = entry.moveIndex;
    }
    if (chosen < 0)
        return NullMove;

    // 6. The stored index into the generated list. A damaged or foreign book may name
    // a move that leaves the king attacked; that is no book move.
    Move list[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(list, false);
    if (chosen >= count)
        return NullMove;
    return KeepsKingSafe(board, list[chosen]) ? list[chosen] : NullMove;
}
