#include "engine/evaluation.h"

#include <cstdlib>

#include "engine/random.h"
#include "rules/attack_table.h"
#include "rules/move_generator.h"

EvaluationState evaluationState;

namespace {

bool randomizeMoves = false;

constexpr int KingAndQueen = 2576;
constexpr int KingQueenAndTwoPawns = 2704;
// Above this much material on the board the side ahead gains nothing for trading.
constexpr int TradeDownTotal = 10240;

// Rows are the owner's ranks 8 to 1.
constexpr int PawnTable[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 5, 5, 0, 0, 0},
    {0, 0, 4, 6, 6, 4, 0, 0},
    {0, 0, 3, 4, 4, 3, 0, 0},
    {0, 0, -1, -2, -2, -1, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

// These three are indexed by square (rank 8 first).
// clang-format off
constexpr int KnightTable[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 2, 2, 2, 2, 0, 0,
    0, 2, 0, 0, 0, 0, 2, 0,
    0, 2, 0, 5, 5, 0, 2, 0,
    0, 2, 0, 5, 5, 0, 2, 0,
    0, 2, 0, 0, 0, 0, 2, 0,
    0, 0, 2, 2, 2, 2, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};
// clang-format on

// clang-format off
constexpr int KingTable[64] = {
    0, 0, 1, 1, 1, 1, 0, 0,
    0, 1, 2, 3, 3, 2, 1, 0,
    1, 2, 6, 7, 7, 6, 2, 1,
    1, 3, 7, 9, 9, 7, 3, 1,
    1, 3, 7, 9, 9, 7, 3, 1,
    1, 2, 6, 7, 7, 6, 2, 1,
    0, 1, 2, 3, 3, 2, 1, 0,
    0, 0, 1, 1, 1, 1, 0, 0,
};
// clang-format on

// High in the dark corners a1 and h8, where king, bishop and knight mate with a
// dark-squared bishop.
// clang-format off
constexpr int MatingCornerTable[64] = {
    -12, -8, -2, 3, 7, 10, 15, 20,
    -8, -6, 1, 0, 5, 9, 12, 15,
    -2, 1, 0, 0, 5, 8, 9, 10,
    3, 2, 0, 0, 0, 5, 5, 7,
    7, 5, 5, 0, 0, 0, 0, 3,
    10, 9, 8, 5, 0, 0, 1, -2,
    15, 12, 9, 5, 2, 1, -6, -8,
    20, 15, 10, 7, 3, -2, -8, -12,
};
// clang-format on

// By own rank 1..8 (index 0 unused).
constexpr int PassedPawnTable[9] = {0, 0, 12, 13, 17, 25, 41, 73, 0};

// The centre square a bishop or rook on each square aims at; a centre square aims at
// itself and gets the bonus without a walk. No = no target.
constexpr int No = -1;
constexpr int D5 = 27, E5 = 28, D4 = 35, E4 = 36;

// clang-format off
constexpr int BishopCentreTable[64] = {
    D5, E5, No, No, No, No, D5, E5,
    D4, D5, E5, No, No, D5, E5, E4,
    No, D4, D5, E5, D5, E5, E4, No,
    No, No, D4, D5, E5, E4, No, No,
    No, No, D5, D4, E4, E5, No, No,
    No, D5, D4, E4, D4, E4, E5, No,
    D5, D4, E4, No, No, D4, E4, E5,
    D4, E4, No, No, No, No, D4, E4,
};
// clang-format on

// clang-format off
constexpr int RookCentreTable[64] = {
    No, No, No, D5, E5, No, No, No,
    No, No, No, D5, E5, No, No, No,
    No, No, No, D5, E5, No, No, No,
    D5, D5, D5, D5, E5, E5, E5, E5,
    D4, D4, D4, D4, E4, E4, E4, E4,
    No, No, No, D4, E4, No, No, No,
    No, No, No, D4, E4, No, No, No,
    No, No, No, D4, E4, No, No, No,
};
// clang-format on

int MaterialOf(const Board& board, Side side) { return board.material[side].value; }

bool IsBareKing(const Board& board, Side side) { return board.material[side].NonKingCount() == 0; }

int Manhattan(int a, int b)
{
    return std::abs(FileOf(a) - FileOf(b)) + std::abs(RowOf(a) - RowOf(b));
}

bool HoldsPawn(const Board& board, int sq)
{
    return OnBoard(sq) && TypeOf(board.squares[sq]) == Pawn;
}

// The square fileStep files and rowStep rows (towards rank 1) away, or -1 off the board.
int Offset(int sq, int fileStep, int rowStep)
{
    int file = FileOf(sq) + fileStep;
    int row = RowOf(sq) + rowStep;
    if (file < 1 || file > 8 || row < 1 || row > 8)
        return -1;
    return (row - 1) * 8 + file - 1;
}

// +2 when the slider on sq aims at its centre square along a free line.
int CentreBonus(const Board& board, int sq, const int* table)
{
    int target = table[sq];
    if (target == No)
        return 0;
    if (target == sq)
        return 2;
    int step = LineStep(sq, target);
    if (step == 0)
        return 0;
    for (int v = sq + step; v != target; v += step) {
        if (board.squares[v] != Empty)
            return 0;
    }
    return 2;
}

int EmptyAlongRays(const Board& board, int sq, int firstDirection, int lastDirection)
{
    int count = 0;
    for (int dir = firstDirection; dir <= lastDirection; ++dir) {
        for (const Square* v = Tables.ray[sq][dir]; *v != InvalidSquare; ++v) {
            if (board.squares[*v] != Empty)
                break;
            ++count;
        }
    }
    return count;
}

bool AttackedBy(const Board& board, int sq, Side side)
{
    return OnBoard(sq) && AttackCount(board, sq, side) > 0;
}

// One of the two squares beside the king towards the a-file (direction -1) or the
// h-file (+1) is attacked by side; squares beyond the board are not tested.
bool FlankAttacked(const Board& board, int king, int direction, Side side)
{
    for (int n = 1; n <= 2; ++n) {
        int v = Offset(king, direction * n, 0);
        if (v >= 0 && AttackedBy(board, v, side))
            return true;
    }
    return false;
}

int PieceTermEndgame(const Board& board, Side s, int D)
{
    Side u = Opponent(s);
    int k = board.kingSquare[s];
    int e = board.kingSquare[u];
    if (!OnBoard(k) || !OnBoard(e))
        return D;

    // Opposition: the kings two squares apart on a file or rank, the other side to move.
    if (board.sideToMove != s) {
        for (int dir = 4; dir < 8; ++dir) {
            const Square* ray = Tables.ray[k][dir];
            if (ray[0] != InvalidSquare && ray[1] != InvalidSquare &&
                TypeOf(board.squares[ray[1]]) == King)
                D += 12;
        }
    }

    const Material& own = board.material[s];
    if (IsWinning(board, s)) {
        D += 4 * (5 - Manhattan(k, e));
        if (own.NonKingCount() == 2 && own.Count(Bishop) == 1 && own.Count(Knight) == 1) {
            int bishop = LonePieceSquare(board, s, Bishop);
            if (OnBoard(bishop) && SquareColor(bishop) == 1) {
                // A quarter turn sends the light corners a8 and h1 to the dark ones.
                D += MatingCornerTable[SquareOf(9 - RankOf(e, White), FileOf(e), White)];
            } else {
                D += MatingCornerTable[e];
            }
            return D;
        }
        if (IsEdgeSquare(e))
            D += 4;
        if (e == 0 || e == 7 || e == 56 || e == 63)
            D += 4;
        D += 24;
        for (const Square* v = Tables.king[e]; *v != InvalidSquare; ++v) {
            if (!AttackedBy(board, *v, s))
                D -= 3;
        }
        return D;
    }

    if (own.NonKingCount() == 1 && own.Count(Pawn) == 1 && IsBareKing(board, u)) {
        int p = LonePieceSquare(board, s, Pawn);
        if (!OnBoard(p))
            return D;
        int rp = RankOf(p, s);
        int re = RankOf(e, s);
        int fileGap = std::abs(FileOf(p) - FileOf(e));
        // The square rule: the defending king cannot catch the pawn.
        if (board.sideToMove == s && rp >= re && fileGap >= 8 - rp)
            return D + 450;
        if (board.sideToMove != s && rp >= re + 1 && fileGap >= 9 - rp)
            return D + 450;
        if (RankOf(k, s) > rp && std::abs(FileOf(k) - FileOf(p)) <= 1) {
            D += 32;
            if (FileOf(k) == FileOf(p) && rp < 6)
                D += 32;
        } else {
            D -= PassedPawnTable[rp] / 2;
        }
        return D + 10 - 8 * Manhattan(k, p);
    }

    D += KingTable[k];
    if (RankOf(k, s) > 4)
        D += 4;
    for (const Square* v = Tables.king[k]; *v != InvalidSquare; ++v) {
        if (!HoldsPawn(board, *v))
            continue;
        D += 1;
        if (IsBareKing(board, s)) {
            D += 10 * (2 - Manhattan(k, *v));
            if (RankOf(k, u) > RankOf(*v, u))
                D += 8;
        }
    }
    return D;
}

}  // namespace

int LonePieceSquare(const Board& board, Side side, PieceType type)
{
    for (int slot = 0; slot < PieceSlots; ++slot) {
        int q = board.pieceList[slot][side];
        if (q != InvalidSquare && TypeOf(board.squares[q]) == type)
            return q;
    }
    return InvalidSquare;
}

void SetRandomizeMoves(bool on) { randomizeMoves = on; }

bool RandomizeMoves() { return randomizeMoves; }

EvaluationResult Evaluate(const Board& board, std::int64_t* evaluations)
{
    if (evaluations != nullptr)
        ++*evaluations;
    // Material and position, then an offset of -6..0 that varies the play.
    std::int32_t v = MaterialScore(board, board.sideToMove) + PositionalScore(board);
    if (randomizeMoves)
        v += RandomOffset();
    return {v, evaluationState.threatenedCount};
}

std::int32_t RandomOffset() { return 6 * (DrawRandom() / 16) / 2047 - 6; }

std::int32_t MaterialScore(const Board& board, Side side)
{
    int own = MaterialOf(board, side);
    int other = MaterialOf(board, Opponent(side));
    int d = own - other;
    if (std::abs(d) <= 128)
        return d;
    // The side ahead gains more the less material is left. Promotions can push the
    // total past TradeDownTotal; there the bonus is zero rather than a penalty.
    int left = TradeDownTotal - own - other;
    int bonus = left > 0 ? left / 64 : 0;
    return d > 0 ? d + bonus : d - bonus;
}

std::int32_t PositionalScore(const Board& board)
{
    Side S = board.sideToMove;
    Side O = Opponent(S);
    // 1. The phase is read by every term of this evaluation.
    evaluationState.endgamePhase =
        MaterialOf(board, S) <= KingAndQueen && MaterialOf(board, O) <= KingQueenAndTwoPawns;
    // 2. The hanging term counts only for the side to move.
    return KingSafetyTerm(board, S) + HangingTerm(board, S) + PawnTerm(board, S) +
        CastlingTerm(board, S) + PieceTerm(board, S) + PlacementTerm(board, S) -
        PlacementTerm(board, O) - PieceTerm(board, O) - CastlingTerm(board, O) -
        PawnTerm(board, O) - KingSafetyTerm(board, O);
}

bool IsWinning(const Board& board, Side t)
{
    Side u = Opponent(t);
    // Against a bare king, any piece besides pawns plays for the mate (king and
    // rook, king, bishop and knight); a lone pawn has the square rule instead.
    const Material& own = board.material[t];
    if (IsBareKing(board, u) && own.NonKingCount() > own.Count(Pawn))
        return true;
    int ahead = MaterialOf(board, t) - MaterialOf(board, u);
    int total = MaterialOf(board, t) + MaterialOf(board, u);
    return ahead >= 570 && total < 5000;
}

bool Threatened(const Board& board, int square, int pieceCode)
{
    if (TypeOf(pieceCode) == Pawn || !OnBoard(square))
        return false;
    Side S = board.sideToMove;
    Side O = Opponent(S);
    AttackWord enemy = board.attacks[square][O];
    if (AttackCount(enemy) == 0)
        return false;
    if (AttackerCount(enemy, Pawn) > 0 || AttackCount(board.attacks[square][S]) == 0)
        return true;
    return PieceValue[LeastValuableAttacker(enemy)] < PieceValue[TypeOf(pieceCode)];
}

std::int32_t PlacementTerm(const Board& board, Side s)
{
    if (evaluationState.endgamePhase) {
        int k = board.kingSquare[s];
        return OnBoard(k) && IsWinning(board, Opponent(s)) ? KingTable[k] : 0;
    }
    int score = 0;
    for (int slot = 0; slot < PieceSlots; ++slot) {
        int q = board.pieceList[slot][s];
        if (q == InvalidSquare)
            continue;
        switch (TypeOf(board.squares[q])) {
        case Pawn:
            score += PawnTable[8 - RankOf(q, s)][FileOf(q) - 1];
            break;
        case Knight:
            score += KnightTable[q];
            break;
        case Bishop:
            score += CentreBonus(board, q, BishopCentreTable);
            break;
        case Rook:
            score += CentreBonus(board, q, RookCentreTable);
            break;
        case Queen:
            score +=
                CentreBonus(board, q, BishopCentreTable) + CentreBonus(board, q, RookCentreTable);
            break;
        default:
            break;
        }
    }
    return score;
}

std::int32_t PieceTerm(const Board& board, Side s)
{
    Side u = Opponent(s);
    bool endgame = evaluationState.endgamePhase;
    // D: development and king play; A: activity.
    int D = board.material[s].Count(Bishop) >= 2 ? 8 : 0;
    int A = 0;
    bool hasQueen = false;
    bool queenOnBackRank = false;
    int behind = -PawnStep(s);

    for (int slot = 0; slot < PieceSlots; ++slot) {
        int q = board.pieceList[slot][s];
        if (q == InvalidSquare)
            continue;
        PieceType type = TypeOf(board.squares[q]);
        if (type == Pawn)
            continue;
        int r = RankOf(q, s);
        int f = FileOf(q);
        // A piece in front of a centre pawn blocks its own development.
        if (!endgame && (f == 4 || f == 5) && (r == 3 || r == 4)) {
            if (HoldsPawn(board, q + behind) || HoldsPawn(board, q + 2 * behind))
                D -= 5;
        }
        switch (type) {
        case Knight:
            if (!endgame && r == 1)
                D -= 5;
            if (f == 1 || f == 8)
                A -= 2;
            if (!endgame) {
                for (const Square* v = Tables.knight[q]; *v != InvalidSquare; ++v) {
                    if (board.squares[*v] == Empty && PawnAttackerCount(board, *v, u) == 0)
                        D += 1;
                }
            }
            break;
        case Bishop: {
            int count = EmptyAlongRays(board, q, 0, 3);
            if (count == 0)
                A -= 4;
            else if (count == 1)
                A -= 2;
            else if (count >= 4)
                A += 2 * (count / 3);
            if (r == f)
                A += 3;
            if (!endgame && r == 1)
                D -= 6;
            break;
        }
        case Rook:
            if (!endgame && r == 1 && EmptyAlongRays(board, q, 6, 7) < 3)
                A -= 1;
            if (r == 7)
                A += 5;
            if (board.pawnsOnFile[f - 1][s] == 0)
                A += 2;
            if (board.pawnsOnFile[f - 1][u] == 0) {
                A += 2;
                if (board.rooksOnFile[f - 1][s] >= 2)
                    A += 3;
            }
            break;
        case Queen:
            hasQueen = true;
            queenOnBackRank = r == 1;
            break;
        default:
            break;
        }
    }

    if (!endgame) {
        // An early queen sortie costs, unless everything else is developed and castled.
        if (hasQueen && !queenOnBackRank) {
            CastleStatus status = board.castleStatus[s];
            if (D == 0 && (status == CastledKingside || status == CastledQueenside))
                D = 2;
            else
                D -= 6;
        }
        return D + A;
    }
    return PieceTermEndgame(board, s, D) + A;
}

std::int32_t PawnTerm(const Board& board, Side s)
{
    Side u = Opponent(s);
    bool endgame = evaluationState.endgamePhase;
    int score = 0;
    int ahead = PawnStep(s);

    for (int slot = 0; slot < PieceSlots; ++slot) {
        int q = board.pieceList[slot][s];
        if (q == InvalidSquare || TypeOf(board.squares[q]) != Pawn)
            continue;
        int f = FileOf(q);
        int r = RankOf(q, s);
        // 1. On the seventh.
        if (r == 7)
            score += 4;
        // 2. Lonely (no neighbour behind) and passed, on a file without enemy pawns.
        bool lonely = false;
        bool passed = false;
        if (board.pawnsOnFile[f - 1][u] == 0) {
            lonely = !AdjacentPawn(board, q, r, 1, s, s);
            passed = !AdjacentPawn(board, q, r + 1, 8, u, s);
        }
        // 3. and 4. Isolated, else lonely and unsupported.
        bool leftPawns = f > 1 && board.pawnsOnFile[f - 2][s] > 0;
        bool rightPawns = f < 8 && board.pawnsOnFile[f][s] > 0;
        if (!leftPawns && !rightPawns) {
            score -= (f >= 3 && f <= 6) ? 8 : 6;
        } else {
            if (lonely)
                score -= 6;
            Piece ownPawn = MakePiece(Pawn, s);
            int backRow = -ahead / 8;
            int left = Offset(q, -1, backRow);
            int right = Offset(q, 1, backRow);
            bool supported = (left >= 0 && board.squares[left] == ownPawn) ||
                (right >= 0 && board.squares[right] == ownPawn);
            if (r > 2 && !supported)
                score -= 1;
        }
        // 5. Passed pawns.
        if (passed) {
            int bonus = PassedPawnTable[r];
            score += bonus;
            if (f == 1 || f == 8)
                score -= 3;
            for (int v = q + ahead; OnBoard(v); v += ahead) {
                Piece piece = board.squares[v];
                if (piece != Empty && SideOf(piece) == u) {
                    score -= (v == q + ahead) ? 2 * (bonus / 3) : bonus / 3;
                    break;
                }
            }
            int enemyKing = board.kingSquare[u];
            if (endgame && OnBoard(enemyKing)) {
                score += 2 * Manhattan(enemyKing, q);
                if (RankOf(enemyKing, s) > r)
                    score -= 7;
            }
            for (int v = q - ahead; OnBoard(v); v -= ahead) {
                Piece piece = board.squares[v];
                if (piece == Empty)
                    continue;
                if (SideOf(piece) == u)
                    break;
                if (TypeOf(piece) == Rook || TypeOf(piece) == Queen) {
                    score += 3;
                    break;
                }
            }
        }
        // 6. A pawn chain side by side.
        if (r > 3 && f != 8 && board.squares[q + 1] == MakePiece(Pawn, s))
            score += 4;
    }

    for (int file = 0; file < 8; ++file) {
        int pawns = board.pawnsOnFile[file][s];
        if (pawns == 2)
            score -= 18;
        else if (pawns >= 3)
            score -= 24;
    }
    return score;
}

std::int32_t CastlingTerm(const Board& board, Side s)
{
    Side u = Opponent(s);
    int k = board.kingSquare[s];
    if (!OnBoard(k))
        return 0;
    switch (board.castleStatus[s]) {
    case CanCastleBoth: {
        int score = -2;
        if (FlankAttacked(board, k, -1, u))
            score -= 3;
        if (FlankAttacked(board, k, 1, u))
            score -= 3;
        return score;
    }
    case KingsideOnly:
        return FlankAttacked(board, k, 1, u) ? -7 : -4;
    case QueensideOnly:
        return FlankAttacked(board, k, -1, u) ? -9 : -6;
    case CastledKingside:
        return 9;
    case CastledQueenside:
        return 6;
    default:
        return -12;
    }
}

std::int32_t KingSafetyTerm(const Board& board, Side s)
{
    Side u = Opponent(s);
    int k = board.kingSquare[s];
    if (!OnBoard(k))
        return 0;
    int score = 0;
    // 1. In check.
    if (board.sideToMove == s && AttackCount(board, k, u) > 0)
        score -= 5;
    // 2. Attacked squares around the king.
    if (!evaluationState.endgamePhase || IsWinning(board, u)) {
        for (const Square* v = Tables.king[k]; *v != InvalidSquare; ++v) {
            if (AttackCount(board, *v, u) > 0)
                score -= 3;
        }
    }
    // 3. The rest counts only with material on the board.
    if (evaluationState.endgamePhase)
        return score;
    // 4. A king off its back rank.
    if (RankOf(k, s) != 8)
        score -= 3;
    // 5. Pawn shelter in front of the king.
    int rowStep = PawnStep(s) / 8;
    for (int fileStep = -1; fileStep <= 1; ++fileStep) {
        int v = Offset(k, fileStep, rowStep);
        if (v < 0)
            continue;
        if (board.squares[v] == MakePiece(Pawn, s)) {
            score += 2;
        } else {
            int file = FileOf(v) - 1;
            if (board.pawnsOnFile[file][Black] == 0 && board.pawnsOnFile[file][White] == 0)
                score -= 1;
        }
    }
    // 6. A heavy piece on the king's file or next to it.
    for (int slot = 0; slot < PieceSlots; ++slot) {
        int q = board.pieceList[slot][u];
        if (q == InvalidSquare)
            continue;
        PieceType type = TypeOf(board.squares[q]);
        if ((type == Rook || type == Queen) && std::abs(FileOf(q) - FileOf(k)) <= 1) {
            score -= 2;
            break;
        }
    }
    return score;
}

std::int32_t HangingTerm(const Board& board, Side S)
{
    // 1. Nothing found yet.
    evaluationState.threatenedCount = 0;
    evaluationState.trappedFlag = false;
    int score = 0;
    // 2. Threatened pieces; the first one that is pinned or cannot flee is trapped.
    for (int slot = 0; slot < PieceSlots; ++slot) {
        int q = board.pieceList[slot][S];
        if (q == InvalidSquare)
            continue;
        Piece piece = board.squares[q];
        if (!Threatened(board, q, piece))
            continue;
        score -= 6;
        ++evaluationState.threatenedCount;
        if (evaluationState.trappedFlag)
            continue;
        int pinner = 0, pinnerPiece = 0, step = 0;
        if (PinDirection(board, q, pinner, pinnerPiece, step)) {
            evaluationState.trappedFlag = true;
            continue;
        }
        Square destinations[32];
        int n = PieceDestinations(board, q, destinations);
        bool safe = false;
        for (int i = 0; i < n && !safe; ++i)
            safe = !Threatened(board, destinations[i], piece);
        if (!safe)
            evaluationState.trappedFlag = true;
    }
    // 3. More for two threatened pieces, and more again for a trapped one.
    if (evaluationState.threatenedCount >= 2)
        score -= 10;
    if (evaluationState.trappedFlag)
        score -= 6;
    return score;
}

bool AdjacentPawn(
    const Board& board, int square, int fromRank, int toRank, Side colour, Side viewSide)
{
    Piece pawn = MakePiece(Pawn, colour);
    int file = FileOf(square);
    int direction = toRank >= fromRank ? 1 : -1;
    for (int rank = fromRank; rank != toRank; rank += direction) {
        if (rank < 1 || rank > 8)
            break;
        for (int neighbour = file - 1; neighbour <= file + 1; neighbour += 2) {
            if (neighbour < 1 || neighbour > 8)
                continue;
            if (board.squares[SquareOf(neighbour, rank, viewSide)] == pawn)
                return true;
        }
    }
    return false;
}
