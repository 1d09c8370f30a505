/*
 * Converts between FEN text and the board record. ReadFen splits the text into fields, checks and
 * applies them one after another on a local board, lets Rebuild derive the rest, and copies the
 * result out only when every check has passed. WriteFen goes the other way from the squares,
 * castling status and en-passant pawn. The move counters are checked on reading but not kept,
 * because the board has no place for them.
 */
#include "rules/fen.h"

#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

#include "rules/attack_table.h"

namespace {

// The views point into the caller's text and last only as long as it does. Runs of whitespace
// count as one separator, and the casts are needed because isspace is undefined for negative char
// values.
std::vector<std::string_view> SplitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        std::size_t begin = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        // Trailing whitespace leaves begin at the end of the text, which must not add an empty
        // field.
        if (i > begin)
            fields.push_back(text.substr(begin, i - begin));
    }
    return fields;
}

// Returns false so that a caller can report and leave in one statement; error may be null.
bool Fail(std::string* error, std::string message)
{
    if (error)
        *error = std::move(message);
    return false;
}

// Nine digits at most, so an accepted number, up to 999999999, fits in 32 bits.
bool IsCounter(std::string_view field)
{
    if (field.empty() || field.size() > 9)
        return false;
    for (char c : field)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}  // namespace

// On failure board keeps its old contents, and error, if given, receives the first problem found.
bool ReadFen(std::string_view text, Board& board, std::string* error)
{
    std::vector<std::string_view> fields = SplitFields(text);
    if (fields.size() != 4 && fields.size() != 6)
        return Fail(
            error, "a FEN has 4 or 6 fields, this one has " + std::to_string(fields.size()));

    // The constructor sets up the initial position, so it has to be cleared before pieces are
    // placed.
    Board b;
    b.Clear();

    // Piece placement, rank 8 first.
    std::string_view placement = fields[0];
    // Row 0 is rank 8, hence 8 - row in the messages. In row 6, "4P3" moves col to 4 and puts the
    // pawn on square 6 * 8 + 4 = 52, which is e2.
    int row = 0, col = 0;
    for (char c : placement) {
        if (c == '/') {
            if (col != 8)
                return Fail(error, "rank " + std::to_string(8 - row) + " does not have 8 squares");
            ++row;
            col = 0;
            // Stops a ninth rank before any piece could be written past square 63.
            if (row > 7)
                return Fail(error, "the placement has more than 8 ranks");
        } else if (c >= '1' && c <= '8') {
            col += c - '0';
            if (col > 8)
                return Fail(error, "rank " + std::to_string(8 - row) + " has more than 8 squares");
        } else {
            PieceType type =
                TypeOfLetter(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
            if (type == NoPiece || !std::isalpha(static_cast<unsigned char>(c)))
                return Fail(error, std::string("bad character '") + c + "' in the piece placement");
            // Tested before the write: a ninth piece would otherwise land on the next rank.
            if (col > 7)
                return Fail(error, "rank " + std::to_string(8 - row) + " has more than 8 squares");
            Side side = std::isupper(static_cast<unsigned char>(c)) ? White : Black;
            b.squares[row * 8 + col] = MakePiece(type, side);
            ++col;
        }
    }
    // The last rank has no slash after it, so its length is checked here.
    if (row != 7 || col != 8)
        return Fail(error, "the placement does not have 8 full ranks");

    // Counted before Rebuild, whose lists hold 16 pieces a side and whose king square holds one
    // king.
    int pieces[2] = {0, 0}, kings[2] = {0, 0};
    for (int sq = 0; sq < 64; ++sq) {
        int piece = b.squares[sq];
        if (piece == Empty)
            continue;
        ++pieces[SideOf(piece)];
        if (TypeOf(piece) == King)
            ++kings[SideOf(piece)];
        if (TypeOf(piece) == Pawn && (RowOf(sq) == 1 || RowOf(sq) == 8))
            return Fail(error,
                std::string("a pawn stands on ") + FileLetter(sq) + RankDigit(sq) +
                    ", on the first or last rank");
    }
    for (Side side : {White, Black}) {
        const char* name = side == White ? "White" : "Black";
        if (pieces[side] > PieceSlots)
            return Fail(error, std::string(name) + " has more than 16 pieces");
        if (kings[side] != 1)
            return Fail(error, std::string(name) + " must have exactly one king");
    }

    // Side to move.
    if (fields[1] == "w")
        b.sideToMove = White;
    else if (fields[1] == "b")
        b.sideToMove = Black;
    else
        return Fail(error, "the side to move must be w or b");

    // Castling: the letters of a side give its status; king and rook must be at home.
    bool rights[2][2] = {};  // [side][0 kingside, 1 queenside]
    if (fields[2] != "-") {
        for (char c : fields[2]) {
            // Any other character counts as Black here, but the wing test below refuses it.
            Side side = (c == 'K' || c == 'Q') ? White : Black;
            int wing;
            if (c == 'K' || c == 'k')
                wing = 0;
            else if (c == 'Q' || c == 'q')
                wing = 1;
            else
                return Fail(error, std::string("bad castling letter '") + c + "'");
            if (rights[side][wing])
                return Fail(error, std::string("castling letter '") + c + "' appears twice");
            rights[side][wing] = true;
        }
    }
    for (Side side : {White, Black}) {
        for (int wing = 0; wing < 2; ++wing) {
            if (!rights[side][wing])
                continue;
            int king = SquareOf(5, 1, side);
            int rook = SquareOf(wing == 0 ? 8 : 1, 1, side);
            // In the message, White's letters start at index 0 and Black's at 2, so Black's
            // queenside right gives 2 + 1 = 3, the letter q.
            if (b.squares[king] != MakePiece(King, side) ||
                b.squares[rook] != MakePiece(Rook, side))
                return Fail(error,
                    std::string("castling right '") + "KQkq"[(side == White ? 0 : 2) + wing] +
                        "' needs the king and that rook on their home squares");
        }
        // This also runs for "-", replacing the CanCastleBoth left by Clear with CannotCastle.
        bool k = rights[side][0], q = rights[side][1];
        b.castleStatus[side] = k && q ? CanCastleBoth
            : k                       ? KingsideOnly
            : q                       ? QueensideOnly
                                      : CannotCastle;
    }

    // En passant: the target square is behind the pawn that has just made its double step.
    Side mover = b.sideToMove;
    Side opp = Opponent(mover);
    if (fields[3] != "-") {
        int target =
            fields[3].size() == 2 ? ParseSquare(fields[3][0], fields[3][1]) : InvalidSquare;
        if (target == InvalidSquare)
            return Fail(error, "bad en-passant square '" + std::string(fields[3]) + "'");
        // Rank 3 as seen by the side that moved the pawn. It also keeps the squares one step ahead
        // and behind on the board.
        if (RankOf(target, opp) != 3)
            return Fail(error,
                "the en-passant square must be on rank " + std::string(mover == White ? "6" : "3"));
        // After White's e2-e4 the target is e3, square 44; with a step of -8 the pawn is on 36
        // (e4) and its origin on 52 (e2).
        int pawn = target + PawnStep(opp);
        int origin = target - PawnStep(opp);
        if (b.squares[pawn] != MakePiece(Pawn, opp) || b.squares[target] != Empty ||
            b.squares[origin] != Empty)
            return Fail(error, "no pawn has just made a double step to the en-passant square");
        // The record stores the square of the pawn, not the target, under the pawn's own side.
        b.epSquare[opp] = static_cast<Square>(pawn);
    }

    if (fields.size() == 6 && (!IsCounter(fields[4]) || !IsCounter(fields[5])))
        return Fail(error, "the move counters must be numbers");

    // Every placement fits the attack table, however many pieces were promoted.
    b.Rebuild();
    // Needs the attack table and king squares that Rebuild has just filled. A position where the
    // mover could take the king is refused.
    if (AttackCount(b, b.kingSquare[opp], mover) != 0)
        return Fail(error, "the side not to move is in check");

    board = b;
    return true;
}

// Writes six fields. Reading the text back does not restore a castled status: it gives no letters
// and returns as CannotCastle.
std::string WriteFen(const Board& board)
{
    std::string fen;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (int col = 0; col < 8; ++col) {
            int piece = board.squares[row * 8 + col];
            if (!IsPiece(piece)) {
                ++empty;
                continue;
            }
            // A run of empty squares is written only when a piece or the end of the row closes it,
            // so a lone pawn on the e-file gives 4, P, 3.
            if (empty) {
                fen += static_cast<char>('0' + empty);
                empty = 0;
            }
            char letter = PieceLetters[TypeOf(piece)];
            fen += SideOf(piece) == White ? letter : static_cast<char>(std::tolower(letter));
        }
        if (empty)
            fen += static_cast<char>('0' + empty);
        if (row < 7)
            fen += '/';
    }
    fen += board.sideToMove == White ? " w " : " b ";

    std::string castling;
    // White first and kingside first gives the order KQkq.
    for (Side side : {White, Black}) {
        CastleStatus status = board.castleStatus[side];
        if (status == CanCastleBoth || status == KingsideOnly)
            castling += side == White ? 'K' : 'k';
        if (status == CanCastleBoth || status == QueensideOnly)
            castling += side == White ? 'Q' : 'q';
    }
    fen += castling.empty() ? "-" : castling;

    // Reverses ReadFen: a white pawn on 36 (e4) gives target 36 + 8 = 44, e3. The target is
    // written whether or not a pawn can capture there.
    int pawn = board.epSquare[Opponent(board.sideToMove)];
    if (OnBoard(pawn)) {
        int target = pawn - PawnStep(Opponent(board.sideToMove));
        fen += ' ';
        fen += FileLetter(target);
        fen += RankDigit(target);
    } else {
        fen += " -";
    }
    // Fixed values, since the board keeps no move counters.
    fen += " 0 1";
    return fen;
}
