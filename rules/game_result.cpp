/*
 * Judges how a game stands by replaying its moves and testing the final position, and converts
 * results to and from score-sheet text. JudgeGame reduces the board after each move to a
 * PositionKey, lets JudgeBoard look for mate or stalemate, and only then applies the draw rules.
 * Move lists come from MoveGenerator and may hold moves that leave the king attacked, so
 * KeepsKingSafe filters them here. No state is kept between calls.
 */
#include "rules/game_result.h"

#include <cstring>
#include <vector>

#include "rules/attack_table.h"
#include "rules/move_generator.h"

namespace {

// What makes two positions the same one for the repetition rule.
struct PositionKey {
    Piece squares[64];
    std::int32_t sideToMove;
    std::uint8_t rights[2];  // bit 0 kingside, bit 1 queenside
    Square epPawn;           // the pawn a legal en-passant capture takes, or InvalidSquare

    // Compares member by member, so KeyOf has to set every member before a key is used.
    bool operator==(const PositionKey&) const = default;
};

std::uint8_t CastlingRights(CastleStatus status)
{
    switch (status) {
    case CanCastleBoth:
        return 3;
    case KingsideOnly:
        return 1;
    case QueensideOnly:
        return 2;
    // A king that has castled and one that lost its rights both give 0, so that difference alone
    // does not make two positions distinct.
    default:
        return 0;
    }
}

// The double-stepped pawn counts only when a legal capture takes it: a pawn
// that merely could have been taken leaves the position as it was.
Square EnPassantPawn(const Board& board)
{
    Square pawn = board.epSquare[Opponent(board.sideToMove)];
    if (!OnBoard(pawn))
        return InvalidSquare;
    Move list[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(list, false);
    // A pinned pawn can have the capture in its list without being allowed to play it, hence the
    // king test.
    for (int i = 0; i < count; ++i)
        if (ExtendedMove(board, list[i]).kind == EnPassant && KeepsKingSafe(board, list[i]))
            return pawn;
    return InvalidSquare;
}

PositionKey KeyOf(const Board& board)
{
    PositionKey key;
    std::memcpy(key.squares, board.squares, sizeof key.squares);
    key.sideToMove = board.sideToMove;
    key.rights[Black] = CastlingRights(board.castleStatus[Black]);
    key.rights[White] = CastlingRights(board.castleStatus[White]);
    key.epPawn = EnPassantPawn(board);
    return key;
}

GameResult Drawn(GameEnd reason) { return {GameOutcome::Draw, reason}; }

}  // namespace

const char* ResultToken(GameOutcome outcome)
{
    switch (outcome) {
    case GameOutcome::WhiteWins:
        return "1-0";
    case GameOutcome::BlackWins:
        return "0-1";
    case GameOutcome::Draw:
        return "1/2-1/2";
    default:
        return "*";
    }
}

const char* ResultSign(GameOutcome outcome)
{
    return outcome == GameOutcome::Draw ? "\xC2\xBD-\xC2\xBD" : ResultToken(outcome);
}

const char* GameEndText(GameEnd reason)
{
    switch (reason) {
    case GameEnd::Checkmate:
        return "checkmate";
    case GameEnd::Stalemate:
        return "stalemate";
    case GameEnd::Repetition:
        return "threefold repetition";
    case GameEnd::FiftyMoves:
        return "fifty-move rule";
    case GameEnd::InsufficientMaterial:
        return "insufficient material";
    case GameEnd::TimeForfeit:
        return "time forfeit";
    case GameEnd::Resignation:
        return "resignation";
    default:
        return "";
    }
}

GameOutcome OutcomeOfToken(std::string_view token)
{
    if (token == "1-0")
        return GameOutcome::WhiteWins;
    if (token == "0-1")
        return GameOutcome::BlackWins;
    if (token == "1/2-1/2")
        return GameOutcome::Draw;
    // Matching is exact: the "½-½" of ResultSign also ends up here.
    return GameOutcome::Unfinished;
}

bool InCheck(const Board& board) { return NotInCheck(board) == 0; }

bool HasLegalMove(const Board& board)
{
    Move list[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(list, false);
    for (int i = 0; i < count; ++i)
        if (KeepsKingSafe(board, list[i]))
            return true;
    return false;
}

GameResult JudgeBoard(const Board& board)
{
    if (HasLegalMove(board))
        return {};
    if (!InCheck(board))
        return Drawn(GameEnd::Stalemate);
    // The side to move is the one mated, so the other side wins.
    return {board.sideToMove == White ? GameOutcome::BlackWins : GameOutcome::WhiteWins,
        GameEnd::Checkmate};
}

GameResult JudgeGame(const Board& start, std::span<const Move> moves, int halfMoveClock)
{
    // 1. Replay, keeping the positions since the last pawn move or capture: no
    //    earlier one can come back.
    Board board = start;
    std::vector<PositionKey> positions{KeyOf(board)};
    // Half-moves made before start count here, but their positions are unknown and cannot count as
    // repetitions. With halfMoveClock 98, two more quiet moves reach the limit of 100.
    int quiet = halfMoveClock;
    for (const Move& move : moves) {
        ReversibleMove rm(board, move);
        MakeMove(board, rm);
        if (rm.IsCapture() || TypeOf(rm.movedPiece) == Pawn) {
            quiet = 0;
            positions.clear();
        } else {
            ++quiet;
        }
        // Pushed after any clear, so the list is never empty and back() is the final position.
        positions.push_back(KeyOf(board));
    }

    // 2. Mate and stalemate end the game whatever else holds.
    GameResult result = JudgeBoard(board);
    if (result.Finished())
        return result;
    // 3. The draws by rule.
    if (InsufficientMaterial(board))
        return Drawn(GameEnd::InsufficientMaterial);
    int seen = 0;
    // The final position also matches itself. Knights out and back twice give nine keys, equal at
    // indices 0, 4 and 8, so seen is 3. A threefold that the game played past is not reported.
    for (const PositionKey& key : positions)
        seen += key == positions.back() ? 1 : 0;
    if (seen >= 3)
        return Drawn(GameEnd::Repetition);
    if (quiet >= 100)
        return Drawn(GameEnd::FiftyMoves);
    return {};
}
