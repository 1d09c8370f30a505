// perft [--divide] DEPTH [FEN]: counts the legal move paths from a position
// (the start position when no FEN is given) and the time it took.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rules/board.h"
#include "rules/fen.h"
#include "rules/notation.h"
#include "rules/perft.h"

namespace {

// Takes a search depth and an optional position from the command line, has Perft walk the move
// tree and reports the size of the result. The counts go to standard output, while the usage text,
// FEN errors and the timing go to stderr, so the counts of two runs can be compared directly. The
// exit code is 2 for a bad command line and 1 for a FEN that ReadFen refuses.
int Usage()
{
    std::fprintf(stderr, "usage: perft [--divide] DEPTH [FEN]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    bool divide = false;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--divide") == 0) {
        divide = true;
        ++arg;
    }
    if (arg >= argc)
        return Usage();
    char* end = nullptr;
    long depth = std::strtol(argv[arg], &end, 10);
    // strtol stops at the first character it cannot use, so "5x" leaves end on the x and is
    // refused. The range check also makes the later casts to int lossless.
    if (*end != '\0' || depth < 0 || depth > 20)
        return Usage();
    ++arg;

    Board board;
    if (arg < argc) {
        // An unquoted FEN arrives as several arguments, so they are joined again with single
        // spaces.
        std::string fen;
        for (; arg < argc; ++arg) {
            if (!fen.empty())
                fen += ' ';
            fen += argv[arg];
        }
        std::string error;
        if (!ReadFen(fen, board, &error)) {
            std::fprintf(stderr, "perft: bad FEN: %s\n", error.c_str());
            return 1;
        }
    }

    Perft perft;
    auto begin = std::chrono::steady_clock::now();
    std::uint64_t nodes = 0;
    if (divide) {
        for (const PerftDivide& entry : perft.Divide(board, static_cast<int>(depth))) {
            char san[SanCapacity];
            SanImage(board, entry.move, san);
            std::printf("%s %s %llu\n", MoveImage(entry.move), san,
                static_cast<unsigned long long>(entry.nodes));
            nodes += entry.nodes;
        }
    } else {
        nodes = perft.Count(board, static_cast<int>(depth));
    }
    // With --divide this span includes formatting and printing the move lines.
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("nodes %llu\n", static_cast<unsigned long long>(nodes));
    std::fprintf(stderr, "time %.3f s, %.1f million nodes per second\n", seconds,
        seconds > 0 ? nodes / seconds / 1e6 : 0.0);
    return 0;
}
