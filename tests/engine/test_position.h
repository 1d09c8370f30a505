#pragma once
// Positions and moves written the way the tests read them.

#include <cctype>
#include <random>
#include <sstream>
#include <string>

#include "rules/move.h"
#include "rules/move_generator.h"
#include "tests/rules/rules_test_util.h"

// M("e7", "e8", Queen): the move by its two squares.
inline Move M(const char* from, const char* to, int promotion = NoPiece)
{
    return Move(ParseSquare(from[0], from[1]), ParseSquare(to[0], to[1]), promotion);
}

// move is generated in board and does not leave the mover's king attacked.
inline bool IsLegal(const Board& board, const Move& move)
{
    Move list[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(list, false);
    for (int i = 0; i < count; ++i) {
        if (!(list[i] == move))
            continue;
        return KeepsKingSafe(board, move);
    }
    return false;
}

// One of legal's count moves (count > 0) at random, the special ones (castling, en
// passant, promotion) preferred, so that short random games meet each kind.
inline Move RandomMoveFavouringSpecial(
    const Board& board, const Move* legal, int count, std::mt19937& random)
{
    Move chosen = legal[random() % count];
    for (int i = 0; i < count; ++i)
        if (ExtendedMove(board, legal[i]).kind != Normal && random() % 2 == 0)
            chosen = legal[i];
    return chosen;
}

// The same position with the colours exchanged: the ranks turned over, the pieces'
// cases and the side to move swapped. Castling rights are left out.
inline std::string SwapColours(const std::string& fen)
{
    std::istringstream in(fen);
    std::string placement, side;
    in >> placement >> side;
    std::string ranks[8];
    int r = 0;
    for (char c : placement) {
        if (c == '/')
            ++r;
        else
            ranks[r] += static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
    }
    std::string out;
    for (int i = 7; i >= 0; --i)
        out += ranks[i] + (i > 0 ? "/" : "");
    return out + (side == "w" ? " b" : " w") + " - - 0 1";
}

// The same position seen in a mirror between the d- and e-files.
inline std::string MirrorFiles(const std::string& fen)
{
    std::istringstream in(fen);
    std::string placement, side;
    in >> placement >> side;
    std::string out, rank;
    auto flush = [&] {
        std::string expanded;
        for (char c : rank)
            expanded += std::isdigit(c) ? std::string(c - '0', '1') : std::string(1, c);
        std::string reversed(expanded.rbegin(), expanded.rend());
        std::string packed;
        int empty = 0;
        for (char c : reversed) {
            if (c == '1') {
                ++empty;
                continue;
            }
            if (empty > 0)
                packed += static_cast<char>('0' + empty);
            empty = 0;
            packed += c;
        }
        if (empty > 0)
            packed += static_cast<char>('0' + empty);
        out += packed;
        rank.clear();
    };
    for (char c : placement) {
        if (c == '/') {
            flush();
            out += '/';
        } else {
            rank += c;
        }
    }
    flush();
    return out + " " + side + " - - 0 1";
}
