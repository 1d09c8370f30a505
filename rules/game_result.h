#pragma once
// How a game stands after its moves: going on, or over by mate, stalemate or a
// draw by rule, with the result a score sheet records. Pure functions of the
// start position and the moves; the game adds the endings only it can see (a
// flag fall, a resignation).

#include <span>
#include <string_view>

#include "rules/board.h"
#include "rules/move.h"

enum class GameOutcome { Unfinished, WhiteWins, BlackWins, Draw };

enum class GameEnd {
    None,
    Checkmate,
    Stalemate,
    Repetition,  // the same position for the third time
    FiftyMoves,  // a hundred half-moves without a pawn move or a capture
    InsufficientMaterial,
    TimeForfeit,
    Resignation,
};

struct GameResult {
    GameOutcome outcome = GameOutcome::Unfinished;
    GameEnd reason = GameEnd::None;

    bool Finished() const { return outcome != GameOutcome::Unfinished; }
    bool operator==(const GameResult&) const = default;
};

// "1-0", "0-1", "1/2-1/2" or "*": the text of a PGN result.
const char* ResultToken(GameOutcome outcome);
// What a score sheet shows: "1-0", "0-1", "½-½" (UTF-8) or "*".
const char* ResultSign(GameOutcome outcome);
// "checkmate", "stalemate", "threefold repetition", "fifty-move rule",
// "insufficient material", "time forfeit", "resignation"; "" for None.
const char* GameEndText(GameEnd reason);
// The result a move text's result token names, Unfinished for "*" or anything else.
GameOutcome OutcomeOfToken(std::string_view token);

// The side to move's king is attacked.
bool InCheck(const Board& board);
// The side to move has a move that leaves its king safe.
bool HasLegalMove(const Board& board);

// Neither side can mate: no pawns, and a bare king against a king with at most
// one minor piece, or one bishop each on squares of one colour. The engine's
// search scores these as draws too, which is why this is inline.
inline bool InsufficientMaterial(const Board& board)
{
    const Material& black = board.material[Black];
    const Material& white = board.material[White];
    constexpr int KingAndBishop = 2212;
    if (black.Count(Pawn) > 0 || white.Count(Pawn) > 0)
        return false;
    if (black.value > KingAndBishop || white.value > KingAndBishop)
        return false;
    if (black.NonKingCount() == 0 || white.NonKingCount() == 0)
        return true;
    if (black.Count(Knight) > 0 || white.Count(Knight) > 0)
        return false;
    // One bishop each: drawn when they run on squares of one colour.
    int colour[2] = {-1, -1};
    for (Side side : {Black, White}) {
        for (int slot = 0; slot < PieceSlots; ++slot) {
            int q = board.pieceList[slot][side];
            if (q != InvalidSquare && TypeOf(board.squares[q]) == Bishop)
                colour[side] = SquareColor(q);
        }
    }
    return colour[Black] >= 0 && colour[Black] == colour[White];
}

// Mate or stalemate of the side to move in board, else Unfinished.
GameResult JudgeBoard(const Board& board);

// How the game stands after moves, played from start: mate and stalemate first
// (a mate on the hundredth quiet half-move still wins), then insufficient
// material, the third occurrence of the position, and the hundredth half-move
// since the last pawn move or capture. halfMoveClock counts those half-moves
// already made before start (a FEN's counter; 0 for a new game).
//
// A position repeats when the same pieces stand on the same squares with the
// same side to move, the same castling rights and the same en-passant capture,
// counted only when one is legal; the start position counts too. The moves must
// be legal, as a game record holds them.
GameResult JudgeGame(const Board& start, std::span<const Move> moves, int halfMoveClock = 0);
