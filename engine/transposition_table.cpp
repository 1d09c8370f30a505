#include "engine/transposition_table.h"

#include <algorithm>
#include <bit>

namespace {

// The second half of the key: codes of their own for every piece on every square,
// for each castle status and for each en-passant square, from a fixed seed so that
// a search repeats exactly.
struct KeyCodes {
    std::uint32_t piece[64][16];
    std::uint32_t castle[2][6];
    std::uint32_t enPassant[2][65];  // entry 64: none
};

constexpr KeyCodes MakeKeyCodes()
{
    KeyCodes codes{};
    std::uint64_t state = 0x7354'524F'4E47'4B45ull;
    auto next = [&state]() {
        state += 0x9E37'79B9'7F4A'7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EBull;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    };
    for (auto& square : codes.piece)
        for (std::uint32_t& code : square)
            code = next();
    for (auto& side : codes.castle)
        for (std::uint32_t& code : side)
            code = next();
    for (auto& side : codes.enPassant)
        for (std::uint32_t& code : side)
            code = next();
    return codes;
}

constexpr KeyCodes Codes = MakeKeyCodes();

std::uint32_t CastleCode(Side side, int status)
{
    return Codes.castle[side][status >= 0 && status < 6 ? status : CannotCastle];
}

std::uint32_t EnPassantCode(Side side, int square)
{
    return Codes.enPassant[side][OnBoard(square) ? square : 64];
}

}  // namespace

std::uint64_t SearchKey(const Board& board)
{
    std::uint32_t low = 0;
    for (Side side : {Black, White}) {
        for (int slot = 0; slot < PieceSlots; ++slot) {
            int q = board.pieceList[slot][side];
            if (OnBoard(q))
                low ^= Codes.piece[q][board.squares[q]];
        }
        low ^= CastleCode(side, board.castleStatus[side]);
        low ^= EnPassantCode(side, board.epSquare[side]);
    }
    return static_cast<std::uint64_t>(board.hash) << 32 | low;
}

std::uint64_t NextSearchKey(const Board& after, const ReversibleMove& made, std::uint64_t before)
{
    std::uint32_t low = static_cast<std::uint32_t>(before);
    if (!made.IsNull()) {
        // The piece leaves its square for its destination, a promotion as the new
        // piece; the taken one leaves its own (for en passant beside the destination),
        // and in castling the rook goes over the king.
        Piece moved = made.movedPiece;
        Piece placed = made.promotion != NoPiece ? MakePiece(made.promotion, SideOf(moved)) : moved;
        low ^= Codes.piece[made.start][moved] ^ Codes.piece[made.dest][placed];
        if (IsPiece(made.capturedPiece)) {
            int taken = made.kind == EnPassant ? made.start / 8 * 8 + made.dest % 8 : made.dest;
            low ^= Codes.piece[taken][made.capturedPiece];
        }
        if (made.kind == KingsideCastle || made.kind == QueensideCastle) {
            bool kingside = made.kind == KingsideCastle;
            int rookFrom = kingside ? made.start + 3 : made.start - 4;
            int rookTo = kingside ? made.start + 1 : made.start - 1;
            Piece rook = MakePiece(Rook, SideOf(moved));
            low ^= Codes.piece[rookFrom][rook] ^ Codes.piece[rookTo][rook];
        }
    }
    for (Side side : {Black, White}) {
        low ^= CastleCode(side, made.savedCastleStatus[side]) ^
            CastleCode(side, after.castleStatus[side]);
        low ^= EnPassantCode(side, made.savedEpSquare[side]) ^
            EnPassantCode(side, after.epSquare[side]);
    }
    return static_cast<std::uint64_t>(after.hash) << 32 | low;
}

TranspositionTable::TranspositionTable(std::size_t megabytes) { Resize(megabytes); }

void TranspositionTable::Resize(std::size_t megabytes)
{
    megabytes = std::clamp<std::size_t>(megabytes, 1, MaxMegabytes);
    std::size_t count = std::bit_floor(megabytes * 1024 * 1024 / sizeof(Bucket));
    if (count != bucketCount_) {
        buckets_.reset();
        buckets_ = std::make_unique<Bucket[]>(count);
        bucketCount_ = count;
    }
    megabytes_ = megabytes;
    Clear();
}

void TranspositionTable::Clear()
{
    std::fill(buckets_.get(), buckets_.get() + bucketCount_, Bucket{});
    age_ = 0;
}

const TableEntry* TranspositionTable::Probe(std::uint64_t key) const
{
    const Bucket& bucket = BucketOf(key);
    for (const TableEntry& e : bucket.entries)
        if (e.GetBound() != Bound::None && ((e.key ^ key) & keyMask_) == 0)
            return &e;
    return nullptr;
}

void TranspositionTable::Store(
    std::uint64_t key, const Move& move, int score, int evaluation, int depth, Bound bound)
{
    // 1. The entry of the same position, else the one worth least: an empty one,
    //    then by depth less eight plies for every search it is old.
    Bucket& bucket = BucketOf(key);
    TableEntry* slot = nullptr;
    int worst = 1 << 30;
    for (TableEntry& e : bucket.entries) {
        if (e.GetBound() != Bound::None && e.key == key) {
            slot = &e;
            break;
        }
        int age = (age_ - e.Age()) & 63;
        int worth = e.GetBound() == Bound::None ? -(1 << 20) : e.depth - 8 * age;
        if (worth < worst) {
            worst = worth;
            slot = &e;
        }
    }
    // 2. A shallower result of the same position keeps the deeper one's move when
    //    it found none of its own.
    std::uint16_t packed = PackMove(move);
    if (packed == 0 && slot->key == key)
        packed = slot->move;
    slot->key = key;
    slot->move = packed;
    slot->score = static_cast<std::int16_t>(std::clamp(score, -32767, 32767));
    slot->evaluation = static_cast<std::int16_t>(std::clamp(evaluation, -32767, 32767));
    slot->depth = static_cast<std::uint8_t>(std::clamp(depth, 0, 255));
    slot->boundAndAge = static_cast<std::uint8_t>(static_cast<int>(bound) | age_ << 2);
}

int TranspositionTable::Usage() const
{
    std::size_t sample = std::min<std::size_t>(bucketCount_, 250);
    int used = 0;
    for (std::size_t i = 0; i < sample; ++i)
        for (const TableEntry& e : buckets_[i].entries)
            used += e.GetBound() != Bound::None && e.Age() == age_ ? 1 : 0;
    return static_cast<int>(used * 1000 / (sample * BucketSize));
}
