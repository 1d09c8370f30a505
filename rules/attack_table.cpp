/*
 * Builds the ray, knight and king tables at compile time and answers questions about attacks,
 * pins, checks and exchanges with them. Two sources of knowledge work together: the lists in
 * Tables, whose InvalidSquare end spares the walks a test for the board's edge, and the counts in
 * board.attacks, which have to match the squares when a query reads them. Attack counts, check
 * tests and the exchange read the counts alone; pins and attacker lists walk the squares. Squares
 * run from 0 at a8 to 63 at h1, so a step toward rank 8 is negative.
 */
#include "rules/attack_table.h"

#include <algorithm>
#include <bit>
#include <initializer_list>
#if defined(PALLOMAR_WIDE_TABLE_COPY)
#include <immintrin.h>
#endif

#include "rules/attack_update.h"
#include "rules/board.h"
#include "rules/move.h"

namespace {

// Walks outward from each square until the edge. From square 0 in direction 2 this gives 9, 18, 27
// and so on to 63. A ray has at most 7 squares and a king or knight list at most 8, so there is
// always room for the closing InvalidSquare.
constexpr SquareTables MakeTables()
{
    SquareTables t{};
    for (int sq = 0; sq < 64; ++sq) {
        int row = sq / 8, col = sq % 8;
        // File and row change of one step in each direction (row counted downwards).
        constexpr int dcol[8] = {1, -1, 1, -1, 0, 0, 1, -1};
        // Row change times 8 plus column change must give DirectionStep of the same index, for
        // example -1 * 8 + 1 = -7 for index 0. The ray tables and DirectionOfStep are used with
        // the same numbering.
        constexpr int drow[8] = {-1, -1, 1, 1, -1, 1, 0, 0};
        int kings = 0;
        for (int dir = 0; dir < 8; ++dir) {
            int n = 0;
            for (int r = row + drow[dir], c = col + dcol[dir]; r >= 0 && r < 8 && c >= 0 && c < 8;
                 r += drow[dir], c += dcol[dir])
                t.ray[sq][dir][n++] = static_cast<Square>(r * 8 + c);
            for (int i = 0; i < n; ++i)
                t.rayMask[sq][dir] |= std::uint64_t{1} << t.ray[sq][dir][i];
            for (; n < 8; ++n)
                t.ray[sq][dir][n] = InvalidSquare;
            // The nearest square of each ray is a king step, which puts the diagonal steps first
            // in the king list.
            if (t.ray[sq][dir][0] != InvalidSquare)
                t.king[sq][kings++] = t.ray[sq][dir][0];
        }
        for (; kings < 9; ++kings)
            t.king[sq][kings] = InvalidSquare;

        // Knight steps as (file change, rank change toward rank 8), in KnightStep order.
        constexpr int kcol[8] = {1, -1, -1, 1, 2, -2, 2, -2};
        constexpr int krank[8] = {2, -2, 2, -2, 1, -1, -1, 1};
        int knights = 0;
        for (int i = 0; i < 8; ++i) {
            // Rows count downwards, so a change toward rank 8 is subtracted. From square 0 only 17
            // and then 10 stay on the board.
            int r = row - krank[i], c = col + kcol[i];
            if (r >= 0 && r < 8 && c >= 0 && c < 8)
                t.knight[sq][knights++] = static_cast<Square>(r * 8 + c);
        }
        for (; knights < 9; ++knights)
            t.knight[sq][knights] = InvalidSquare;
    }
    return t;
}

// The direction index of a LineStep value.
inline int DirectionOfStep(int step)
{
    switch (step) {
    case -7:
        return 0;
    case -9:
        return 1;
    case 9:
        return 2;
    case 7:
        return 3;
    case -8:
        return 4;
    case 8:
        return 5;
    case 1:
        return 6;
    case -1:
        return 7;
    default:
        return -1;
    }
}

// As PinDirection, with the square ignore read as empty (the evasion generator
// asks about an en-passant capture with the taken pawn already gone).
bool FindPin(
    const Board& board, int from, int ignore, int& pinnerSquare, int& pinnerPiece, int& step)
{
    // The piece is pinned when the way from its king to it is empty and the first piece beyond it
    // is an enemy slider moving along that line. step points away from the king: with the king on
    // e1 (60), the piece on e4 (36) and a rook on e8 (4), it is -8. The outputs are written only
    // when the result is true.
    if (!OnBoard(from))
        return false;
    int piece = board.squares[from];
    if (!IsPiece(piece) || TypeOf(piece) == King)
        return false;
    Side side = SideOf(piece);
    int k = board.kingSquare[side];
    if (!OnBoard(k))
        return false;
    int s = LineStep(k, from);
    if (s == 0)
        return false;
    // A step other than 0 means that from lies on this ray of the king, so the walk to it needs no
    // test for InvalidSquare.
    int dir = DirectionOfStep(s);
    // Everything between king and piece must be empty.
    for (const Square* t = Tables.ray[k][dir]; *t != from; ++t)
        if (board.squares[*t] != Empty && *t != ignore)
            return false;
    for (const Square* t = Tables.ray[from][dir]; *t != InvalidSquare; ++t) {
        int other = board.squares[*t];
        if (other == Empty || *t == ignore)
            continue;
        // Whatever stands first beyond the piece decides: a friend, or an enemy that does not
        // slide this way, shields the line from anything behind it.
        if (SideOf(other) == side || !IsSliderOfDirection(other, dir))
            return false;
        pinnerSquare = *t;
        pinnerPiece = other;
        step = s;
        return true;
    }
    return false;
}

}  // namespace

