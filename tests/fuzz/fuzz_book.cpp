// A book resource may be damaged or foreign: loading any bytes and looking up
// positions in them must neither crash, hang nor read outside the data, and a
// move that comes back must be legal.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/opening_book.h"
#include "engine/random.h"
#include "rules/fen.h"
#include "rules/move_generator.h"

namespace {

bool IsLegal(const Board& board, const Move& move)
{
    Move list[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(list, false);
    for (int i = 0; i < count; ++i) {
        if (list[i] == move) {
            Board trial = board;
            MakeMove(trial, ReversibleMove(trial, move));
            return LeftKingSafe(trial);
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    OpeningBook book([&](const char*) { return bytes; }, [](const char*) {});
    SeedRandom(static_cast<std::uint32_t>(size));
    static const char* const positions[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
        "4k3/4P3/4K3/8/8/8/8/8 b - - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    };
    for (const char* fen : positions) {
        Board board;
        if (!ReadFen(fen, board))
            std::abort();
        for (int draw = 0; draw < 4; ++draw) {
            Move move = book.BookMove(board);
            if (!move.IsNull() && !IsLegal(board, move))
                std::abort();
        }
    }
    return 0;
}
