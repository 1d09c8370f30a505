/*
 * Fills the board record, keeps its derived data in step with the 64 squares and checks that they
 * agree. The squares, side to move, castling status and en-passant squares are the source; Rebuild
 * derives everything else from them, and ComputeHash reads the piece lists, so the lists must be
 * filled first. SelfCheck repeats the counting into locals and compares, leaving the record
 * unchanged.
 */
#include "rules/board.h"

#include <cstring>
#include <initializer_list>

namespace {

// SplitMix64 over a fixed seed, top 32 bits kept. The opening books store hashes
// made from these codes, so the seed and the mixer must never change.
constexpr std::uint64_t HashSeed = 0x5041'4C4C'4F4D'4152ull;

// The state runs on through both loops, so a code depends on its place in the sequence: code[1][2]
// comes from the state after 1 * 16 + 2 + 1 = 19 additions. Swapping the loops or skipping unused
// piece codes would change the table.
constexpr HashCodeTable MakeHashCodes()
{
    HashCodeTable t{};
    std::uint64_t state = HashSeed;
    for (int sq = 0; sq < 64; ++sq) {
        for (int piece = 0; piece < 16; ++piece) {
            state += 0x9E37'79B9'7F4A'7C15ull;
            std::uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EBull;
            z ^= z >> 31;
            t.code[sq][piece] = static_cast<std::uint32_t>(z >> 32);
        }
    }
    return t;
}

}  // namespace

// Computed at compile time, so boards constructed during static initialisation can already hash.
// The extern declaration in the header gives this constant external linkage.
constexpr HashCodeTable HashCodes = MakeHashCodes();

Board::Board()
{
    Clear();
    SetInitialPosition();
}

// Castling goes to CanCastleBoth, the enum's zero, even though no king is present. A caller that
// places pieces by hand must set castleStatus itself and then call Rebuild.
void Board::Clear()
{
    std::memset(squares, 0, sizeof squares);
    sideToMove = White;
    // memset writes single bytes, so this relies on each byte of a Square hole being the low byte
    // of InvalidSquare.
    std::memset(pieceList, InvalidSquare, sizeof pieceList);
    kingSquare[Black] = kingSquare[White] = InvalidSquare;
    material[Black] = material[White] = Material{};
    std::memset(pawnsOnFile, 0, sizeof pawnsOnFile);
    std::memset(rooksOnFile, 0, sizeof rooksOnFile);
    epSquare[Black] = epSquare[White] = InvalidSquare;
    castleStatus[Black] = castleStatus[White] = CanCastleBoth;
    hash = 0;
    std::memset(&attacks, 0, sizeof attacks);
    occupied = 0;
}

// SquareOf takes the rank as seen by the side, so rank 1 is the back rank for both colours. The
// side to move is set before Rebuild because the hash depends on it.
void Board::SetInitialPosition()
{
    sideToMove = White;
    for (int sq = 0; sq < 64; ++sq)
        squares[sq] = Empty;
    for (int file = 1; file <= 8; ++file) {
        squares[SquareOf(file, 1, White)] = MakePiece(BackRank[file - 1], White);
        squares[SquareOf(file, 1, Black)] = MakePiece(BackRank[file - 1], Black);
        squares[SquareOf(file, 2, White)] = MakePiece(Pawn, White);
        squares[SquareOf(file, 2, Black)] = MakePiece(Pawn, Black);
    }
    epSquare[Black] = epSquare[White] = InvalidSquare;
    castleStatus[Black] = castleStatus[White] = CanCastleBoth;
    Rebuild();
}

void Board::Rebuild()
{
    // 1. Empty lists and counters.
    std::memset(pieceList, InvalidSquare, sizeof pieceList);
    kingSquare[Black] = kingSquare[White] = InvalidSquare;
    material[Black] = material[White] = Material{};
    std::memset(pawnsOnFile, 0, sizeof pawnsOnFile);
    std::memset(rooksOnFile, 0, sizeof rooksOnFile);

    // 2. Slots fill in square order a8..h1; a side beyond 16 pieces is not
    //    representable (the position readers refuse it).
    int next[2] = {0, 0};
    occupied = 0;
    // In the initial position Black's slot 0 gets square 0 (a8) and White's slot 0 gets square 48
    // (a2).
    for (int sq = 0; sq < 64; ++sq) {
        int piece = squares[sq];
        if (!IsPiece(piece))
            continue;
        occupied |= std::uint64_t{1} << sq;
        Side side = SideOf(piece);
        PieceType type = TypeOf(piece);
        // The bound keeps the write inside pieceList. A seventeenth piece would still enter
        // occupied and the counters, and SelfCheck would then report a list that is too short.
        if (next[side] < PieceSlots)
            pieceList[next[side]++][side] = static_cast<Square>(sq);
        material[side].Add(type);
        if (type == King)
            kingSquare[side] = static_cast<Square>(sq);
        else if (type == Pawn)
            ++pawnsOnFile[FileOf(sq) - 1][side];
        else if (type == Rook)
            ++rooksOnFile[FileOf(sq) - 1][side];
    }

    // 3. Hash, then the attack table, White's pieces first.
    hash = ComputeHash();
    attacks = CountAttacks(*this);
}

