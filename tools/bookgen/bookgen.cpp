// bookgen: builds the two opening books from text lines of book moves.
//
// Input: one file per side, each line a game line in algebraic notation where the
// moves of that side carry their share of the games in braces:
//     12: 1. e4{39%} c5 2. Nf3{71%} d6 3. d4{100%} {trans: line=7, ply=5}
// plus a weights file that fixes the entries of chosen positions. Output: BOOKW
// and BOOKB in the book layout the engine reads (engine/opening_book.h).
//
// The two files are merged into one graph of positions, so every move carries the
// share of the side that plays it. A position's reach is the chance of arriving
// there when both sides pick moves by those shares; a book move is kept when
// reach × share is at least a threshold, chosen per book so that the book holds
// the requested number of positions.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/opening_book.h"
#include "rules/board.h"
#include "rules/fen.h"
#include "rules/move.h"
#include "rules/move_generator.h"
#include "rules/notation.h"

namespace {

constexpr int BucketCount = 511;
// Where the entries start, and where entry e lies, in the book layout.
constexpr size_t EntryBase = BookHeaderSize + 2 * BucketCount;
constexpr size_t EntryAt(size_t e) { return EntryBase + BookEntrySize * e; }
constexpr size_t HeadAt(size_t bucket) { return BookHeaderSize + 2 * bucket; }

constexpr int TopWeight = 5;  // the most played move of a position
constexpr int MaxWeight = 9;

struct LineMove {
    std::string san;
    int share = -1;  // percent, or -1 when the line gives none
};

struct Edge {
    int moveIndex;
    int target;
    int share;  // percent, -1 unknown
};

struct Position {
    Board board;
    int minPly = 1 << 30;
    double reach = 0;
    std::vector<Edge> edges;
};

struct WeightedMove {
    int moveIndex;
    int weight;
};

// The entries of one book position, in chain order (the chain head first).
struct BookPosition {
    int node;
    std::vector<WeightedMove> chain;
};

struct Options {
    std::string whiteLines, blackLines, weights, whiteOut, blackOut;
    int positions = 4500;
    int plies = 30;
};

[[noreturn]] void Fail(const std::string& text)
{
    std::fprintf(stderr, "bookgen: %s\n", text.c_str());
    std::exit(1);
}

// The index of move in the generated list of board, or -1 when it is not there or
// leaves the mover's king attacked.
int LegalIndex(const Board& board, const Move& move)
{
    Move list[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(list, false);
    for (int i = 0; i < count; ++i) {
        if (!(list[i] == move))
            continue;
        return KeepsKingSafe(board, list[i]) ? i : -1;
    }
    return -1;
}

Move IndexedMove(const Board& board, int index)
{
    Move list[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(list, false);
    return index >= 0 && index < count ? list[index] : NullMove;
}

// The legal move that san names on board (check and mate signs ignored) with its
// index, or -1.
int ParseLineMove(const Board& board, std::string san, Move& move)
{
    while (!san.empty() && (san.back() == '+' || san.back() == '#'))
        san.pop_back();
    move = ParseLegalMove(board, san.c_str());
    if (move.IsNull())
        return -1;
    return LegalIndex(board, move);
}

Board Played(const Board& board, const Move& move)
{
    Board next = board;
    MakeMove(next, ReversibleMove(next, move));
    return next;
}

// "1: 1. e4{39%} a6 2. d4{100%} b5" -> the moves with their shares; comments such
// as {trans: ...} and {cycle: ...} end the line.
std::vector<LineMove> ReadLine(const std::string& text)
{
    std::vector<LineMove> moves;
    size_t colon = text.find(':');
    if (colon == std::string::npos)
        return moves;
    std::istringstream in(text.substr(colon + 1));
    std::string token;
    while (in >> token) {
        if (token[0] == '{')
            break;
        if (std::isdigit(static_cast<unsigned char>(token[0])) && token.back() == '.')
            continue;
        LineMove move;
        size_t brace = token.find('{');
        move.san = token.substr(0, brace);
        if (brace != std::string::npos)
            move.share = std::atoi(token.c_str() + brace + 1);
        moves.push_back(move);
    }
    return moves;
}

class Builder {
public:
    explicit Builder(const Options& chosen)
        : options(chosen)
    {
        Board start;
        root = Node(start, 0);
    }

    // Reads one file of lines into the graph; returns the lines read.
    std::vector<std::vector<LineMove>> ReadLines(const std::string& path)
    {
        std::ifstream in(path);
        if (!in)
            Fail("cannot read " + path);
        std::vector<std::vector<LineMove>> lines;
        std::string text;
        while (std::getline(in, text)) {
            std::vector<LineMove> line = ReadLine(text);
            if (line.empty())
                continue;
            int node = root;
            for (size_t ply = 0; ply < line.size(); ++ply) {
                Move move;
                int index = ParseLineMove(nodes[node].board, line[ply].san, move);
                if (index < 0) {
                    std::fprintf(stderr, "bookgen: %s: \"%s\" is no legal move, line cut: %s\n",
                        path.c_str(), line[ply].san.c_str(), text.c_str());
                    ++badMoves;
                    line.resize(ply);
                    break;
                }
                int target = Node(Played(nodes[node].board, move), static_cast<int>(ply) + 1);
                AddEdge(node, index, target, line[ply].share);
                node = target;
            }
            lines.push_back(std::move(line));
        }
        return lines;
    }

    void ComputeReach()
    {
        std::vector<int> order(nodes.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return nodes[a].minPly < nodes[b].minPly; });
        nodes[root].reach = 1;
        for (int n : order) {
            Position& p = nodes[n];
            for (const Edge& e : p.edges) {
                // Only edges one ply deeper: the graph without them has no cycle, and a
                // move that comes back to an earlier position adds nothing worth counting.
                if (nodes[e.target].minPly != p.minPly + 1)
                    continue;
                nodes[e.target].reach += p.reach * Chance(p, e);
            }
        }
    }

    // Selects the book of side: the threshold, the positions and their weights.
    std::vector<BookPosition> Select(Side side, const std::string& weightsPath, double& threshold)
    {
        struct Candidate {
            double frequency;
            int node;
        };
        std::vector<Candidate> candidates;
        for (size_t n = 0; n < nodes.size(); ++n) {
            const Position& p = nodes[n];
            if (p.board.sideToMove != side || p.minPly >= options.plies || p.reach <= 0)
                continue;
            for (const Edge& e : p.edges)
                if (e.share >= 0)
                    candidates.push_back({p.reach * e.share / 100.0, static_cast<int>(n)});
        }
        std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.frequency > b.frequency; });
        std::set<int> taken;
        threshold = 0;
        for (const Candidate& c : candidates) {
            if (static_cast<int>(taken.size()) >= options.positions && !taken.count(c.node))
                break;
            taken.insert(c.node);
            threshold = c.frequency;
        }

        std::vector<BookPosition> book;
        std::map<int, size_t> bookIndex;
        for (int n : taken) {
            const Position& p = nodes[n];
            int top = 0;
            for (const Edge& e : p.edges)
                top = std::max(top, e.share);
            // The chain starts with the most played move: its chance is then exactly
            // its part of the position's weights (later entries gain a little).
            std::vector<Edge> kept;
            for (const Edge& e : p.edges)
                if (e.share >= 0 && p.reach * e.share / 100.0 >= threshold)
                    kept.push_back(e);
            std::stable_sort(kept.begin(), kept.end(),
                [](const Edge& a, const Edge& b) { return a.share > b.share; });
            BookPosition entry{n, {}};
            for (const Edge& e : kept) {
                int weight =
                    static_cast<int>(std::lround(double(TopWeight) * e.share / std::max(top, 1)));
                entry.chain.push_back({e.moveIndex, std::clamp(weight, 0, MaxWeight)});
            }
            bookIndex[n] = book.size();
            book.push_back(std::move(entry));
        }
        ApplyWeights(side, weightsPath, book, bookIndex);

        // Popular positions first: their entries get the lowest indexes.
        std::stable_sort(
            book.begin(), book.end(), [&](const BookPosition& a, const BookPosition& b) {
                const Position& pa = nodes[a.node];
                const Position& pb = nodes[b.node];
                if (pa.minPly != pb.minPly)
                    return pa.minPly < pb.minPly;
                return pa.reach > pb.reach;
            });
        DropHashTwins(book);
        return book;
    }

