#include "engine/strong_evaluation.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "engine/evaluation.h"
#include "rules/attack_table.h"

namespace {

// The phase counts 1 for a knight or bishop, 2 for a rook, 4 for a queen: 24 at
// the start, 0 with pawns and kings alone.
constexpr int PhaseUnit[7] = {0, 0, 1, 1, 2, 4, 0};
constexpr int FullPhase = 24;

// The squares a piece of each type usually reaches; more gains, fewer loses.
constexpr int UsualMobility[7] = {0, 0, 4, 6, 6, 12, 0};
// Counts beyond these are rare enough to share one weight.
constexpr int MobilityCap[7] = {0, 0, 8, 10, 12, 18, 0};

// Weights of an attacker's type in the king-attack units that get squared.
constexpr int AttackUnits[7] = {0, 1, 2, 2, 3, 5, 0};
// And of a safe check.
constexpr int CheckUnits = 3;

// Endgame scales, in 64ths.
constexpr int FullScale = 64;
constexpr int NoPawnsScale = 8;
constexpr int OppositeBishopsScale = 32;

// clang-format off
constexpr StrongWeights Defaults = {
    // material: -, pawn, knight, bishop, rook, queen, king
    {{0, 0}, {80, 92}, {362, 302}, {364, 327}, {482, 538}, {1082, 922}, {0, 0}},
    // rank 1..8
    {
        {},
        {{0, 0}, {0, 0}, {-1, -4}, {9, -4}, {11, 2}, {23, 22}, {103, -11}, {0, 0}},
        {{-9, -19}, {1, -17}, {2, 1}, {11, 22}, {19, 20}, {16, 13}, {-26, 5}, {-93, -4}},
        {{-17, -9}, {4, -6}, {5, 7}, {7, 10}, {16, 14}, {21, 3}, {-28, 12}, {-58, 4}},
        {{10, -12}, {-6, -16}, {-9, -1}, {-6, 18}, {18, 20}, {38, 21}, {40, 34}, {66, 11}},
        {{3, -39}, {8, -27}, {-2, 33}, {-12, 74}, {-10, 72}, {-13, 71}, {-21, 91}, {-3, 54}},
        {{25, -48}, {11, -21}, {-68, -4}, {-72, 7}, {-56, 36}, {-89, 54}, {-20, 16}, {27, -51}},
    },
    // file, edge to centre
    {
        {},
        {{-12, -1}, {2, -2}, {3, 0}, {8, 0}},
        {{-18, 1}, {-3, 2}, {8, 15}, {15, 24}},
        {{-6, 3}, {13, 3}, {12, 12}, {14, 11}},
        {{-10, 21}, {-3, 24}, {17, 20}, {22, 17}},
        {{-5, 28}, {-2, 30}, {0, 50}, {7, 46}},
        {{15, -14}, {21, 2}, {-12, 16}, {-6, 12}},
    },
    // mobility
    {{0, 0}, {0, 0}, {6, 6}, {5, 5}, {5, 5}, {2, 2}, {0, 0}},
    {53, 60},   // bishop pair
    {-22, 4},   // doubled
    {-4, -19},  // isolated
    {-6, -18},  // backward
    {16, 10},   // defended
    {9, 5},     // phalanx
    // passed pawn by rank
    {{0, 0}, {-10, 14}, {-20, 11}, {-19, -2}, {4, 4}, {42, 14}, {73, 79}, {0, 0}},
    {4, 11},    // free path
    {-1, -4},   // own king's distance
    {1, 11},    // enemy king's distance
    {46, -10},  // rook on an open file
    {21, 12},   // half-open
    {24, -1},   // knight outpost
    {-24, 2},   // shelter missing
    {-8, -3},   // shelter advanced
    {-34, 19},  // king's open file
    // king attack per attacker type
    {{0, 0}, {-7, 7}, {-2, 1}, {-4, -1}, {3, 1}, {17, 20}, {0, 0}},
    {-4, -2},   // attack units squared / 16
    {-35, -18}, // threat by a pawn
    {-31, -23}, // threat by a minor
    {-57, -17}, // threat by a rook
    {-2, 2},    // hanging
    {36, 10},   // tempo
    // mobility by count: knight, bishop, rook, queen
    {
        {{-22, -80}, {-9, -29}, {-3, -6}, {0, -6}, {1, 0}, {1, 4}, {2, -8},
         {-4, -13}, {-41, -26}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
         {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
        {{-7, -54}, {0, -9}, {4, 2}, {10, 2}, {11, 7}, {8, 8}, {4, 7},
         {1, 7}, {-1, -2}, {-10, -5}, {-35, -15}, {0, 0}, {0, 0}, {0, 0},
         {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
        {{-11, -48}, {0, -25}, {-1, 0}, {2, 4}, {-2, 10}, {-2, 11}, {-2, 10},
         {-2, 10}, {-3, 11}, {-6, 11}, {-2, 2}, {-6, 0}, {-5, -12}, {0, 0},
         {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
        {{-21, -13}, {-14, -30}, {-10, -39}, {-7, -32}, {-5, -17}, {-2, -14}, {2, -6},
         {7, -5}, {7, 2}, {10, -1}, {10, 11}, {4, 29}, {5, 18}, {1, 20},
         {-1, 24}, {3, 17}, {-3, 19}, {10, 4}, {33, -56}},
    },
    // safe checks by type
    {{0, 0}, {0, 0}, {-30, 5}, {-6, -17}, {5, -16}, {-10, -1}, {0, 0}},
    // pawn storm by the enemy pawn's rank
    {{0, 0}, {-81, 172}, {-47, 9}, {-10, -3}, {-15, 6}, {4, -4}, {-5, 3}, {0, 0}},
    // king square: rank 1..4, each by the file's distance from the edge
    {{-21, 10}, {-6, -2}, {-11, -6}, {-5, -13},
     {10, -6}, {3, -1}, {15, -17}, {9, -12},
     {-55, 13}, {2, 3}, {-3, 4}, {11, 3},
     {-28, 6}, {-9, 8}, {36, -2}, {-16, 18}},
    // threats to the side to move's pieces, and to the other side's, by type
    {{0, 0}, {0, 0}, {-31, -23}, {-37, -21}, {-23, -2}, {-24, 16}, {0, 0}},
    {{0, 0}, {0, 0}, {-47, -49}, {-41, -41}, {-47, -76}, {-8, -209}, {0, 0}},
    {-14, -14}, // two threats to the side to move
    {0, -6},    // own pawns on the bishop's colour
    {1, 11},    // a minor defended by a pawn
    {-6, 2},    // weak squares beside the king
    {21, -62},  // no pawns by the king
    // by rank and file together: pawn, knight, bishop, rook, queen; ranks 1..8 by the
    // file's distance from the edge
    {
        {{0, 0}, {0, 0}, {0, 0}, {0, 0},
         {0, -4}, {4, -4}, {-2, 4}, {-18, 12},
         {8, -4}, {4, -5}, {-2, 0}, {-10, 4},
         {-4, 4}, {-10, 4}, {2, 0}, {5, -5},
         {0, 5}, {-1, 3}, {4, -7}, {7, -8},
         {-6, -10}, {-1, 14}, {3, -6}, {2, 10},
         {102, -96}, {-74, 62}, {-50, 68}, {0, 38},
         {0, 0}, {0, 0}, {0, 0}, {0, 0}},
        {{-12, -36}, {1, 2}, {7, -16}, {2, 3},
         {6, 4}, {-6, 14}, {-2, -3}, {3, -4},
         {-3, -2}, {9, -2}, {0, -4}, {5, 4},
         {22, -16}, {12, -4}, {0, 0}, {-6, 0},
         {23, -1}, {0, -4}, {0, 4}, {-7, -4},
         {18, -24}, {6, -8}, {-10, 7}, {-4, 4},
         {-12, 4}, {-32, 6}, {18, -10}, {2, 4},
         {-42, -24}, {-11, 18}, {20, -7}, {103, -21}},
        {{16, -2}, {1, -32}, {0, 4}, {-4, -6},
         {6, -4}, {6, 0}, {4, -10}, {-2, -2},
         {7, 3}, {10, -8}, {5, -8}, {-4, 2},
         {17, -17}, {-4, -10}, {-4, 10}, {6, -1},
         {-2, -20}, {-8, 8}, {10, -14}, {10, 8},
         {2, 1}, {8, -20}, {-3, 4}, {5, 0},
         {3, -8}, {5, 4}, {7, -5}, {-12, 2},
         {54, 22}, {-19, 5}, {-38, 6}, {-20, 0}},
        {{0, 0}, {0, 0}, {0, 0}, {0, -4},
         {-5, 1}, {19, -2}, {8, 0}, {0, 0},
         {6, -8}, {16, -5}, {-12, 9}, {-21, 8},
         {4, -8}, {4, 0}, {-2, 4}, {4, 0},
         {8, 0}, {7, -8}, {-13, 5}, {3, -4},
         {-8, 4}, {19, -12}, {0, 0}, {2, 0},
         {4, -4}, {-21, 6}, {5, 1}, {0, 0},
         {-7, -2}, {-1, 4}, {22, -12}, {16, -2}},
        {{4, 16}, {4, -16}, {0, 12}, {0, 4},
         {-13, 19}, {-1, 11}, {4, -3}, {0, 0},
         {0, 2}, {2, 4}, {0, 12}, {0, -16},
         {2, -10}, {13, -19}, {1, -6}, {0, 1},
         {12, -21}, {-8, 8}, {0, -3}, {-19, 36},
         {2, -16}, {4, 6}, {-8, 4}, {-2, 26},
         {16, -8}, {-17, 1}, {-12, 24}, {-2, -1},
         {7, 18}, {-29, 27}, {-9, -12}, {10, -4}},
    },
};
// clang-format on

int Distance(int a, int b)
{
    return std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RowOf(a) - RowOf(b)));
}

struct Total {
    int mg = 0;
    int eg = 0;
    void Add(const PhaseWeight& w, int times = 1)
    {
        mg += w.mg * times;
        eg += w.eg * times;
    }
    void Add(const Total& other)
    {
        mg += other.mg;
        eg += other.eg;
    }
};

// Per file, the rows of a side's pawns nearest to rank 8 and to rank 1 (rows count
// 1 for rank 8 .. 8 for rank 1); 9 and 0 for none.
struct PawnRows {
    int towardRank8[8];
    int towardRank1[8];
};

PawnRows ScanPawns(std::uint64_t pawns)
{
    PawnRows rows;
    std::fill(std::begin(rows.towardRank8), std::end(rows.towardRank8), 9);
    std::fill(std::begin(rows.towardRank1), std::end(rows.towardRank1), 0);
    for (; pawns != 0; pawns &= pawns - 1) {
        int q = std::countr_zero(pawns);
        int f = FileOf(q) - 1;
        rows.towardRank8[f] = std::min(rows.towardRank8[f], RowOf(q));
        rows.towardRank1[f] = std::max(rows.towardRank1[f], RowOf(q));
    }
    return rows;
}

constexpr std::uint64_t Bit(int sq) { return std::uint64_t{1} << sq; }
constexpr std::uint64_t FileA = 0x0101010101010101ull;
constexpr std::uint64_t FileH = FileA << 7;

// Per side and square, the squares on its file and the files beside it that lie
// ahead of it for that side (toward its promotion rank): a pawn with no enemy pawn
// there is passed unless an own pawn blocks it, and a knight with none there (and a
// pawn guarding it) holds an outpost.
struct ForwardSpans {
    std::uint64_t ahead[2][64];
};

constexpr ForwardSpans MakeForwardSpans()
{
    ForwardSpans spans{};
    for (int q = 0; q < 64; ++q) {
        for (int v = 0; v < 64; ++v) {
            if (FileOf(v) - FileOf(q) > 1 || FileOf(q) - FileOf(v) > 1)
                continue;
            if (RowOf(v) < RowOf(q))
                spans.ahead[White][q] |= Bit(v);
            if (RowOf(v) > RowOf(q))
                spans.ahead[Black][q] |= Bit(v);
        }
    }
    return spans;
}
constexpr ForwardSpans Spans = MakeForwardSpans();

// A piece's material and its placement by rank, by file and by both together (a
// king's by both only on its first four ranks).
constexpr PhaseWeight PlacementOf(const StrongWeights& w, PieceType type, Side side, int q)
{
    int rank = RankOf(q, side);
    int f = FileOf(q) - 1;
    int edge = std::min(f, 7 - f);
    PhaseWeight sum = w.material[type];
    for (const PhaseWeight& term : {w.rank[type][rank - 1], w.file[type][edge],
             type == King ? (rank <= 4 ? w.kingSquare[(rank - 1) * 4 + edge] : PhaseWeight{})
                          : w.square[type - Pawn][(rank - 1) * 4 + edge]}) {
        sum.mg += term.mg;
        sum.eg += term.eg;
    }
    return sum;
}

// What the pawns alone decide, for both sides: the pawns' material and placement,
// the pawn-structure terms (a passed pawn's weight by rank included) and which pawns
// are passed. A passed pawn's free path and the kings' distances to it read other
// pieces and are added per position.
struct PawnEntry {
    std::uint64_t pawns[2] = {~std::uint64_t{0}, ~std::uint64_t{0}};  // no position's
    std::uint64_t passed[2] = {};
    Total score[2];
};

// The pawn terms of both sides into entry, keyed by pawns (by side, as bits). Of the
// board it reads only what the pawns decide: the pawns on each file, the pawns'
// attacks in the table and the squares the pawns stand on.
void ScorePawns(
    const Board& board, const std::uint64_t pawns[2], const StrongWeights& w, PawnEntry& entry)
{
    PawnRows rows[2] = {ScanPawns(pawns[Black]), ScanPawns(pawns[White])};
    for (Side side : {Black, White}) {
        Side other = Opponent(side);
        const PawnRows& own = rows[side];
        Total& t = entry.score[side];
        t = Total{};
        entry.pawns[side] = pawns[side];
        entry.passed[side] = 0;
        for (int f = 0; f < 8; ++f)
            if (board.pawnsOnFile[f][side] > 1)
                t.Add(w.doubledPawn, board.pawnsOnFile[f][side] - 1);
        for (std::uint64_t left = pawns[side]; left != 0; left &= left - 1) {
            int q = std::countr_zero(left);
            int f = FileOf(q) - 1;
            int row = RowOf(q);
            int rank = RankOf(q, side);
            t.Add(PlacementOf(w, Pawn, side, q));
            bool leftFile = f > 0 && board.pawnsOnFile[f - 1][side] > 0;
            bool rightFile = f < 7 && board.pawnsOnFile[f + 1][side] > 0;
            if (!leftFile && !rightFile)
                t.Add(w.isolatedPawn);
            bool defended = AttackerCount(board.attacks[q][side], Pawn) > 0;
            if (defended)
                t.Add(w.defendedPawn);
            Piece mine = MakePiece(Pawn, side);
            if ((f > 0 && board.squares[q - 1] == mine) || (f < 7 && board.squares[q + 1] == mine))
                t.Add(w.phalanxPawn);
            int stop = q + PawnStep(side);
            // Backward: every pawn beside it has gone past, and its stop square is
            // held by an enemy pawn.
            if ((leftFile || rightFile) && !defended &&
                AttackerCount(board.attacks[stop][other], Pawn) > 0) {
                bool behind = false;
                for (int g = std::max(f - 1, 0); g <= std::min(f + 1, 7); g += 2) {
                    if (g == f)
                        continue;
                    if (side == White ? own.towardRank1[g] >= row : own.towardRank8[g] <= row)
                        behind = true;
                }
                if (!behind)
                    t.Add(w.backwardPawn);
            }
            if ((Spans.ahead[side][q] & pawns[other]) != 0)
                continue;
            // Passed, unless an own pawn ahead on the file blocks it.
            if (side == White ? own.towardRank8[f] < row : own.towardRank1[f] > row)
                continue;
            t.Add(w.passedPawn[rank - 1]);
            entry.passed[side] |= Bit(q);
        }
    }
}

// The pawn entries of the default weights, one table per thread. Other weights
// (the tuner's, changed in place between calls) are never cached.
constexpr int PawnCacheBits = 13;

PawnEntry& FindPawnEntry(const std::uint64_t pawns[2])
{
    thread_local std::unique_ptr<PawnEntry[]> cache;
    if (!cache)
        cache = std::make_unique<PawnEntry[]>(std::size_t{1} << PawnCacheBits);
    std::uint64_t h = pawns[White] * 0x9E3779B97F4A7C15ull ^ pawns[Black] * 0xC2B2AE3D27D4EB4Full;
    return cache[h >> (64 - PawnCacheBits)];
}

// The per-position part of the passed pawns' terms.
void AddPassedPawns(
    const Board& board, Side side, std::uint64_t passed, const StrongWeights& w, Total& t)
{
    Side other = Opponent(side);
    for (; passed != 0; passed &= passed - 1) {
        int q = std::countr_zero(passed);
        int rank = RankOf(q, side);
        int stop = q + PawnStep(side);
        if (board.squares[stop] == Empty)
            t.Add(w.passedFreePath, rank - 1);
        int urgency = std::max(rank - 3, 0);
        t.Add(w.passedOwnKing, Distance(board.kingSquare[side], stop) * urgency);
        t.Add(w.passedEnemyKing, Distance(board.kingSquare[other], stop) * urgency);
    }
}

// Per square, the squares a knight there reaches.
struct KnightTargets {
    std::uint64_t mask[64];
};

constexpr KnightTargets MakeKnightTargets()
{
    constexpr int Jumps[8][2] = {
        {1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    KnightTargets targets{};
    for (int q = 0; q < 64; ++q) {
        for (const auto& jump : Jumps) {
            int file = q % 8 + jump[0], row = q / 8 + jump[1];
            if (file >= 0 && file < 8 && row >= 0 && row < 8)
                targets.mask[q] |= Bit(row * 8 + file);
        }
    }
    return targets;
}
constexpr KnightTargets Knights = MakeKnightTargets();

// The squares of SquareColor 1 (a8 and h1 among them).
constexpr std::uint64_t MakeColourSquares()
{
    std::uint64_t squares = 0;
    for (int q = 0; q < 64; ++q)
        if (SquareColor(q) == 1)
            squares |= Bit(q);
    return squares;
}
constexpr std::uint64_t ColourSquares = MakeColourSquares();

// The squares a slider on q reaches along dir, up to and including the first piece.
std::uint64_t RayTargets(std::uint64_t occupied, int q, int dir)
{
    std::uint64_t ray = Tables.rayMask[q][dir];
    std::uint64_t blockers = ray & occupied;
    if (blockers == 0)
        return ray;
    // A ray of a positive step goes up the square numbers: its nearest piece is the
    // lowest bit set.
    int first =
        DirectionStep[dir] > 0 ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers);
    return ray ^ Tables.rayMask[first][dir];
}

// The squares a side's pawns attack.
std::uint64_t PawnTargets(std::uint64_t pawns, Side side)
{
    // White's pawns go toward square 0: up-right is 7 less, up-left 9 less.
    if (side == White)
        return ((pawns & ~FileH) >> 7) | ((pawns & ~FileA) >> 9);
    return ((pawns & ~FileA) << 7) | ((pawns & ~FileH) << 9);
}

// The squares the piece on q reaches that count: those in counted (neither an own
// piece's nor attacked by an enemy pawn).
int MobilityOf(const Board& board, int q, PieceType type, std::uint64_t counted)
{
    std::uint64_t reached = 0;
    if (type == Knight) {
        reached = Knights.mask[q];
    } else {
        int first = type == Rook ? 4 : 0;
        int last = type == Bishop ? 3 : 7;
        for (int dir = first; dir <= last; ++dir)
            reached |= RayTargets(board.occupied, q, dir);
    }
    return std::popcount(reached & counted);
}

void AddKing(
    const Board& board, Side side, std::uint64_t enemyPawns, const StrongWeights& w, Total& t)
{
    int k = board.kingSquare[side];
    if (!OnBoard(k))
        return;
    Side enemy = Opponent(side);
    int kf = std::clamp(FileOf(k) - 1, 1, 6);

    // The shelter: the pawns in front of a king on its first two ranks.
    if (RankOf(k, side) <= 2) {
        Piece mine = MakePiece(Pawn, side);
        for (int f = kf - 1; f <= kf + 1; ++f) {
            int second = SquareOf(f + 1, 2, side), third = SquareOf(f + 1, 3, side);
            if (board.squares[second] == mine) {
            } else if (board.squares[third] == mine) {
                t.Add(w.shelterAdvanced);
            } else {
                t.Add(w.shelterMissing);
            }
            if (board.pawnsOnFile[f][side] == 0 && board.pawnsOnFile[f][enemy] == 0)
                t.Add(w.kingOpenFile);
            // The enemy pawn on the file that has come furthest toward the king.
            std::uint64_t storm = enemyPawns & (FileA << f);
            if (storm != 0) {
                int q = side == White ? 63 - std::countl_zero(storm) : std::countr_zero(storm);
                t.Add(w.pawnStorm[RankOf(q, side) - 1]);
            }
        }
    }

    // The attacks on the king's square, its neighbours and three squares ahead,
    // summed by the attacker's type.
    int attackers[7] = {};
    auto count = [&](int v) {
        AttackWord a = board.attacks[v][enemy];
        for (PieceType type = Pawn; type <= Queen; ++type)
            attackers[type] += AttackerCount(a, type);
    };
    count(k);
    int weak = 0;
    for (const Square* v = Tables.king[k]; *v != InvalidSquare; ++v) {
        count(*v);
        if (AttackCount(board.attacks[*v][enemy]) > 0 && AttackCount(board.attacks[*v][side]) <= 1)
            ++weak;
    }
    t.Add(w.weakKingRing, weak);
    if (board.pawnsOnFile[kf - 1][side] + board.pawnsOnFile[kf][side] +
            board.pawnsOnFile[kf + 1][side] + board.pawnsOnFile[kf - 1][enemy] +
            board.pawnsOnFile[kf][enemy] + board.pawnsOnFile[kf + 1][enemy] ==
        0)
        t.Add(w.pawnlessFlank);
    int ahead = k + 2 * PawnStep(side);
    if (OnBoard(ahead)) {
        for (int f = -1; f <= 1; ++f) {
            int file = FileOf(ahead) + f;
            if (file >= 1 && file <= 8)
                count(ahead + f);
        }
    }
    int units = 0;
    for (PieceType type = Pawn; type <= Queen; ++type) {
        t.Add(w.kingAttack[type], attackers[type]);
        units += attackers[type] * AttackUnits[type];
    }

    // Checks the enemy could give from squares we do not guard.
    auto safe = [&](int v) {
        Piece p = board.squares[v];
        return (p == Empty || SideOf(p) == side) && AttackCount(board.attacks[v][side]) == 0;
    };
    int checks = 0;
    auto check = [&](PieceType type) {
        t.Add(w.safeCheck[type]);
        ++checks;
    };
    for (const Square* v = Tables.knight[k]; *v != InvalidSquare; ++v)
        if (AttackerCount(board.attacks[*v][enemy], Knight) > 0 && safe(*v))
            check(Knight);
    for (int dir = 0; dir < 8; ++dir) {
        PieceType slider = IsDiagonalDirection(dir) ? Bishop : Rook;
        for (const Square* v = Tables.ray[k][dir]; *v != InvalidSquare; ++v) {
            if (board.squares[*v] != Empty && SideOf(board.squares[*v]) == enemy)
                break;
            AttackWord a = board.attacks[*v][enemy];
            if (AttackCount(a) != 0 && safe(*v)) {
                if (AttackerCount(a, slider) > 0)
                    check(slider);
                if (AttackerCount(a, Queen) > 0)
                    check(Queen);
            }
            if (board.squares[*v] != Empty)
                break;
        }
    }
    units += checks * CheckUnits;
    if (board.material[enemy].Count(Queen) == 0)
        units /= 2;
    t.Add(w.kingAttackSquare, units * units / 16);
}

// Both mobility terms of a knight, bishop, rook or queen that reaches that many squares.
constexpr PhaseWeight MobilityWeightOf(const StrongWeights& w, PieceType type, int reached)
{
    const PhaseWeight& each = w.mobility[type];
    const PhaseWeight& count = w.mobilityCount[type - Knight][std::min(reached, MobilityCap[type])];
    int beyond = reached - UsualMobility[type];
    return {each.mg * beyond + count.mg, each.eg * beyond + count.eg};
}

// The default weights folded into one weight per piece and square, and one per
// piece and number of squares reached.
struct FoldedWeights {
    PhaseWeight placement[2][7][64];
    PhaseWeight mobility[7][28];
};

constexpr FoldedWeights Fold(const StrongWeights& w)
{
    FoldedWeights folded{};
    for (Side side : {Black, White})
        for (PieceType type = Pawn; type <= King; ++type)
            for (int q = 0; q < 64; ++q)
                folded.placement[side][type][q] = PlacementOf(w, type, side, q);
    for (PieceType type = Knight; type <= Queen; ++type)
        for (int reached = 0; reached < 28; ++reached)
            folded.mobility[type][reached] = MobilityWeightOf(w, type, reached);
    return folded;
}
constexpr FoldedWeights FoldedDefaults = Fold(Defaults);

// A side's pieces other than its pawns, as the evaluation walks them.
struct PieceSet {
    Square square[PieceSlots];
    PieceType type[PieceSlots];
    int count = 0;
};

// The pieces of pieces, the king included, all of side's pieces in own, its pawns in
// ownPawns; folded is FoldedDefaults when w is Defaults, else null.
void AddPieces(const Board& board, Side side, const PieceSet& pieces, std::uint64_t own,
    std::uint64_t ownPawns, std::uint64_t enemyPawns, const StrongWeights& w,
    const FoldedWeights* folded, Total& t, int& phase)
{
    Side enemy = Opponent(side);
    const bool toMove = side == board.sideToMove;
    int threatened = 0;
    std::uint64_t counted = ~own & ~PawnTargets(enemyPawns, enemy);
    for (int i = 0; i < pieces.count; ++i) {
        int q = pieces.square[i];
        PieceType type = pieces.type[i];
        int rank = RankOf(q, side);
        int f = FileOf(q) - 1;
        t.Add(folded != nullptr ? folded->placement[side][type][q] : PlacementOf(w, type, side, q));
        phase += PhaseUnit[type];
        if (type == King)
            continue;
        int reached = MobilityOf(board, q, type, counted);
        t.Add(folded != nullptr ? folded->mobility[type][reached]
                                : MobilityWeightOf(w, type, reached));

        if (type == Rook && board.pawnsOnFile[f][side] == 0)
            t.Add(board.pawnsOnFile[f][enemy] == 0 ? w.rookOpenFile : w.rookHalfOpenFile);
        if (type == Knight && rank >= 4 && rank <= 6 &&
            AttackerCount(board.attacks[q][side], Pawn) > 0 &&
            (Spans.ahead[side][q] & enemyPawns) == 0)
            t.Add(w.knightOutpost);
        if ((type == Knight || type == Bishop) && AttackerCount(board.attacks[q][side], Pawn) > 0)
            t.Add(w.minorDefended);
        if (type == Bishop) {
            std::uint64_t colour = SquareColor(q) == 1 ? ColourSquares : ~ColourSquares;
            t.Add(w.bishopPawns, std::popcount(ownPawns & colour));
        }

        // Threats against this piece, counted against its owner.
        AttackWord a = board.attacks[q][enemy];
        if (AttackCount(a) == 0)
            continue;
        if (AttackerCount(a, Pawn) > 0)
            t.Add(w.pawnThreat);
        else if (type >= Rook && (AttackerCount(a, Knight) > 0 || AttackerCount(a, Bishop) > 0))
            t.Add(w.minorThreat);
        else if (type == Queen && AttackerCount(a, Rook) > 0)
            t.Add(w.rookThreat);
        bool defended = AttackCount(board.attacks[q][side]) > 0;
        if (!defended)
            t.Add(w.hanging);
        if (!defended || PieceValue[LeastValuableAttacker(a)] < PieceValue[type]) {
            t.Add(toMove ? w.threatToMover[type] : w.threatToWaiting[type]);
            ++threatened;
        }
    }
    if (toMove && threatened >= 2)
        t.Add(w.doubleThreat);
    if (board.material[side].Count(Bishop) >= 2)
        t.Add(w.bishopPair);
}

int CentreDistance(int sq)
{
    int f = FileOf(sq), r = RowOf(sq);
    return std::max(4 - f, f - 5) + std::max(4 - r, r - 5);
}

// The strong side's own terms where the other has a bare king: its king driven to
// the edge (to a corner of the bishop's colour with bishop and knight), the
// kings close.
int MatingBonus(const Board& board, Side strong)
{
    Side weak = Opponent(strong);
    int k = board.kingSquare[strong], e = board.kingSquare[weak];
    if (!OnBoard(k) || !OnBoard(e))
        return 0;
    const Material& m = board.material[strong];
    int edge = CentreDistance(e) * 20;
    if (m.Count(Bishop) == 1 && m.Count(Knight) == 1 && m.NonKingCount() == 2) {
        int bishopColour = SquareColor(LonePieceSquare(board, strong, Bishop));
        // a8 and h1 are light, a1 and h8 dark.
        int a = bishopColour == 1 ? 0 : 56, b = bishopColour == 1 ? 63 : 7;
        edge = (7 - std::min(Distance(e, a), Distance(e, b))) * 30;
    }
    return edge + (7 - Distance(k, e)) * 10;
}

int EndgameScale(const Board& board, Side strong)
{
    Side weak = Opponent(strong);
    const Material& s = board.material[strong];
    const Material& u = board.material[weak];
    int strongPieces = s.value - s.Count(Pawn) * PieceValue[Pawn];
    int weakPieces = u.value - u.Count(Pawn) * PieceValue[Pawn];
    if (s.Count(Pawn) == 0 && strongPieces - weakPieces < PieceValue[Rook])
        return NoPawnsScale;
    if (s.Count(Bishop) == 1 && u.Count(Bishop) == 1 && s.NonKingCount() == s.Count(Pawn) + 1 &&
        u.NonKingCount() == u.Count(Pawn) + 1) {
        if (SquareColor(LonePieceSquare(board, strong, Bishop)) !=
            SquareColor(LonePieceSquare(board, weak, Bishop)))
            return OppositeBishopsScale;
    }
    return FullScale;
}

}  // namespace

const StrongWeights& DefaultStrongWeights() { return Defaults; }

int StrongEvaluate(const Board& board, const StrongWeights& w)
{
    std::uint64_t own[2] = {}, pawns[2] = {};
    PieceSet pieces[2];
    for (Side s : {Black, White}) {
        for (int slot = 0; slot < PieceSlots; ++slot) {
            int q = board.pieceList[slot][s];
            if (q == InvalidSquare)
                continue;
            own[s] |= Bit(q);
            PieceType type = TypeOf(board.squares[q]);
            if (type == Pawn) {
                pawns[s] |= Bit(q);
            } else {
                pieces[s].square[pieces[s].count] = static_cast<Square>(q);
                pieces[s].type[pieces[s].count++] = type;
            }
        }
    }
    bool defaults = &w == &Defaults;
    PawnEntry local;
    PawnEntry* entry = &local;
    // The pawn entry is read last, so that the pieces are scored while it is fetched.
    if (defaults) {
        entry = &FindPawnEntry(pawns);
#if defined(__GNUC__)
        __builtin_prefetch(entry);
#endif
    }

    Total side[2];
    int phase = 0;
    for (Side s : {Black, White}) {
        AddPieces(board, s, pieces[s], own[s], pawns[s], pawns[Opponent(s)], w,
            defaults ? &FoldedDefaults : nullptr, side[s], phase);
        AddKing(board, s, pawns[Opponent(s)], w, side[s]);
    }
    side[board.sideToMove].Add(w.tempo);

    if (entry->pawns[White] != pawns[White] || entry->pawns[Black] != pawns[Black])
        ScorePawns(board, pawns, w, *entry);
    for (Side s : {Black, White}) {
        side[s].Add(entry->score[s]);
        AddPassedPawns(board, s, entry->passed[s], w, side[s]);
    }

    int mg = side[White].mg - side[Black].mg;
    int eg = side[White].eg - side[Black].eg;
    Side strong = eg >= 0 ? White : Black;
    Side weak = Opponent(strong);
    if (board.material[weak].NonKingCount() == 0 && board.material[strong].NonKingCount() > 0) {
        int bonus = MatingBonus(board, strong);
        eg += strong == White ? bonus : -bonus;
    }
    eg = eg * EndgameScale(board, strong) / FullScale;
    phase = std::min(phase, FullPhase);
    int score = (mg * phase + eg * (FullPhase - phase)) / FullPhase;
    if (board.sideToMove == Black)
        score = -score;
    return score * PieceValue[Pawn] / 100;
}