// XOR makes the result independent of slot order. Castling and en-passant state are not hashed, so
// BoardHistory compares the castling status separately.
std::uint32_t Board::ComputeHash() const
{
    std::uint32_t h = 0;
    for (int slot = 0; slot < PieceSlots; ++slot) {
        int w = pieceList[slot][White];
        if (w != InvalidSquare)
            h ^= HashCodes[w][squares[w]];
        int b = pieceList[slot][Black];
        if (b != InvalidSquare)
            h ^= HashCodes[b][squares[b]];
    }
    // Bit 0 is overwritten, not XORed: it says who is to move, and the lowest bit of the piece
    // codes is lost.
    if (sideToMove == Black)
        h |= 1u;
    else
        h &= ~1u;
    return h;
}

// A wrapping unsigned sum, independent of slot order and of the side to move. A piece with code p
// on square 10 adds 10p for White and 320p for Black; a piece on square 0 adds nothing.
std::uint32_t Board::BookSignature() const
{
    std::uint32_t s = 0;
    for (int slot = 0; slot < PieceSlots; ++slot) {
        unsigned w = pieceList[slot][White];
        if (w != InvalidSquare)
            s += squares[w] * w;
        unsigned b = pieceList[slot][Black];
        if (b != InvalidSquare)
            s += squares[b] * b * 32u;
    }
    return s;
}

bool Board::SelfCheck(const char** problem) const
{
    auto fail = [problem](const char* what) {
        if (problem)
            *problem = what;
        return false;
    };

    Material countedMaterial[2];
    std::uint8_t pawns[8][2] = {};
    std::uint8_t rooks[8][2] = {};
    Square kings[2] = {InvalidSquare, InvalidSquare};
    int pieces[2] = {0, 0};
    for (int sq = 0; sq < 64; ++sq) {
        int piece = squares[sq];
        if (piece == Empty)
            continue;
        // Checked before the code is used to index the counters below.
        if (!IsPiece(piece) || (piece & ~15) != 0)
            return fail("a square holds an invalid piece code");
        Side side = SideOf(piece);
        PieceType type = TypeOf(piece);
        ++pieces[side];
        countedMaterial[side].Add(type);
        if (type == King)
            kings[side] = static_cast<Square>(sq);
        else if (type == Pawn)
            ++pawns[FileOf(sq) - 1][side];
        else if (type == Rook)
            ++rooks[FileOf(sq) - 1][side];
    }

    for (Side side : {Black, White}) {
        int listed = 0;
        bool seen[64] = {};
        for (int slot = 0; slot < PieceSlots; ++slot) {
            int sq = pieceList[slot][side];
            if (sq == InvalidSquare)
                continue;
            // The range test comes first, so that seen and squares are not indexed past their end.
            // Together with seen, which refuses duplicates, an equal count below proves that the
            // list holds exactly this side's pieces.
            if (sq >= 64 || seen[sq] || !IsPiece(squares[sq]) || SideOf(squares[sq]) != side)
                return fail("the piece list does not match the squares");
            seen[sq] = true;
            ++listed;
        }
        if (listed != pieces[side])
            return fail("the piece list does not hold every piece");
        if (kingSquare[side] != kings[side])
            return fail("the king square is wrong");
        if (!(material[side] == countedMaterial[side]))
            return fail("the material is wrong");
    }
    if (std::memcmp(pawns, pawnsOnFile, sizeof pawns) != 0)
        return fail("the pawn file counts are wrong");
    if (std::memcmp(rooks, rooksOnFile, sizeof rooks) != 0)
        return fail("the rook file counts are wrong");
    std::uint64_t bits = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (squares[sq] != Empty)
            bits |= std::uint64_t{1} << sq;
    if (bits != occupied)
        return fail("the occupied-square bits are wrong");
    // Follows the list check because ComputeHash reads the squares through pieceList.
    if (hash != ComputeHash())
        return fail("the hash differs from a recount");
    if (!(attacks == CountAttacks(*this)))
        return fail("the attack table differs from a recount");
    return true;
}
