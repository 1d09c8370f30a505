#pragma once
// A second move counter that shares nothing with the rules code: the position is
// a plain 8 x 8 array of FEN letters, every move is played on a copy, and a king
// is in check when looking outward from its square finds an enemy piece. Slow
// and simple on purpose; the counts it gives check Perft on positions that have
// no published counts.

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

struct PlainPosition {
    char square[8][8];  // [rank 1..8 as 0..7][file a..h as 0..7]: a FEN letter or '.'
    bool whiteToMove = true;
    bool castle[4] = {};  // K, Q, k, q
    int epFile = -1;      // the file a pawn has just double-stepped on, or -1
};

namespace plain {

inline bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
inline bool IsWhite(char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsOwn(char c, bool white) { return c != '.' && IsWhite(c) == white; }
inline char Upper(char c) { return IsWhite(c) ? c : static_cast<char>(c - 'a' + 'A'); }
inline char Colored(char upper, bool white)
{
    return white ? upper : static_cast<char>(upper - 'A' + 'a');
}

inline constexpr int KnightJumps[8][2] = {
    {1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
inline constexpr int KingSteps[8][2] = {
    {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}};
// The first four are diagonal.
inline constexpr int Lines[8][2] = {
    {1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Whether a piece of the given colour attacks (file, rank).
inline bool Attacked(const PlainPosition& p, int file, int rank, bool byWhite)
{
    auto holds = [&](int f, int r, char upper) {
        return OnBoard(f, r) && p.square[r][f] == Colored(upper, byWhite);
    };
    int pawnRank = byWhite ? rank - 1 : rank + 1;
    if (holds(file - 1, pawnRank, 'P') || holds(file + 1, pawnRank, 'P'))
        return true;
    for (const auto& j : KnightJumps)
        if (holds(file + j[0], rank + j[1], 'N'))
            return true;
    for (const auto& s : KingSteps)
        if (holds(file + s[0], rank + s[1], 'K'))
            return true;
    for (int d = 0; d < 8; ++d) {
        char slider = d < 4 ? 'B' : 'R';
        int f = file + Lines[d][0], r = rank + Lines[d][1];
        for (; OnBoard(f, r); f += Lines[d][0], r += Lines[d][1]) {
            if (p.square[r][f] == '.')
                continue;
            if (holds(f, r, slider) || holds(f, r, 'Q'))
                return true;
            break;
        }
    }
    return false;
}

inline bool InCheck(const PlainPosition& p, bool white)
{
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f)
            if (p.square[r][f] == Colored('K', white))
                return Attacked(p, f, r, !white);
    return false;
}

struct PlainMove {
    int fromFile, fromRank, toFile, toRank;
    char promotion;  // upper-case letter, or 0
};

// Every move of the side to move that obeys how the pieces move; the caller
// drops those that leave the own king in check.
inline void PseudoMoves(const PlainPosition& p, std::vector<PlainMove>& out)
{
    const bool white = p.whiteToMove;
    auto add = [&](int ff, int fr, int tf, int tr) {
        if (Upper(p.square[fr][ff]) == 'P' && (tr == 0 || tr == 7)) {
            for (char piece : {'Q', 'R', 'B', 'N'})
                out.push_back({ff, fr, tf, tr, piece});
        } else {
            out.push_back({ff, fr, tf, tr, 0});
        }
    };
    for (int r = 0; r < 8; ++r) {
        for (int f = 0; f < 8; ++f) {
            char c = p.square[r][f];
            if (!IsOwn(c, white))
                continue;
            char type = Upper(c);
            if (type == 'P') {
                int step = white ? 1 : -1;
                int home = white ? 1 : 6;
                if (OnBoard(f, r + step) && p.square[r + step][f] == '.') {
                    add(f, r, f, r + step);
                    if (r == home && p.square[r + 2 * step][f] == '.')
                        add(f, r, f, r + 2 * step);
                }
                for (int df : {-1, 1}) {
                    int tf = f + df, tr = r + step;
                    if (!OnBoard(tf, tr))
                        continue;
                    char target = p.square[tr][tf];
                    bool enPassant = target == '.' && tf == p.epFile && r == (white ? 4 : 3);
                    if (IsOwn(target, !white) || enPassant)
                        add(f, r, tf, tr);
                }
            } else if (type == 'N' || type == 'K') {
                const int(*steps)[2] = type == 'N' ? KnightJumps : KingSteps;
                for (int i = 0; i < 8; ++i) {
                    int tf = f + steps[i][0], tr = r + steps[i][1];
                    if (OnBoard(tf, tr) && !IsOwn(p.square[tr][tf], white))
                        add(f, r, tf, tr);
                }
            } else {
                int first = type == 'R' ? 4 : 0;
                int last = type == 'B' ? 4 : 8;
                for (int d = first; d < last; ++d) {
                    int tf = f + Lines[d][0], tr = r + Lines[d][1];
                    for (; OnBoard(tf, tr); tf += Lines[d][0], tr += Lines[d][1]) {
                        if (IsOwn(p.square[tr][tf], white))
                            break;
                        add(f, r, tf, tr);
                        if (p.square[tr][tf] != '.')
                            break;
                    }
                }
            }
        }
    }

    // Castling: king and rook at home with the right kept, the squares between
    // empty, and the king neither in check nor passing or landing on an attacked square.
    int rank = white ? 0 : 7;
    if (p.square[rank][4] != Colored('K', white) || Attacked(p, 4, rank, !white))
        return;
    auto empty = [&](int f) { return p.square[rank][f] == '.'; };
    auto safe = [&](int f) { return !Attacked(p, f, rank, !white); };
    if (p.castle[white ? 0 : 2] && p.square[rank][7] == Colored('R', white) && empty(5) &&
        empty(6) && safe(5) && safe(6))
        out.push_back({4, rank, 6, rank, 0});
    if (p.castle[white ? 1 : 3] && p.square[rank][0] == Colored('R', white) && empty(1) &&
        empty(2) && empty(3) && safe(3) && safe(2))
        out.push_back({4, rank, 2, rank, 0});
}

inline PlainPosition Played(const PlainPosition& p, const PlainMove& m)
{
    PlainPosition next = p;
    char piece = p.square[m.fromRank][m.fromFile];
    char type = Upper(piece);
    bool white = p.whiteToMove;
    if (type == 'P' && m.fromFile != m.toFile && p.square[m.toRank][m.toFile] == '.')
        next.square[m.fromRank][m.toFile] = '.';  // en passant
    if (type == 'K' && m.toFile - m.fromFile == 2) {
        next.square[m.fromRank][5] = next.square[m.fromRank][7];
        next.square[m.fromRank][7] = '.';
    } else if (type == 'K' && m.fromFile - m.toFile == 2) {
        next.square[m.fromRank][3] = next.square[m.fromRank][0];
        next.square[m.fromRank][0] = '.';
    }
    next.square[m.toRank][m.toFile] = m.promotion ? Colored(m.promotion, white) : piece;
    next.square[m.fromRank][m.fromFile] = '.';
    // A right ends when anything leaves or lands on the king's or that rook's home.
    for (auto [f, r] : {std::pair{m.fromFile, m.fromRank}, std::pair{m.toFile, m.toRank}}) {
        if (f == 4 && r == 0)
            next.castle[0] = next.castle[1] = false;
        if (f == 7 && r == 0)
            next.castle[0] = false;
        if (f == 0 && r == 0)
            next.castle[1] = false;
        if (f == 4 && r == 7)
            next.castle[2] = next.castle[3] = false;
        if (f == 7 && r == 7)
            next.castle[2] = false;
        if (f == 0 && r == 7)
            next.castle[3] = false;
    }
    int ranks = m.toRank - m.fromRank;
    next.epFile = type == 'P' && (ranks == 2 || ranks == -2) ? m.fromFile : -1;
    next.whiteToMove = !white;
    return next;
}

}  // namespace plain

// The placement, side to move, castling and en-passant fields of a FEN; no checks.
inline PlainPosition PlainFromFen(const char* fen)
{
    PlainPosition p;
    std::memset(p.square, '.', sizeof p.square);
    int rank = 7, file = 0;
    const char* c = fen;
    for (; *c != ' '; ++c) {
        if (*c == '/') {
            --rank;
            file = 0;
        } else if (*c >= '1' && *c <= '8') {
            file += *c - '0';
        } else {
            p.square[rank][file++] = *c;
        }
    }
    ++c;
    p.whiteToMove = *c == 'w';
    c += 2;
    for (; *c != ' '; ++c) {
        const char* letters = "KQkq";
        if (const char* at = std::strchr(letters, *c); at != nullptr && *c != '\0')
            p.castle[at - letters] = true;
    }
    ++c;
    if (*c != '-')
        p.epFile = *c - 'a';
    return p;
}

inline std::uint64_t PlainPerft(const PlainPosition& p, int depth)
{
    if (depth == 0)
        return 1;
    std::vector<plain::PlainMove> moves;
    plain::PseudoMoves(p, moves);
    std::uint64_t nodes = 0;
    for (const plain::PlainMove& m : moves) {
        PlainPosition next = plain::Played(p, m);
        if (!plain::InCheck(next, p.whiteToMove))
            nodes += PlainPerft(next, depth - 1);
    }
    return nodes;
}
