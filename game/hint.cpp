// The hint: the move the computer would play in the user's place, found as its own
// move would be (the book, or a search under the current limits), and shown on the
// board with the marks of a move. Nothing of the game changes: not the position, the
// record, the clocks' times nor whose turn it is.

#include <cctype>
#include <string>

#include "game/game_document.h"
#include "platform/sound/audio.h"
#include "rules/notation.h"

void GameDocument::Hint()
{
    // Only for the user's own turn, and once: not while the computer searches or
    // shows its move, nor when the game is over or a hint is being found.
    if (!userToMove || GameOver() || showingMove || hinting) {
        platform::PlayBeep(platform::BeepKind::Error);
        return;
    }
    // The idle search stops first; the hint comes back once it has unwound.
    if (RunWhenIdle(CommandHint))
        return;
    TurnStep step(*this);
    hinting = true;
    PeriodState period = periods[board.sideToMove];
    SearchResult local;
    ExtendedMove found;
    const ExtendedMove predicted = predictedMove;
    const std::uint32_t searched = board.hash;
    ComputeReply(period, true, local, found);
    predictedMove = predicted;
    hinting = false;
    // A move of the user's or another command stopped the search: that goes first.
    if (found.IsNull() || board.hash != searched || !heldCommands.empty())
        return;
    std::string text = MoveImage(static_cast<const Move&>(found));
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    engineLog.WriteText("hint: " + text);
    engineLog.EndLine();
    if (boardView != nullptr)
        boardView->ShowMoveMarks(found);
}
