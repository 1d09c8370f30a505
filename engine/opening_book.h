#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "rules/board.h"
#include "rules/move.h"

// The opening book: two files of the same layout, BOOKW for positions with White
// to move and BOOKB for Black. Little-endian throughout:
//   0  version (2)        1  bucketCount (2 bytes)   3  entryCount (2 bytes)
//   5  reserved (3)       8  bucket heads, 2 bytes each, 0xFFFF for an empty bucket
//   8 + 2 * bucketCount   entries of 8 bytes: key (4), weight, moveIndex, next (2)
// A position's chain is bucket BookSignature() % bucketCount; its entries carry the
// position's hash as key and name a move by its index in the generated move list.

inline constexpr int BookVersion = 2;
inline constexpr int BookHeaderSize = 8;
inline constexpr int BookEntrySize = 8;
inline constexpr uint16_t BookEnd = 0xFFFF;

// Shown once for each book whose version byte is not BookVersion.
inline constexpr char BookVersionMessage[] = "Неверная версия архива партий";

// How loading one book went. Only a wrong version is reported to the user; the
// others leave the book silently unused.
enum class BookStatus {
    Loaded,
    Missing,       // no data
    WrongVersion,  // byte 0 is not BookVersion
    Damaged,       // the size disagrees with the header, a chain loops or leaves the entries
};

struct BookEntry {
    uint32_t key = 0;
    uint8_t weight = 0;
    uint8_t moveIndex = 0;
    uint16_t next = BookEnd;
};

// One loaded book. The bytes are kept as read; a valid file has passed CheckBook.
struct BookFile {
    std::vector<uint8_t> data;
    bool valid = false;
    BookStatus status = BookStatus::Missing;
    uint16_t entryCount = 0;
    uint16_t bucketCount = 0;

    // Only for a valid file, with bucket and index inside their counts.
    uint16_t Head(uint32_t bucket) const;
    BookEntry Entry(uint16_t index) const;
};

// Reads the header of data and checks that the whole file can be walked safely:
// the size matches the header, there is at least one bucket, every head and next
// is BookEnd or an entry, and no chain comes back to an entry it has passed.
BookFile CheckBook(std::vector<uint8_t> data);

class OpeningBook {
public:
    // Returns the bytes of the book resource of that name ("BOOKW", "BOOKB"); empty
    // when there is none.
    using Loader = std::function<std::vector<uint8_t>(const char* name)>;
    // Shows a text to the user; without one, the search host's warning box.
    using MessageSink = std::function<void(const char* text)>;

    // Seeds the program's generator with the wall clock, then loads BOOKW and BOOKB.
    explicit OpeningBook(const Loader& loader, const MessageSink& message = {});

    // A book move for the side to move, or the null move.
    Move BookMove(const Board& board) const;

    const BookFile& File(Side side) const { return files[side == White ? 0 : 1]; }

private:
    BookFile files[2];  // White's, Black's
};