    const Position& At(int node) const { return nodes[node]; }
    int Root() const { return root; }
    int BadMoves() const { return badMoves; }

    // The node reached from the start by a line of moves, or -1.
    int Follow(const std::vector<std::string>& sans, std::string& error)
    {
        Board board;
        for (const std::string& san : sans) {
            Move move;
            if (ParseLineMove(board, san, move) < 0) {
                error = "\"" + san + "\" is no legal move";
                return -1;
            }
            board = Played(board, move);
        }
        std::string fen = WriteFen(board);
        auto found = byFen.find(fen);
        if (found != byFen.end())
            return found->second;
        return Node(board, static_cast<int>(sans.size()));
    }

private:
    int Node(const Board& board, int ply)
    {
        std::string fen = WriteFen(board);
        auto [it, inserted] = byFen.emplace(fen, static_cast<int>(nodes.size()));
        if (inserted) {
            nodes.push_back(Position{});
            nodes.back().board = board;
        }
        Position& p = nodes[it->second];
        p.minPly = std::min(p.minPly, ply);
        return it->second;
    }

    void AddEdge(int node, int moveIndex, int target, int share)
    {
        for (Edge& e : nodes[node].edges) {
            if (e.moveIndex == moveIndex) {
                if (e.share < 0)
                    e.share = share;
                return;
            }
        }
        nodes[node].edges.push_back({moveIndex, target, share});
    }