// A constant initialiser: the tables are ready before any code runs at start-up.
constexpr SquareTables Tables = MakeTables();

#if defined(PALLOMAR_WIDE_TABLE_COPY)
namespace {

bool HasWideMoves()
{
    // Needed because this runs during static initialisation, possibly before the runtime has
    // filled in the processor data that the next line reads.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

}  // namespace

const bool WideTableCopy = HasWideMoves();

// The attribute allows AVX2 instructions in this function alone, so callers must test
// WideTableCopy first.
__attribute__((target("avx2"))) void CopyAttackTableWide(AttackTable& to, const AttackTable& from)
{
    auto* out = reinterpret_cast<__m256i*>(to.word);
    const auto* in = reinterpret_cast<const __m256i*>(from.word);
#pragma GCC unroll 4
    // The table is 64 * 2 * 4 = 512 bytes, thus 16 moves in four rounds of four. The moves are the
    // unaligned kind because AttackTable promises no 32-byte alignment.
    for (std::size_t i = 0; i < sizeof(AttackTable) / 32; i += 4) {
        __m256i a = _mm256_loadu_si256(in + i), b = _mm256_loadu_si256(in + i + 1);
        __m256i c = _mm256_loadu_si256(in + i + 2), d = _mm256_loadu_si256(in + i + 3);
        _mm256_storeu_si256(out + i, a);
        _mm256_storeu_si256(out + i + 1, b);
        _mm256_storeu_si256(out + i + 2, c);
        _mm256_storeu_si256(out + i + 3, d);
    }
}
#endif

int AttackCount(const Board& board, int sq, Side side)
{
    return OnBoard(sq) ? AttackCount(board.attacks[sq][side]) : 0;
}

int PawnAttackerCount(const Board& board, int sq, Side side)
{
    return OnBoard(sq) ? AttackerCount(board.attacks[sq][side], Pawn) : 0;
}

// Squares of own pieces are included, as in the attack counts. For a pawn these are its two
// capture squares, occupied or not, and never the push: a white pawn on e4 (36) gives 27 and 29.
int AttackedSquares(const Board& board, int q, Square* out)
{
    int piece = board.squares[q];
    if (!IsPiece(piece))
        return 0;
    Side side = SideOf(piece);
    int n = 0;
    switch (TypeOf(piece)) {
    case Pawn: {
        int ahead = q + PawnStep(side);
        if (ahead >= 0 && ahead < 64) {
            // Without the file tests a pawn on the a-file or h-file would reach around to the
            // other edge of the board.
            if (FileOf(q) != 1)
                out[n++] = static_cast<Square>(ahead - 1);
            if (FileOf(q) != 8)
                out[n++] = static_cast<Square>(ahead + 1);
        }
        return n;
    }
    case Knight:
        for (const Square* t = Tables.knight[q]; *t != InvalidSquare; ++t)
            out[n++] = *t;
        return n;
    case King:
        for (const Square* t = Tables.king[q]; *t != InvalidSquare; ++t)
            out[n++] = *t;
        return n;
    default: {
        PieceType type = TypeOf(piece);
        // Selects the ray directions: 4 to 7 for a rook, 0 to 3 for a bishop, 0 to 7 for a queen.
        int first = type == Rook ? 4 : 0;
        int last = type == Bishop ? 4 : 8;
        for (int dir = first; dir < last; ++dir) {
            for (const Square* t = Tables.ray[q][dir]; *t != InvalidSquare; ++t) {
                // Stored before the test, so the first occupied square counts as attacked and the
                // ray ends there.
                out[n++] = *t;
                if (board.squares[*t] != Empty)
                    break;
            }
        }
        return n;
    }
    }
}

void AddAttacks(Board& board, int q) { AddPieceAttacks(board, q); }

void RemoveAttacks(Board& board, int q) { RemovePieceAttacks(board, q); }

void ExtendThrough(Board& board, int v, int stop) { WalkRaysThrough<true>(board, v, stop); }

void CutThrough(Board& board, int v, int other) { WalkRaysThrough<false>(board, v, other); }

AttackTable CountAttacks(const Board& board)
{
    // AddAttacks writes into the board it is given, so the recount runs on a copy that starts with
    // an empty table.
    Board scratch = board;
    scratch.attacks = AttackTable{};
    for (Side side : {White, Black})
        for (int sq = 0; sq < 64; ++sq)
            if (IsPiece(board.squares[sq]) && SideOf(board.squares[sq]) == side)
                AddAttacks(scratch, sq);
    return scratch.attacks;
}

// The step that leads from a toward b, or 0 when they are the same square or share no line.
// Swapping the arguments changes the sign.
int LineStep(int a, int b)
{
    if (a == b)
        return 0;
    int d;
    int diff = a > b ? a - b : b - a;
    // The colour test keeps the remainders honest: h8 (7) and a6 (16) differ by 9 but have
    // different colours, so they share no diagonal. Rows are tested before, as a8 and h8 differ by
    // 7.
    if (FileOf(a) == FileOf(b))
        d = 8;
    else if (RowOf(a) == RowOf(b))
        d = 1;
    else if (SquareColor(a) != SquareColor(b))
        d = 0;
    else if (diff % 9 == 0)
        d = 9;
    else if (diff % 7 == 0)
        d = 7;
    else
        d = 0;
    return a < b ? d : -d;
}

// For 0 and 27 the step is 9 and the result 9, 18. Neighbouring squares and squares without a
// common line give 0.
int SquaresBetween(int a, int b, Square* out)
{
    int step = LineStep(a, b);
    int n = 0;
    if (step == 0)
        return 0;
    for (int sq = a + step; sq != b && OnBoard(sq); sq += step)
        out[n++] = static_cast<Square>(sq);
    return n;
}

// Reads the squares, not the counts, and takes no account of pins. The order of out is fixed:
// pawns, knights, king, then sliders ray by ray.
int AttackersOf(const Board& board, int q, Side side, Square* out)
{
    if (!OnBoard(q))
        return 0;
    int n = 0;
    const Piece pawn = MakePiece(Pawn, side);

    // 1. Pawns: by pushing onto an empty square, by capturing onto an occupied one.
    if (board.squares[q] == Empty) {
        int behind = q - PawnStep(side);
        if (OnBoard(behind) && board.squares[behind] == pawn) {
            out[n++] = static_cast<Square>(behind);
        } else if (RankOf(q, side) == 4 && OnBoard(behind) && board.squares[behind] == Empty) {
            // Needs no board test: a double step onto rank 4 starts on rank 2. For White and e4
            // (36), behind is 44 and this is 52.
            int twoBehind = behind - PawnStep(side);
            if (board.squares[twoBehind] == pawn)
                out[n++] = static_cast<Square>(twoBehind);
        }
    } else if (RankOf(q, side) != 1) {
        // Rank 1 is excluded above because no pawn of this side can capture onto it; together with
        // the file tests this keeps the indexes below on the board.
        if (side == Black) {
            if (FileOf(q) != 1 && board.squares[q - 9] == pawn)
                out[n++] = static_cast<Square>(q - 9);
            if (FileOf(q) != 8 && board.squares[q - 7] == pawn)
                out[n++] = static_cast<Square>(q - 7);
        } else {
            if (FileOf(q) != 8 && board.squares[q + 9] == pawn)
                out[n++] = static_cast<Square>(q + 9);
            if (FileOf(q) != 1 && board.squares[q + 7] == pawn)
                out[n++] = static_cast<Square>(q + 7);
        }
    }

    // 2. Knights, 3. the king.
    const Piece knight = MakePiece(Knight, side);
    for (const Square* t = Tables.knight[q]; *t != InvalidSquare; ++t)
        if (board.squares[*t] == knight)
            out[n++] = *t;
    const Piece king = MakePiece(King, side);
    for (const Square* t = Tables.king[q]; *t != InvalidSquare; ++t)
        if (board.squares[*t] == king) {
            out[n++] = *t;
            break;
        }

    // 4. Sliders: diagonal ray d, then orthogonal ray d.
    for (int d = 0; d < 4; ++d) {
        for (int dir : {d, d + 4}) {
            for (const Square* t = Tables.ray[q][dir]; *t != InvalidSquare; ++t) {
                int piece = board.squares[*t];
                if (piece == Empty)
                    continue;
                if (SideOf(piece) == side && IsSliderOfDirection(piece, dir))
                    out[n++] = *t;
                // The first piece met ends the ray, so a slider standing behind another piece is
                // not listed.
                break;
            }
        }
    }
    return n;
}

bool PinDirection(const Board& board, int from, int& pinnerSquare, int& pinnerPiece, int& step)
{
    // No square on a ray equals InvalidSquare, so nothing is ignored.
    return FindPin(board, from, InvalidSquare, pinnerSquare, pinnerPiece, step);
}

bool ExposesKingIgnoring(const Board& board, int from, int to, int ignore)
{
    // A pinner attacks the square of the piece it pins, so a count of 0 settles the question
    // without walking rays. The count is that of the opponent of the side to move, so from should
    // hold a piece of the side to move.
    if (!OnBoard(from) || AttackCount(board, from, Opponent(board.sideToMove)) == 0)
        return false;
    int pinnerSquare, pinnerPiece, step;
    if (!FindPin(board, from, ignore, pinnerSquare, pinnerPiece, step))
        return false;
    // A pinned piece may still move along the pin line. The sign of the step does not matter for
    // that, only whether to lies on the same row, file or diagonal.
    int size = step < 0 ? -step : step;
    if (size == 1 && RowOf(from) != RowOf(to))
        return true;
    if (size == 8 && FileOf(from) != FileOf(to))
        return true;
    // For a diagonal pin the distance must be a multiple of 7 or 9: with step 9, 27 to 45 stays on
    // the line and 27 to 34 leaves it. A full row (7) or a full file (56) would also divide by 7,
    // but such a move starts at the edge, where no piece can stand between two others on a
    // diagonal.
    int diff = from > to ? from - to : to - from;
    return diff % size != 0;
}

bool ExposesKing(const Board& board, int from, int to)
{
    return ExposesKingIgnoring(board, from, to, InvalidSquare);
}

int NotInCheck(const Board& board)
{
    int k = board.kingSquare[board.sideToMove];
    // A side without a king on the board counts as not in check.
    if (!OnBoard(k))
        return 1;
    return AttackCount(board.attacks[k][Opponent(board.sideToMove)]) == 0 ? 1 : 0;
}

// Plays the move and the recaptures out on counts alone, without changing the board, and records
// the mover's balance after each capture. Even entries of list follow a capture by the mover's
// side, odd ones a capture by the opponent. Pins are not considered, and a slider standing behind
// another does not join in, since the counts hold direct attackers only.
int StaticExchange(const Board& board, const ExtendedMove& m)
{
    // A side has at most 16 pieces on one square, so 32 entries hold every
    // capture sequence: none is cut short.
    constexpr int SwapCapacity = 32;
    int list[SwapCapacity];

    // 1. Both sides' attackers of the destination, without the moving piece.
    Side s = SideOf(m.movedPiece);
    int d = m.dest;
    // Copies, because each recapture takes its attacker out of the word.
    AttackWord words[2];
    words[s] = board.attacks[d][s];
    words[Opponent(s)] = board.attacks[d][Opponent(s)];
    PieceType capturer = TypeOf(m.movedPiece);
    if (AttackerCount(words[s], capturer) != 0)
        words[s] -= AttackUnit[capturer] + AttackTotalUnit;

    // 2-3. Play the captures out, cheapest attacker first, keeping the running balance.
    PieceType victim = TypeOf(board.squares[d]);
    Side c = s;
    int balance = 0;
    int n = 0;
    while (capturer != Empty && n < SwapCapacity) {
        int gain = PieceValue[victim];
        if (capturer == Pawn && RankOf(d, c) == 8)
            gain += PieceValue[Queen] - PieceValue[Pawn];
        balance += c == s ? gain : -gain;
        list[n++] = balance;
        victim = capturer;
        c = Opponent(c);
        // Gives Empty when the side to recapture has no attacker left, which ends the loop.
        capturer = RemoveLeastValuableAttacker(words[c]);
    }

    // 4. An even count ends on the opponent's capture, which they would not make.
    if (n > 1 && n % 2 == 0) {
        // The last recapture takes the place of the balance before it. With a pawn worth 1 and a
        // queen worth 9, a queen taking a pawn guarded once gives 1, -8, and the result is -8.
        list[n - 2] = list[n - 1];
        --n;
    }
    // 5. Each side stops where going on loses.
    for (int k = n - 3; k >= 0; k -= 2)
        list[k] = std::min(list[k], std::max(list[k + 1], list[k + 2]));
    // In the loop above, the opponent picks the smaller of stopping at list[k] and recapturing,
    // after which the mover picks the larger of stopping and going on. With a knight worth 3 and a
    // pawn 1, a knight takes a pawn, a pawn retakes and a pawn takes back: 1, -2, -1 becomes
    // min(1, max(-2, -1)) = -1.
    return list[0];
}
