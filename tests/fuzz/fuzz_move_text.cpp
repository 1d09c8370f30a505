// Move text from outside (saved games, the console, the book lines). Parsing
// never reads past the text or changes the board. What callers take, the move
// ParseLegalMove gives, is always in the legal list, and it is exactly ParseMove's
// move when that one is legal and none otherwise: ParseMove alone may give a move
// that takes an own piece or starts from an empty square, so a caller that
// trusts it unchecked plays what this target shows to be off the list. A legal
// move, played, leaves a board that recounts equal, and writes back to text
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
    "4k3/8/8/8/8/5R2/5RR1/3K1R2 w - - 0 1",
    "4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1",
    "7k/8/2N1N3/1N3N2/8/1N3N2/2N1N3/7K w - - 0 1",
    "4k3/8/1Q6/8/3Q4/Q7/Q4Q2/QQQ4K w - - 0 1",
};

bool Listed(const Move* legal, int count, const Move& move)
{
    for (int i = 0; i < count; ++i)
        if (legal[i] == move)
            return true;
    return false;
}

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

    // The legal list: generated, and the king safe after the move.
    Move legal[MoveCapacity];
    int count = LegalMoves(board, legal);

    Move unchecked = ParseMove(board, board.sideToMove, text.c_str());
    Move checked = ParseLegalMove(board, text.c_str());
    if (WriteFen(board) != before)
        std::abort();
    if (!checked.IsNull() && !Listed(legal, count, checked))
        std::abort();
    bool uncheckedLegal = !unchecked.IsNull() && Listed(legal, count, unchecked);
    if (uncheckedLegal ? !(checked == unchecked) : !checked.IsNull())
        std::abort();
    if (checked.IsNull())
        return 0;

    char san[SanCapacity];
    SanImage(board, checked, san);
    if (!(ParseLegalMove(board, san) == checked))
        std::abort();
    ReversibleMove rm(board, checked);
    MakeMove(board, rm);
    if (!board.SelfCheck())
        std::abort();
    UnmakeMove(board, rm);
    if (WriteFen(board) != before || !board.SelfCheck())
        std::abort();
    return 0;
}