    // The chance that the side to move at p plays e: its share when the lines give
    // one, else an even part of the moves the lines show there.
    static double Chance(const Position& p, const Edge& e)
    {
        if (e.share >= 0)
            return e.share / 100.0;
        return 1.0 / static_cast<double>(p.edges.size());
    }

    // Weights file lines: the moves from the start (or "start"), a colon, then the
    // position's entries in chain order as move and weight pairs:
    //     e4 : b6 0 Nc6 0 c5 5
    // The listed entries replace whatever the lines gave that position.
    void ApplyWeights(Side side, const std::string& path, std::vector<BookPosition>& book,
        std::map<int, size_t>& bookIndex)
    {
        std::ifstream in(path);
        if (!in)
            Fail("cannot read " + path);
        std::string text;
        int lineNumber = 0;
        while (std::getline(in, text)) {
            ++lineNumber;
            size_t hashMark = text.find('#');
            if (hashMark != std::string::npos)
                text.resize(hashMark);
            size_t colon = text.find(':');
            if (colon == std::string::npos) {
                if (text.find_first_not_of(" \t\r") != std::string::npos)
                    Fail(path + ":" + std::to_string(lineNumber) + ": no colon");
                continue;
            }
            std::istringstream left(text.substr(0, colon)), right(text.substr(colon + 1));
            std::vector<std::string> sans;
            std::string word;
            while (left >> word)
                if (word != "start")
                    sans.push_back(word);
            std::string error;
            int node = Follow(sans, error);
            if (node < 0)
                Fail(path + ":" + std::to_string(lineNumber) + ": " + error);
            if (nodes[node].board.sideToMove != side)
                continue;
            BookPosition entry{node, {}};
            std::string san;
            int weight;
            while (right >> san) {
                if (!(right >> weight) || weight < 0 || weight > 255)
                    Fail(path + ":" + std::to_string(lineNumber) +
                        ": a weight 0..255 must follow " + san);
                Move move;
                int moveIndex = ParseLineMove(nodes[node].board, san, move);
                if (moveIndex < 0)
                    Fail(path + ":" + std::to_string(lineNumber) + ": \"" + san +
                        "\" is no legal move there");
                entry.chain.push_back({moveIndex, weight});
            }
            auto found = bookIndex.find(node);
            if (found != bookIndex.end()) {
                book[found->second] = std::move(entry);
            } else {
                bookIndex[node] = book.size();
                book.push_back(std::move(entry));
            }
            ++overrides;
        }
    }

    // Two positions with one hash would share their entries; keep the first (more
    // played) one.
    void DropHashTwins(std::vector<BookPosition>& book)
    {
        std::unordered_map<uint32_t, int> seen;
        std::vector<BookPosition> kept;
        for (BookPosition& p : book) {
            uint32_t hash = nodes[p.node].board.hash;
            if (seen.count(hash)) {
                std::fprintf(stderr, "bookgen: %s has the hash of %s, left out\n",
                    WriteFen(nodes[p.node].board).c_str(),
                    WriteFen(nodes[seen[hash]].board).c_str());
                continue;
            }
            seen[hash] = p.node;
            kept.push_back(std::move(p));
        }
        book = std::move(kept);
    }

    const Options& options;
    std::vector<Position> nodes;
    std::unordered_map<std::string, int> byFen;
    int root = 0;
    int badMoves = 0;

public:
    int overrides = 0;
};

