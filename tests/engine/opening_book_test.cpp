/*
 * Checks the opening book in two ways: against the book files in the source tree, and against
 * small books assembled in memory. Bytes reach an OpeningBook through a loader callback, pass a
 * load check, and are then looked up by taking the position's signature modulo the bucket count
 * and following the entry chain for the position's hash. The entry stores an index into the
 * generated move list, not a move, so generator order matters to nearly every expectation. Draws
 * come from a shared random generator, so tests that depend on them seed it first.
 */
#include "engine/opening_book.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/random.h"
#include "rules/fen.h"
#include "rules/move_generator.h"
#include "rules/notation.h"
#include "test_position.h"

namespace {

// A file that cannot be opened gives an empty vector, which the book counts as missing, not as
// damaged. Binary mode keeps the platform from translating newline bytes.
std::vector<uint8_t> ShippedBook(const char* name)
{
    std::ifstream in(
        std::string(PALLOMAR_SOURCE_DIR) + "/resources/book/" + name + ".bin", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Works on a copy, so the caller's board stays as it was. The ReversibleMove has to be built from
// the position before the move is made.
Board Played(const Board& board, const char* san)
{
    Board next = board;
    Move move = ParseMove(next, next.sideToMove, san);
    EXPECT_FALSE(move.IsNull()) << san;
    MakeMove(next, ReversibleMove(next, move));
    return next;
}

std::string San(const Board& board, const Move& move)
{
    char text[SanCapacity];
    SanImage(board, move, text);
    return text;
}

// Turns a stored index back into a move by repeating the generation the index refers to. The list
// also holds moves that are illegal because of a pin, and an index past its end gives NullMove.
Move Generated(const Board& board, int index)
{
    Move list[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(list, false);
    return index < count ? list[index] : NullMove;
}

// A book built by hand: bucket heads and entries, written in the file layout.
struct Fixture {
    // Kept apart from heads.size(), so a test must change both together. The default is one bucket
    // whose chain starts at entry 0.
    uint16_t bucketCount = 1;
    std::vector<uint16_t> heads = {0};
    std::vector<BookEntry> entries;

    // Writes an 8-byte header (version, bucket count, entry count, three zeros), 2 bytes per head
    // and 8 per entry, with the low byte first. One bucket and three entries make 8 + 2 + 24 = 34
    // bytes.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out = {2, static_cast<uint8_t>(bucketCount),
            static_cast<uint8_t>(bucketCount >> 8), static_cast<uint8_t>(entries.size()),
            static_cast<uint8_t>(entries.size() >> 8), 0, 0, 0};
        for (uint16_t h : heads) {
            out.push_back(static_cast<uint8_t>(h));
            out.push_back(static_cast<uint8_t>(h >> 8));
        }
        for (const BookEntry& e : entries) {
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<uint8_t>(e.key >> (8 * i)));
            out.push_back(e.weight);
            out.push_back(e.moveIndex);
            out.push_back(static_cast<uint8_t>(e.next));
            out.push_back(static_cast<uint8_t>(e.next >> 8));
        }
        return out;
    }
};

// A fixture for the start position with the given (weight, moveIndex) entries in
// chain order, all in one bucket.
Fixture StartFixture(const std::vector<std::pair<int, int>>& chain)
{
    Board start;
    Fixture f;
    for (size_t i = 0; i < chain.size(); ++i) {
        // Links entry i to i + 1 and closes the last with BookEnd: two entries get the next values
        // 1 and BookEnd.
        uint16_t next = i + 1 < chain.size() ? static_cast<uint16_t>(i + 1) : BookEnd;
        f.entries.push_back({start.hash, static_cast<uint8_t>(chain[i].first),
            static_cast<uint8_t>(chain[i].second), next});
    }
    return f;
}

// Serves bytes as White's book and nothing as Black's, which then counts as missing. The loader
// holds bytes by reference and callers pass temporaries, so this relies on the book reading its
// data during construction.
OpeningBook WhiteBook(
    const std::vector<uint8_t>& bytes, std::vector<std::string>* messages = nullptr)
{
    return OpeningBook(
        [&](const char* name) {
            return std::string(name) == "BOOKW" ? bytes : std::vector<uint8_t>{};
        },
        [messages](const char* text) {
            if (messages != nullptr)
                messages->push_back(text);
        });
}

OpeningBook ShippedBooks()
{
    // Any message from loading fails the calling test. Missing files raise no message, so validity
    // needs its own check.
    return OpeningBook(ShippedBook, [](const char* text) { ADD_FAILURE() << text; });
}

// The entries of board's position in chain order, as "move weight".
std::vector<std::string> ChainOf(const BookFile& file, const Board& board)
{
    std::vector<std::string> found;
    // Positions that share a bucket also share a chain, so entries with a foreign key are stepped
    // over. The walk ends because books with looping chains are refused at load.
    for (uint32_t e = file.Head(board.BookSignature() % file.bucketCount); e != BookEnd;) {
        BookEntry entry = file.Entry(static_cast<uint16_t>(e));
        if (entry.key == board.hash)
            found.push_back(
                San(board, Generated(board, entry.moveIndex)) + " " + std::to_string(entry.weight));
        e = entry.next;
    }
    return found;
}

TEST(ShippedBooks, LoadWithTheStartAndOneEFourInTheirChainOrder)
{
    OpeningBook book = ShippedBooks();
    const BookFile& white = book.File(White);
    const BookFile& black = book.File(Black);
    ASSERT_TRUE(white.valid);
    ASSERT_TRUE(black.valid);
    EXPECT_EQ(white.bucketCount, 511);
    EXPECT_EQ(black.bucketCount, 511);

    Board start;
    EXPECT_EQ(start.BookSignature() % white.bucketCount, 120u);
    EXPECT_EQ(ChainOf(white, start),
        (std::vector<std::string>{
            "g4 0", "b4 0", "b3 0", "g3 1", "f4 1", "c4 4", "Nf3 2", "d4 5", "e4 5"}));
    std::vector<int> indexes;
    // Compares the raw indexes as well as the move names. Together they pin both the file and the
    // generator's order, on which the hand-built books rely: 9 is e4, 7 is d4 and 19 is Nf3.
    for (uint32_t e = white.Head(120); e != BookEnd; e = white.Entry(static_cast<uint16_t>(e)).next)
        if (white.Entry(static_cast<uint16_t>(e)).key == start.hash)
            indexes.push_back(white.Entry(static_cast<uint16_t>(e)).moveIndex);
    EXPECT_EQ(indexes, (std::vector<int>{13, 3, 2, 12, 11, 5, 19, 7, 9}));

    Board afterE4 = Played(start, "e4");
    EXPECT_EQ(ChainOf(black, afterE4),
        (std::vector<std::string>{
            "b6 0", "Nc6 0", "c5 5", "g6 1", "c6 3", "e6 4", "Nf6 1", "d6 0", "e5 5", "d5 1"}));
}

TEST(ShippedBooks, GamesFromTheBookPlayLegalMovesDeepIntoIt)
{
    OpeningBook book = ShippedBooks();
    SeedRandom(7);
    int deepest = 0;
    for (int game = 0; game < 200; ++game) {
        Board board;
        int ply = 0;
        // A game ends at the first null move, so ply counts the book moves played. The fixed seed
        // makes the 200 games repeatable.
        for (Move move = book.BookMove(board); !move.IsNull(); move = book.BookMove(board), ++ply) {
            ASSERT_TRUE(IsLegal(board, move)) << WriteFen(board) << " " << MoveImage(move);
            MakeMove(board, ReversibleMove(board, move));
        }
        deepest = std::max(deepest, ply);
    }
    EXPECT_GE(deepest, 16);
}

TEST(ShippedBooks, EachBookAnswersOnlyForItsSideToMove)
{
    OpeningBook book = ShippedBooks();
    Board afterE4 = Played(Board(), "e4");
    Board sameWithWhiteToMove;
    ASSERT_TRUE(
        ReadFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1", sameWithWhiteToMove));
    SeedRandom(1);
    int found = 0;
    for (int i = 0; i < 100; ++i) {
        found += !book.BookMove(afterE4).IsNull();
        EXPECT_TRUE(book.BookMove(sameWithWhiteToMove).IsNull());
    }
    EXPECT_GT(found, 90);
}

// A later entry is reached only when every earlier draw failed, so the chances
// differ from the weights' shares.
TEST(BookMove, ChancesOfTheStartPositionFollowTheDrawOrder)
{
    OpeningBook book = ShippedBooks();
    Board start;
    SeedRandom(12345);
    std::map<std::string, int> counts;
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) {
        Move move = book.BookMove(start);
        ++counts[move.IsNull() ? "none" : San(start, move)];
    }
    struct Case {
        const char* move;
        double percent;
    };
    // The figures fit a fresh draw at each entry, won with the chance of the running weight sum
    // over the total of 18. g3 gets 1/18 = 5.6%, f4 then 2/18 of the remaining 94.4% = 10.5%, and
    // c4 6/18 of what is left = 28.0%. With 100000 draws the standard deviation stays below 0.15
    // points, so 0.8 is a wide tolerance.
    for (Case c : {Case{"c4", 28.0}, Case{"Nf3", 24.9}, Case{"d4", 22.5}, Case{"f4", 10.5},
             Case{"e4", 8.6}, Case{"g3", 5.6}, Case{"g4", 0}, Case{"b4", 0}, Case{"b3", 0}})
        EXPECT_NEAR(100.0 * counts[c.move] / draws, c.percent, 0.8) << c.move;
}

TEST(BookMove, AllWeightsZeroGiveTheNullMove)
{
    OpeningBook book = WhiteBook(StartFixture({{0, 9}, {0, 7}}).Bytes());
    EXPECT_TRUE(book.File(White).valid);
    EXPECT_TRUE(book.BookMove(Board()).IsNull());
}

TEST(BookMove, ASingleEntryIsChosenUnlessTheDrawIsTheTopValue)
{
    OpeningBook book = WhiteBook(StartFixture({{5, 9}}).Bytes());
    uint32_t topSeed = 0;
    // Looks for a seed whose first draw is exactly RandomMax, the one value at which even a lone
    // entry is passed over. The assertion below stops the test if the range holds no such seed.
    for (uint32_t seed = 1; seed < 1u << 24; ++seed) {
        SeedRandom(seed);
        if (DrawRandom() == RandomMax) {
            topSeed = seed;
            break;
        }
    }
    ASSERT_NE(topSeed, 0u);
    SeedRandom(topSeed);
    EXPECT_TRUE(book.BookMove(Board()).IsNull());
    SeedRandom(topSeed + 1);
    EXPECT_EQ(San(Board(), book.BookMove(Board())), "e4");
}

TEST(BookMove, AnIndexThatNamesNoLegalMoveGivesTheNullMove)
{
    SeedRandom(3);
    // The start position has 20 moves, indexes 0 to 19, so 20 is the first bad index and 255 the
    // largest a byte can hold.
    EXPECT_TRUE(WhiteBook(StartFixture({{5, 20}}).Bytes()).BookMove(Board()).IsNull());
    EXPECT_TRUE(WhiteBook(StartFixture({{5, 255}}).Bytes()).BookMove(Board()).IsNull());

    // The pinned knight on d7 may not move: its index is in the list, the move is illegal.
    Board pinned;
    // The bishop on b5 pins the knight to the king on e8, and Black is to move, so the entry has
    // to be served as BOOKB.
    ASSERT_TRUE(ReadFen("4k3/3n4/8/1B6/8/8/8/4K3 b - - 0 1", pinned));
    Move list[MoveCapacity];
    int count = MoveGenerator(pinned).GenerateMoves(list, false);
    int knightMove = -1;
    for (int i = 0; i < count && knightMove < 0; ++i)
        if (list[i].start == ParseSquare('d', '7'))
            knightMove = i;
    ASSERT_GE(knightMove, 0);
    Fixture f;
    f.entries = {{pinned.hash, 5, static_cast<uint8_t>(knightMove), BookEnd}};
    OpeningBook book([&](const char* name) {
        return std::string(name) == "BOOKB" ? f.Bytes() : std::vector<uint8_t>{};
    });
    EXPECT_TRUE(book.BookMove(pinned).IsNull());
}

TEST(BookLoading, AWrongVersionIsReportedOncePerBookAndMissingBooksSilently)
{
    std::vector<uint8_t> bytes = StartFixture({{5, 9}}).Bytes();
    bytes[0] = 3;
    std::vector<std::string> messages;
    // The loader ignores the name and hands the same bytes to both books, hence two messages.
    OpeningBook book(
        [&](const char*) { return bytes; }, [&](const char* text) { messages.push_back(text); });
    EXPECT_EQ(messages, (std::vector<std::string>{BookVersionMessage, BookVersionMessage}));
    EXPECT_EQ(book.File(White).status, BookStatus::WrongVersion);
    EXPECT_TRUE(book.BookMove(Board()).IsNull());

    messages.clear();
    OpeningBook none([](const char*) { return std::vector<uint8_t>{}; },
        [&](const char* text) { messages.push_back(text); });
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(none.File(Black).status, BookStatus::Missing);
    EXPECT_TRUE(none.BookMove(Board()).IsNull());
}

// Damaged books are refused when loaded; a lookup never walks outside the data or
// around a loop.
TEST(BookLoading, DamagedBooksAreRejected)
{
    using Bytes = std::vector<uint8_t>;
    // fixture edits the book before it is written out and bytes edits the finished image, for
    // damage that Fixture cannot express. nullptr means no edit at that stage.
    struct Case {
        const char* name;
        void (*fixture)(Fixture&);
        void (*bytes)(Bytes&);
    };
    // The undamaged chain runs 0, 1, 2, BookEnd, so a next of 3 is the first index outside it. An
    // entry count of 200 claims 1600 bytes of entries where the image holds 24.
    const Case cases[] = {
        {"chain loops on itself", [](Fixture& f) { f.entries[1].next = 1; }, nullptr},
        {"chain loops back to its head", [](Fixture& f) { f.entries[2].next = 0; }, nullptr},
        {"next beyond the entries", [](Fixture& f) { f.entries[2].next = 3; }, nullptr},
        {"head beyond the entries", [](Fixture& f) { f.heads[0] = 7; }, nullptr},
        {"no buckets", [](Fixture& f) { f.bucketCount = 0, f.heads.clear(); }, nullptr},
        {"file longer than its header", nullptr, [](Bytes& b) { b.push_back(0); }},
        {"file shorter than its header", nullptr, [](Bytes& b) { b.pop_back(); }},
        {"header cut short", nullptr, [](Bytes& b) { b.resize(4); }},
        {"entry count too high", nullptr, [](Bytes& b) { b[3] = 200; }},
    };
    for (const Case& c : cases) {
        Fixture f = StartFixture({{1, 9}, {1, 7}, {1, 19}});
        if (c.fixture != nullptr)
            c.fixture(f);
        Bytes bytes = f.Bytes();
        if (c.bytes != nullptr)
            c.bytes(bytes);
        BookFile file = CheckBook(bytes);
        EXPECT_FALSE(file.valid) << c.name;
        EXPECT_EQ(file.status, BookStatus::Damaged) << c.name;
        std::vector<std::string> messages;
        OpeningBook book = WhiteBook(bytes, &messages);
        EXPECT_TRUE(book.BookMove(Board()).IsNull()) << c.name;
        EXPECT_TRUE(messages.empty()) << c.name;
    }
    // The same fixture without an edit passes, which ties the refusals above to the edits.
    EXPECT_TRUE(CheckBook(StartFixture({{1, 9}, {1, 7}, {1, 19}}).Bytes()).valid);
}

TEST(BookLoading, ChainsOfDifferentBucketsMayMerge)
{
    Board start;
    Fixture f = StartFixture({{0, 9}, {5, 7}});
    f.bucketCount = 2;
    f.heads = {0, 1};  // bucket 0 starts at entry 0, bucket 1 joins its tail
    ASSERT_EQ(start.BookSignature() % 2, 0u);
    OpeningBook book = WhiteBook(f.Bytes());
    ASSERT_TRUE(book.File(White).valid);
    SeedRandom(5);
    // The start position falls in bucket 0 and meets the zero-weight e4 first, so the draw must go
    // on into the shared tail to reach d4.
    EXPECT_EQ(San(start, book.BookMove(start)), "d4");

    // The largest book the layout allows, every bucket joining one chain through
    // all entries: the load check visits each entry once, not once per bucket.
    Fixture wide;
    wide.bucketCount = 0xFFFF;
    wide.heads.assign(wide.bucketCount, 0);
    for (uint16_t e = 0; e < 0xFFFE; ++e)
        wide.entries.push_back(
            {start.hash + 1, 5, 0, static_cast<uint16_t>(e + 1 < 0xFFFE ? e + 1 : BookEnd)});
    // Only the last of the 65534 entries carries the start position's hash, so the lookup must
    // walk the whole chain to find e4.
    wide.entries.back() = {start.hash, 5, 9, BookEnd};
    OpeningBook largest = WhiteBook(wide.Bytes());
    ASSERT_TRUE(largest.File(White).valid);
    EXPECT_EQ(San(start, largest.BookMove(start)), "e4");
}

}  // namespace
