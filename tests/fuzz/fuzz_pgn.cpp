// PGN text from outside (a file to import): the reader never crashes or hangs,
// every move it gives is legal where it is played, a failure says what and keeps
// exactly the moves before the fault, and a game it reads writes back to a text
// that reads to the same game.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rules/fen.h"
#include "rules/move_generator.h"
#include "rules/notation.h"
#include "rules/pgn.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    PgnGame game;
    PgnError error;
    bool ok = ReadPgn(text, game, &error);
    if (!ok && (error.message.empty() || error.line < 1))
        std::abort();
    if (!ok && error.ply >= 0 && static_cast<std::size_t>(error.ply) != game.moves.size())
        std::abort();

    Board board = game.start;
    for (const Move& move : game.moves) {
        std::string san = SanText(board, move);
        if (!(ParseLegalMove(board, san.c_str()) == move))
            std::abort();
        MakeMove(board, ReversibleMove(board, move));
        if (!board.SelfCheck() || !LeftKingSafe(board))
            std::abort();
    }
    if (!ok)
        return 0;

    PgnGame back;
    if (!ReadPgn(WritePgn(game), back) || !(back.moves == game.moves) ||
        back.result != game.result || WriteFen(back.start) != WriteFen(game.start) ||
        back.firstMoveNumber != game.firstMoveNumber || back.halfMoveClock != game.halfMoveClock)
        std::abort();
    return 0;
}