void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v)
{
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t Get16(const std::vector<uint8_t>& in, size_t at)
{
    return static_cast<uint16_t>(in[at] | (in[at + 1] << 8));
}

uint32_t Get32(const std::vector<uint8_t>& in, size_t at)
{
    return static_cast<uint32_t>(in[at]) | (static_cast<uint32_t>(in[at + 1]) << 8) |
        (static_cast<uint32_t>(in[at + 2]) << 16) | (static_cast<uint32_t>(in[at + 3]) << 24);
}

// Entries are appended position by position, each new entry becoming the head of
// its bucket, so every chain runs from the highest index to the lowest and a
// position's entries go in last-of-chain first.
std::vector<uint8_t> WriteBook(const Builder& builder, const std::vector<BookPosition>& book)
{
    size_t entryCount = 0;
    for (const BookPosition& p : book)
        entryCount += p.chain.size();
    if (entryCount >= BookEnd)
        Fail("too many entries for one book");
    std::vector<uint8_t> out(EntryAt(entryCount), 0);
    out[0] = BookVersion;
    Put16(out, 1, BucketCount);
    Put16(out, 3, static_cast<uint16_t>(entryCount));
    for (int b = 0; b < BucketCount; ++b)
        Put16(out, HeadAt(b), BookEnd);
    size_t next = 0;
    for (const BookPosition& p : book) {
        const Board& board = builder.At(p.node).board;
        uint32_t bucket = board.BookSignature() % BucketCount;
        for (auto it = p.chain.rbegin(); it != p.chain.rend(); ++it) {
            size_t at = EntryAt(next);
            Put32(out, at, board.hash);
            out[at + 4] = static_cast<uint8_t>(it->weight);
            out[at + 5] = static_cast<uint8_t>(it->moveIndex);
            Put16(out, at + 6, Get16(out, HeadAt(bucket)));
            Put16(out, HeadAt(bucket), static_cast<uint16_t>(next));
            ++next;
        }
    }
    return out;
}

// The entries of board's position in the written book, in chain order.
std::vector<WeightedMove> ReadPosition(const std::vector<uint8_t>& book, const Board& board)
{
    std::vector<WeightedMove> found;
    uint16_t entries = Get16(book, 3);
    int steps = 0;
    for (uint16_t e = Get16(book, HeadAt(board.BookSignature() % BucketCount)); e != BookEnd;
         e = Get16(book, EntryAt(e) + 6)) {
        if (e >= entries || ++steps > entries)
            Fail("a chain leaves the entries or loops");
        if (Get32(book, EntryAt(e)) == board.hash)
            found.push_back({book[EntryAt(e) + 5], book[EntryAt(e) + 4]});
    }
    return found;
}

struct Report {
    size_t positions = 0, entries = 0, single = 0, largest = 0, longestChain = 0, keptLines = 0,
           deepest = 0;
    size_t histogram[256] = {};
};

// Reads the written book back: every position's entries are found in its chain
// with legal moves, in the order chosen; chains are ordered; every line replays
// from the book as far as the book follows it.
Report VerifyBook(const Builder& builder, const std::vector<BookPosition>& book,
    const std::vector<uint8_t>& bytes, const std::vector<std::vector<LineMove>>& lines, Side side)
{
    Report report;
    report.positions = book.size();
    report.entries = Get16(bytes, 3);
    for (int b = 0; b < BucketCount; ++b) {
        size_t length = 0;
        uint32_t previous = BookEnd + 1u;
        for (uint16_t e = Get16(bytes, HeadAt(b)); e != BookEnd; e = Get16(bytes, EntryAt(e) + 6)) {
            if (e >= report.entries || e >= previous)
                Fail("a chain is not ordered from the highest index to the lowest");
            previous = e;
            ++length;
        }
        report.longestChain = std::max(report.longestChain, length);
    }
    size_t seen = 0;
    for (const BookPosition& p : book) {
        const Board& board = builder.At(p.node).board;
        std::vector<WeightedMove> found = ReadPosition(bytes, board);
        if (found.size() != p.chain.size())
            Fail("position " + WriteFen(board) + " reads back with other entries");
        for (size_t i = 0; i < found.size(); ++i) {
            if (found[i].moveIndex != p.chain[i].moveIndex || found[i].weight != p.chain[i].weight)
                Fail("position " + WriteFen(board) + " reads back in another order");
            Move move = IndexedMove(board, found[i].moveIndex);
            if (move.IsNull() || LegalIndex(board, move) != found[i].moveIndex)
                Fail("position " + WriteFen(board) + " has an entry that names no legal move");
            ++report.histogram[found[i].weight];
        }
        seen += found.size();
        report.single += found.size() == 1;
        report.largest = std::max(report.largest, found.size());
        report.deepest = std::max(report.deepest, static_cast<size_t>(builder.At(p.node).minPly));
    }
    if (seen != report.entries)
        Fail("the book holds entries of no position");

    // A line is kept up to the first move of the book's side that was not chosen
    // for the book; every kept line must replay move by move from the written file.
    std::unordered_map<uint32_t, const BookPosition*> chosen;
    for (const BookPosition& p : book)
        chosen[builder.At(p.node).board.hash] = &p;
    for (const std::vector<LineMove>& line : lines) {
        Board board;
        size_t kept = 0;
        for (size_t ply = 0; ply < line.size(); ++ply) {
            Move move;
            int index = ParseLineMove(board, line[ply].san, move);
            if (index < 0)
                break;
            if (board.sideToMove == side) {
                auto held = [index](const std::vector<WeightedMove>& moves) {
                    return std::any_of(moves.begin(), moves.end(),
                        [index](const WeightedMove& w) { return w.moveIndex == index; });
                };
                auto c = chosen.find(board.hash);
                if (c == chosen.end() || !held(c->second->chain))
                    break;
                if (!held(ReadPosition(bytes, board)))
                    Fail("a kept line does not replay from the book at " + WriteFen(board) + " " +
                        line[ply].san);
                kept = ply + 1;
            }
            board = Played(board, move);
        }
        report.keptLines += kept > 0;
    }
    return report;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
        std::fclose(f) != 0)
        Fail("cannot write " + path);
}

