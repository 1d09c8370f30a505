#include "rules/notation.h"

#include <cctype>
#include <cstring>

#include "rules/attack_table.h"
#include "rules/game_result.h"
#include "rules/move_generator.h"

namespace {

// e2-e4, e4xd5, e7-e8=Q; separator is '-' or 'x'.
void WriteCoordinates(char* out, const Move& move, char separator)
{
    int n = 0;
    out[n++] = FileLetter(move.start);
    out[n++] = RankDigit(move.start);
    out[n++] = separator;
    out[n++] = FileLetter(move.dest);
    out[n++] = RankDigit(move.dest);
    if (move.promotion > Empty && move.promotion < NoPiece) {
        out[n++] = '=';
        out[n++] = PieceLetters[move.promotion];
    }
    out[n] = '\0';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }

Move FailedMove() { return Move(InvalidSquare, InvalidSquare, NoPiece); }

}  // namespace

const char* MoveImage(const Move& move)
{
    static char text[8];
    if (!OnBoard(move.start) || !OnBoard(move.dest)) {
        std::strcpy(text, "(null)");
        return text;
    }
    WriteCoordinates(text, move, '-');
    return text;
}

const char* MoveImage(const ExtendedMove& move)
{
    static char text[8];
    if (!OnBoard(move.start) || !OnBoard(move.dest))
        std::strcpy(text, "(null)");
    else if (move.kind == KingsideCastle)
        std::strcpy(text, "o-o");
    else if (move.kind == QueensideCastle)
        std::strcpy(text, "o-o-o");
    else
        WriteCoordinates(text, move, IsPiece(move.capturedPiece) ? 'x' : '-');
    return text;
}

void SanImage(const Board& board, const Move& move, char* out)
{
    ExtendedMove x(board, move);
    int n = 0;
    // 1. Castling.
    if (x.kind == KingsideCastle) {
        std::strcpy(out, "O-O");
        return;
    }
    if (x.kind == QueensideCastle) {
        std::strcpy(out, "O-O-O");
        return;
    }
    if (!OnBoard(x.start) || !OnBoard(x.dest) || !IsPiece(x.movedPiece)) {
        std::strcpy(out, "(null)");
        return;
    }
    bool capture = IsPiece(x.capturedPiece);
    PieceType type = TypeOf(x.movedPiece);
    if (type == Pawn) {
        // 2. Pawns: e4, exd5, e8=Q.
        if (capture) {
            out[n++] = FileLetter(x.start);
            out[n++] = 'x';
        }
        out[n++] = FileLetter(x.dest);
        out[n++] = RankDigit(x.dest);
        if (x.promotion >= Knight && x.promotion <= Queen) {
            out[n++] = '=';
            out[n++] = PieceLetters[x.promotion];
        }
    } else {
        // 3. Pieces, with what tells the mover apart from the other pieces of its
        //    type that could go there too (legal or not): its file when no other
        //    stands on that file, else its rank when no other stands on that
        //    rank, else both (three or more pieces of a kind, after promotions).
        out[n++] = PieceLetters[type];
        Square list[19];
        int count = AttackersOf(board, x.dest, board.sideToMove, list);
        bool other = false, sameFile = false, sameRank = false;
        for (int i = 0; i < count; ++i) {
            if (list[i] == x.start || TypeOf(board.squares[list[i]]) != type)
                continue;
            other = true;
            sameFile = sameFile || FileOf(list[i]) == FileOf(x.start);
            sameRank = sameRank || RowOf(list[i]) == RowOf(x.start);
        }
        if (other && (!sameFile || sameRank))
            out[n++] = FileLetter(x.start);
        if (other && sameFile)
            out[n++] = RankDigit(x.start);
        if (capture)
            out[n++] = 'x';
        out[n++] = FileLetter(x.dest);
        out[n++] = RankDigit(x.dest);
    }
    // 4. No check or mate sign.
    out[n] = '\0';
}

std::string SanText(const Board& board, const Move& move)
{
    char image[SanCapacity];
    SanImage(board, move, image);
    std::string text = image;
    ExtendedMove x(board, move);
    PieceType type = OnBoard(x.start) ? TypeOf(x.movedPiece) : NoPiece;
    if (x.kind == Normal && type >= Knight && type <= Queen) {
        // The piece letter, then what the legal rivals make necessary.
        Move list[MoveCapacity];
        int count = MoveGenerator(board).GenerateMoves(list, false);
        bool other = false, sameFile = false, sameRank = false;
        for (int i = 0; i < count; ++i) {
            const Move& m = list[i];
            if (m.dest != x.dest || m.start == x.start || TypeOf(board.squares[m.start]) != type ||
                !KeepsKingSafe(board, m))
                continue;
            other = true;
            sameFile = sameFile || FileOf(m.start) == FileOf(x.start);
            sameRank = sameRank || RowOf(m.start) == RowOf(x.start);
        }
        text.assign(1, PieceLetters[type]);
        if (other && (!sameFile || sameRank))
            text += FileLetter(x.start);
        if (other && sameFile)
            text += RankDigit(x.start);
        if (x.IsCapture())
            text += 'x';
        text += FileLetter(x.dest);
        text += RankDigit(x.dest);
    }
    if (text == "(null)")
        return text;
    Board after = board;
    MakeMove(after, ReversibleMove(after, move));
    if (InCheck(after))
        text += HasLegalMove(after) ? '+' : '#';
    return text;
}

