// Move text from outside (saved games): parsing never reads past the text or
// changes the board, and a move it accepts that is legal writes back to text
// that parses to the same move.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rules/board.h"
#include "rules/fen.h"
#include "rules/move_generator.h"
#include "rules/notation.h"

namespace {

const char* const Positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
    "4k3/8/8/8/8/1N6/8/1N2K3 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - - 0 1",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Board board;
    if (!ReadFen(Positions[data[0] % (sizeof Positions / sizeof Positions[0])], board))
        std::abort();
    const std::string before = WriteFen(board);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);  // ends in '\0'

    Move move = ParseMove(board, board.sideToMove, text.c_str());
    if (WriteFen(board) != before)
        std::abort();
    if (move.start == InvalidSquare)
        return 0;

    // Only a generated move that leaves the king safe is played, as the game does.
    Move moves[MoveCapacity];
    int n = MoveGenerator(board).GenerateMoves(moves, false);
    for (int i = 0; i < n; ++i) {
        if (!(moves[i] == move))
            continue;
        ReversibleMove rm(board, move);
        MakeMove(board, rm);
        bool legal = LeftKingSafe(board);
        UnmakeMove(board, rm);
        if (!legal)
            return 0;
        char san[SanCapacity];
        SanImage(board, move, san);
        Move reread = ParseMove(board, board.sideToMove, san);
        if (!(reread == move))
            std::abort();
    }
    return 0;
}