void PrintReport(const char* name, const Report& r, double threshold, size_t bytes)
{
    std::printf(
        "%s: %zu positions (%zu with a single entry, the largest %zu), %zu entries, %zu bytes\n",
        name, r.positions, r.single, r.largest, r.entries, bytes);
    std::printf("%s: longest chain %zu, deepest position at ply %zu, kept move frequency at least "
                "%.6f, %zu lines "
                "replay\n",
        name, r.longestChain, r.deepest, threshold, r.keptLines);
    std::printf("%s: weights", name);
    for (int w = 0; w < 256; ++w)
        if (r.histogram[w] != 0)
            std::printf(
                "  %d: %zu (%.1f%%)", w, r.histogram[w], 100.0 * r.histogram[w] / r.entries);
    std::printf("\n");
}

Options ReadOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i], value = argv[i + 1];
        if (key == "--white-lines")
            o.whiteLines = value;
        else if (key == "--black-lines")
            o.blackLines = value;
        else if (key == "--weights")
            o.weights = value;
        else if (key == "--white-book")
            o.whiteOut = value;
        else if (key == "--black-book")
            o.blackOut = value;
        else if (key == "--positions")
            o.positions = std::atoi(value.c_str());
        else if (key == "--plies")
            o.plies = std::atoi(value.c_str());
        else
            Fail("unknown option " + key);
    }
    if (o.whiteLines.empty() || o.blackLines.empty() || o.weights.empty() || o.whiteOut.empty() ||
        o.blackOut.empty())
        Fail("usage: bookgen --white-lines FILE --black-lines FILE --weights FILE --white-book OUT "
             "--black-book OUT "
             "[--positions N] [--plies N]");
    return o;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options = ReadOptions(argc, argv);
    Builder builder(options);
    std::vector<std::vector<LineMove>> whiteLines = builder.ReadLines(options.whiteLines);
    std::vector<std::vector<LineMove>> blackLines = builder.ReadLines(options.blackLines);
    builder.ComputeReach();

    struct BookOutput {
        Side side;
        const char* name;
        const std::vector<std::vector<LineMove>>* lines;
        const std::string* out;
    } sides[2] = {{White, "BOOKW", &whiteLines, &options.whiteOut},
        {Black, "BOOKB", &blackLines, &options.blackOut}};
    for (const BookOutput& s : sides) {
        double threshold = 0;
        std::vector<BookPosition> book = builder.Select(s.side, options.weights, threshold);
        std::vector<uint8_t> bytes = WriteBook(builder, book);
        Report report = VerifyBook(builder, book, bytes, *s.lines, s.side);
        WriteFile(*s.out, bytes);
        PrintReport(s.name, report, threshold, bytes.size());
    }
    std::printf("%d positions fixed by the weights file\n", builder.overrides);
    if (builder.BadMoves() != 0)
        std::printf("%d lines were cut at a move that does not parse\n", builder.BadMoves());
    return 0;
}
