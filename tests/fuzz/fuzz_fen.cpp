// FEN text from outside: a position is read or refused with a message, never
// half set; a position read is exact, writes back to text that reads the same,
// and survives making and unmaking each of its moves.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rules/board.h"
#include "rules/fen.h"
#include "rules/move_generator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Board board;
    const Board initial = board;
    std::string error;
    if (!ReadFen(text, board, &error)) {
        if (error.empty() || WriteFen(board) != WriteFen(initial))
            std::abort();
        return 0;
    }
    if (!board.SelfCheck())
        std::abort();
    Board again;
    if (!ReadFen(WriteFen(board), again) || WriteFen(again) != WriteFen(board) ||
        again.hash != board.hash)
        std::abort();

    Move moves[MoveCapacity];
    int n = MoveGenerator(board).GenerateMoves(moves, false);
    for (int i = 0; i < n; ++i) {
        ReversibleMove rm(board, moves[i]);
        MakeMove(board, rm);
        if (!board.SelfCheck())
            std::abort();
        UnmakeMove(board, rm);
    }
    if (!board.SelfCheck() || board.hash != again.hash)
        std::abort();
    return 0;
}
