/*
 * Lists the moves of the side to move from the piece lists, step tables and attack table, without
 * changing the board. GenerateMoves hands over to GenerateEvasions when the king is attacked;
 * otherwise it adds castling and walks the piece slots, with ForEachDestination producing targets
 * and MoveSink storing them. Ordinary moves are not tested for exposing their own king, so a
 * caller that needs legal moves must filter them. The attack table must match the squares, since
 * castling and evasions rely on it.
 */
#include "rules/move_generator.h"

#include <cassert>

#include "rules/attack_table.h"

namespace {

// Calls emit(t) for each destination of the side to move's piece on q, in
// generation order: pawn pushes, captures toward the a-file then the h-file,
// en passant; knight and king targets; slider rays in direction order.
template <class Emit> inline void ForEachDestination(const Board& board, int q, Emit&& emit)
{
    const Side s = board.sideToMove;
    const int piece = board.squares[q];
    auto enemy = [&](int sq) {
        int p = board.squares[sq];
        return p != Empty && SideOf(p) != s;
    };
    switch (TypeOf(piece)) {
    case Pawn: {
        const int f = PawnStep(s);
        int ahead = q + f;
        if (!OnBoard(ahead))
            return;
        if (board.squares[ahead] == Empty) {
            emit(ahead);
            // From its second rank a pawn has two squares ahead, so ahead + f stays on the board.
            // The enclosing test keeps it from jumping over a piece.
            if (RankOf(q, s) == 2 && board.squares[ahead + f] == Empty)
                emit(ahead + f);
        }
        // The file tests stop captures wrapping round the edge: for a White pawn on 48, on the
        // a-file, ahead is 40 and ahead - 1 would be 39, on the h-file.
        if (FileOf(q) != 1 && enemy(ahead - 1))
            emit(ahead - 1);
        if (FileOf(q) != 8 && enemy(ahead + 1))
            emit(ahead + 1);
        // e is where the double-stepped pawn stands, not the square it crossed, so it must be
        // beside q. With a White pawn on 28 and e = 27, the capture lands on 27 - 8 = 19.
        int e = board.epSquare[Opponent(s)];
        if (e != InvalidSquare &&
            ((e == q + 1 && FileOf(q) != 8) || (e == q - 1 && FileOf(q) != 1)) &&
            board.squares[e + f] == Empty)
            emit(e + f);
        return;
    }
    case Knight:
        for (const Square* t = Tables.knight[q]; *t != InvalidSquare; ++t)
            if (board.squares[*t] == Empty || enemy(*t))
                emit(*t);
        return;
    case King:
        for (const Square* t = Tables.king[q]; *t != InvalidSquare; ++t)
            if (board.squares[*t] == Empty || enemy(*t))
                emit(*t);
        return;
    case Bishop:
    case Rook:
    case Queen: {
        PieceType type = TypeOf(piece);
        // Directions 0 to 3 are the diagonals and 4 to 7 the straight lines; a queen uses all
        // eight.
        int first = type == Rook ? 4 : 0;
        int last = type == Bishop ? 4 : 8;
        for (int dir = first; dir < last; ++dir) {
            for (const Square* t = Tables.ray[q][dir]; *t != InvalidSquare; ++t) {
                if (board.squares[*t] == Empty) {
                    emit(*t);
                    continue;
                }
                if (enemy(*t))
                    emit(*t);
                break;
            }
        }
        return;
    }
    default:
        return;
    }
}

// Writes moves into a caller's list of MoveCapacity entries.
class MoveSink {
public:
    explicit MoveSink(Move* moves)
        : moves_(moves)
    {
    }

    void Add(int start, int dest, int promotion = NoPiece)
    {
        assert(count_ < MoveCapacity);
        // With asserts compiled out, moves beyond the capacity are dropped rather than written
        // past the list.
        if (count_ < MoveCapacity)
            moves_[count_++] = Move(start, dest, promotion);
    }
    // A pawn reaching its last rank comes out as four moves, queen first.
    void AddPawn(Side side, int start, int dest)
    {
        if (RankOf(dest, side) == 8) {
            Add(start, dest, Queen);
            Add(start, dest, Rook);
            Add(start, dest, Bishop);
            Add(start, dest, Knight);
        } else {
            Add(start, dest);
        }
    }
    int Count() const { return count_; }

private:
    Move* moves_;
    int count_ = 0;
};

}  // namespace

int PieceDestinations(const Board& board, int q, Square* out)
{
    // Castling is left out and king safety is not tested. Writes to out are unchecked, so it needs
    // room for up to 27 squares, a queen's maximum. The piece on q must belong to the side to
    // move, which decides pawn direction and enemies.
    int n = 0;
    ForEachDestination(board, q, [&](int t) { out[n++] = static_cast<Square>(t); });
    return n;
}

