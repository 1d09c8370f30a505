// Saved-game slots from outside (the registry file): the loader never crashes,
// leaves a legal position, and its record replays from the start to that position
// with the history holding the same moves.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/game_record.h"
#include "game/saved_games.h"
#include "platform/text/utf8.h"
#include "rules/board.h"
#include "rules/board_history.h"
#include "rules/move_generator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static GameRecord record;
    static BoardHistory history;
    Board board;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ReplayOutcome outcome = ReplaySavedGame(text, board, record, history);

    if (!board.SelfCheck() || !LeftKingSafe(board))
        std::abort();
    if (outcome.moves != record.Count() || record.Cursor() != record.Count() ||
        history.Top() != record.Count())
        std::abort();
    // Not complete: a bad token, or text with no move list (then nothing replayed).
    if (!outcome.complete && !outcome.noMoves &&
        (outcome.badToken.empty() || outcome.badToken.size() > TokenCapacity))
        std::abort();
    if (outcome.noMoves && (outcome.complete || outcome.moves != 0))
        std::abort();
    // What the load shows is printable, and short, whatever bytes the slot holds.
    if (!outcome.complete) {
        const std::string message = ReplayMessage(outcome);
        if (message.size() > 100)
            std::abort();
        for (std::size_t pos = 0; pos < message.size();) {
            const char32_t c = platform::DecodeUtf8(message, pos);
            if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == platform::ReplacementCharacter)
                std::abort();
        }
    }
    Board replay;
    for (int i = 0; i < record.Count(); ++i) {
        const ReversibleMove& rm = record.Entry(i).move;
        if (ParseSavedMove(replay, record.Entry(i).text).IsNull())
            std::abort();
        MakeMove(replay, ReversibleMove(replay, rm));
        if (history.Entry(i).hash != replay.hash)
            std::abort();
    }
    if (replay.hash != board.hash || replay.sideToMove != board.sideToMove)
        std::abort();
    return 0;
}