Move ParseCastling(const char* text, Side side)
{
    int home = SquareOf(5, 1, side);
    if (std::strcmp(text, "O-O") == 0)
        return Move(home, home + 2, NoPiece);
    if (std::strcmp(text, "O-O-O") == 0)
        return Move(home, home - 2, NoPiece);
    return FailedMove();
}

Move ParseMove(const Board& board, Side side, const char* text)
{
    int fileFilter = 0, rankFilter = 0;
    bool capture = false;
    int promotion = NoPiece;
    const char* p = text;

    // 1. Leading white space is skipped; the text must go on with a letter.
    while (IsSpace(*p))
        ++p;
    if (!IsLetter(*p))
        return FailedMove();

    // 2. Castling in any letter case; only the first 9 characters count.
    if (*p == 'O' || *p == 'o') {
        char copy[10];
        int n = 0;
        for (; n < 9 && p[n] != '\0'; ++n)
            copy[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(p[n])));
        copy[n] = '\0';
        return ParseCastling(copy, side);
    }

    PieceType type;
    if (IsUpper(*p)) {
        // 3. A piece letter, then an optional start square, rank digit or file letter.
        type = TypeOfLetter(*p);
        if (type == NoPiece)
            return FailedMove();
        ++p;
        if (type != Pawn) {
            if (IsFile(p[0]) && IsRank(p[1]) && (p[2] == 'x' || (IsFile(p[2]) && IsRank(p[3])))) {
                // A whole start square, for a piece that neither its file nor its
                // rank alone tells apart.
                fileFilter = p[0] - 'a' + 1;
                rankFilter = p[1] - '0';
                p += 2;
            } else if (*p >= '1' && *p <= '8') {
                rankFilter = *p - '0';
                ++p;
            } else if (*p != 'x' && IsLetter(*p) && IsLetter(p[1])) {
                if (*p < 'a' || *p > 'h')
                    return FailedMove();
                fileFilter = *p - 'a' + 1;
                ++p;
            }
        }
    } else {
        // 4. A pawn move names its file first.
        type = Pawn;
        if (*p > 'h')
            return FailedMove();
        fileFilter = *p - 'a' + 1;
        if (p[1] == 'x') {
            capture = true;
            ++p;
        }
    }

    // 5. Destination.
    if (*p == 'x') {
        capture = true;
        ++p;
    }
    if (p[0] == '\0')
        return FailedMove();
    int dest = ParseSquare(p[0], p[1]);
    if (dest == InvalidSquare)
        return FailedMove();
    p += 2;

    // 6. Promotion; anything else after the square is ignored.
    if (*p == '=') {
        PieceType promoted = TypeOfLetter(p[1]);
        if (type != Pawn || promoted < Knight || promoted > Queen)
            return FailedMove();
        promotion = promoted;
    }
    // A pawn reaching its last rank must name its piece: the move cannot be
    // played without one.
    if (type == Pawn && RankOf(dest, side) == 8 && promotion == NoPiece)
        return FailedMove();

    // 7. En passant shortcut: a pawn capture onto an empty square.
    if (capture && type == Pawn && board.squares[dest] == Empty &&
        RankOf(dest, board.sideToMove) != 8) {
        if (fileFilter < 1 || fileFilter > 8)
            return FailedMove();
        int rank = RankOf(dest, White) + (board.sideToMove == White ? -1 : 1);
        if (rank < 1 || rank > 8)
            return FailedMove();
        return Move(SquareOf(fileFilter, rank, White), dest, promotion);
    }

    // 8-9. Exactly one candidate whose trial move leaves its king safe.
    Square list[19];
    int count = AttackersOf(board, dest, side, list);
    Move found = FailedMove();
    int legal = 0;
    for (int i = 0; i < count; ++i) {
        int c = list[i];
        int piece = board.squares[c];
        if (TypeOf(piece) != type)
            continue;
        if (fileFilter != 0 && FileOf(c) != fileFilter)
            continue;
        if (rankFilter != 0 && RankOf(c, White) != rankFilter)
            continue;
        Board trial = board;
        ReversibleMove rm(trial, c, dest, promotion);
        MakeMove(trial, rm);
        if (AttackCount(trial, trial.kingSquare[SideOf(piece)], trial.sideToMove) == 0) {
            ++legal;
            found = Move(c, dest, promotion);
        }
    }
    return legal == 1 ? found : FailedMove();
}

Move ParseLegalMove(const Board& board, const char* text)
{
    Move move = ParseMove(board, board.sideToMove, text);
    if (move.IsNull())
        return FailedMove();
    Move list[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(list, false);
    for (int i = 0; i < count; ++i)
        if (list[i] == move)
            return KeepsKingSafe(board, move) ? move : FailedMove();
    return FailedMove();
}