int MoveGenerator::GenerateMoves(Move* moves, bool capturesOnly) const
{
    const Board& board = board_;
    // In check, only evasions.
    if (!NotInCheck(board))
        return GenerateEvasions(moves);

    const Side s = board.sideToMove;
    const Side o = Opponent(s);
    MoveSink sink(moves);

    // Castling, from the status alone: king and rook are taken to be at home.
    if (!capturesOnly) {
        int k = board.kingSquare[s];
        auto attacked = [&](int sq) { return board.attacks[sq][o] != 0; };
        CastleStatus status = board.castleStatus[s];
        if (OnBoard(k)) {
            // The file limits keep k + 2 and k - 3 on the king's rank: file 6 reaches 8, file 4
            // reaches 1. On the queenside k - 3 must be empty for the rook but may be attacked, as
            // the king does not cross it.
            if ((status == CanCastleBoth || status == KingsideOnly) && FileOf(k) <= 6 &&
                board.squares[k + 1] == Empty && board.squares[k + 2] == Empty && !attacked(k) &&
                !attacked(k + 1) && !attacked(k + 2))
                sink.Add(k, k + 2);
            if ((status == CanCastleBoth || status == QueensideOnly) && FileOf(k) >= 4 &&
                board.squares[k - 1] == Empty && board.squares[k - 2] == Empty &&
                board.squares[k - 3] == Empty && !attacked(k) && !attacked(k - 1) &&
                !attacked(k - 2))
                sink.Add(k, k - 2);
        }
    }

    // Every piece in slot order.
    for (int slot = 0; slot < PieceSlots; ++slot) {
        int q = board.pieceList[slot][s];
        if (q == InvalidSquare)
            continue;
        if (TypeOf(board.squares[q]) == Pawn) {
            ForEachDestination(board, q, [&](int t) {
                // With capturesOnly, promotions are kept even when they are plain pushes, and en
                // passant is recognised by its change of file because its destination is empty.
                if (RankOf(t, s) == 8)
                    sink.AddPawn(s, q, t);
                else if (!capturesOnly || board.squares[t] != Empty || FileOf(t) != FileOf(q))
                    sink.Add(q, t);
            });
        } else if (capturesOnly) {
            ForEachDestination(board, q, [&](int t) {
                if (board.squares[t] != Empty)
                    sink.Add(q, t);
            });
        } else {
            ForEachDestination(board, q, [&](int t) { sink.Add(q, t); });
        }
    }
    return sink.Count();
}

int MoveGenerator::GenerateEvasions(Move* moves) const
{
    const Board& board = board_;
    const Side s = board.sideToMove;
    const Side o = Opponent(s);
    const int k = board.kingSquare[s];
    MoveSink sink(moves);
    if (!OnBoard(k))
        return 0;
    auto attacked = [&](int sq) { return board.attacks[sq][o] != 0; };

    Square checkers[19];
    int checkerCount = AttackersOf(board, k, o, checkers);

    // Two checkers leave only king moves.
    const bool doubleCheck = AttackCount(board.attacks[k][o]) > 1;
    int c = InvalidSquare;
    if (!doubleCheck && checkerCount > 0) {
        // The checking piece.
        c = checkers[0];

        // Captures of the checker.
        Square capturers[19];
        int n = AttackersOf(board, c, s, capturers);
        for (int i = 0; i < n; ++i) {
            int d = capturers[i];
            if (TypeOf(board.squares[d]) == King) {
                // If the opponent attacks c, the checker is defended and the king may not take it.
                if (!attacked(c))
                    sink.Add(d, c);
            } else if (!ExposesKing(board, d, c)) {
                if (TypeOf(board.squares[d]) == Pawn)
                    sink.AddPawn(s, d, c);
                else
                    sink.Add(d, c);
            }
        }

        // En passant, when the checker is the pawn that has just made its double step.
        if (c == board.epSquare[o]) {
            // The capture empties two squares, the capturer's and c, so c is passed along to be
            // ignored as a blocker. t needs no emptiness test, since the double step has just
            // crossed it.
            int t = c + PawnStep(s);
            const Piece pawn = MakePiece(Pawn, s);
            if (FileOf(c) != 8 && board.squares[c + 1] == pawn &&
                !ExposesKingIgnoring(board, c + 1, t, c))
                sink.Add(c + 1, t);
            if (FileOf(c) != 1 && board.squares[c - 1] == pawn &&
                !ExposesKingIgnoring(board, c - 1, t, c))
                sink.Add(c - 1, t);
        }

        // Interpositions against a slider, nearest to the checker first.
        PieceType checkerType = TypeOf(board.squares[c]);
        // A check by a knight or pawn cannot be blocked.
        if (checkerType != Knight && checkerType != Pawn) {
            Square between[7];
            int nb = SquaresBetween(c, k, between);
            for (int i = 0; i < nb; ++i) {
                int b = between[i];
                Square blockers[19];
                int nm = AttackersOf(board, b, s, blockers);
                for (int j = 0; j < nm; ++j) {
                    int m = blockers[j];
                    PieceType type = TypeOf(board.squares[m]);
                    if (type == King || ExposesKing(board, m, b))
                        continue;
                    if (type == Pawn)
                        sink.AddPawn(s, m, b);
                    else
                        sink.Add(m, b);
                }
            }
        }
    }

    // King moves. A square behind the king on a slider's line shows as safe in
    // the table, because the king itself blocks the ray.
    ForEachDestination(board, k, [&](int t) {
        if (attacked(t))
            return;
        // With one checker, its capture by the king was settled above and would be listed twice.
        // In double check c is InvalidSquare, so a king capture of an undefended checker comes
        // from this loop.
        if (!doubleCheck && t == c)
            return;
        // With a rook on 56, the king on 60 and t = 61, the step from 56 toward 61 is 1 and 60 + 1
        // == 61, so t is still on the rook's line once the king moves. In double check both
        // checkers are tested.
        for (int i = 0; i < checkerCount; ++i) {
            PieceType type = TypeOf(board.squares[checkers[i]]);
            if ((type == Bishop || type == Rook || type == Queen) &&
                k + LineStep(checkers[i], t) == t)
                return;
        }
        sink.Add(k, t);
    });
    return sink.Count();
}
