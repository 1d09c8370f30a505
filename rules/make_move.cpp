#include <bit>
#include <cstdio>
#include <cstdlib>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rules/attack_update.h"
#include "rules/board.h"
#include "rules/move.h"

namespace {

// Castling-status rule for a rook of side leaving, or taken on, square q. Only
// the corners count: another rook leaving the a- or h-file (a promoted one, or
// one that came back to the file) leaves the castling rook where it stands.
inline void ApplyRookRule(Board& board, Side side, int q)
{
    CastleStatus& status = board.castleStatus[side];
    if (status == CastledKingside || status == CastledQueenside || RankOf(q, side) != 1)
        return;
    int file = FileOf(q);
    if (file == 1) {
        if (status == CanCastleBoth)
            status = KingsideOnly;
        else if (status == QueensideOnly)
            status = CannotCastle;
    } else if (file == 8) {
        if (status == CanCastleBoth)
            status = QueensideOnly;
        else if (status == KingsideOnly)
            status = CannotCastle;
    }
}

// Bit 2 * slot + side is set for every slot of either side that holds value
// (the two sides' slots are interleaved).
inline std::uint32_t SlotsHolding(const Board& board, int value)
{
#if defined(__SSE2__)
    const auto* list = reinterpret_cast<const __m128i*>(board.pieceList);
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
    auto low = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(list), wanted)));
    auto high = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(list + 1), wanted)));
    return low | high << 16;
#else
    std::uint32_t bits = 0;
    for (int slot = 0; slot < PieceSlots; ++slot)
        for (int side = 0; side < 2; ++side)
            if (board.pieceList[slot][side] == value)
                bits |= 1u << (2 * slot + side);
    return bits;
#endif
}

inline constexpr std::uint32_t SideSlotBits[2] = {0x5555'5555u, 0xAAAA'AAAAu};

// The slot of the lowest bit of a SlotsHolding mask; 16 when there is none.
inline int FirstSlot(std::uint32_t bits) { return std::countr_zero(bits) >> 1; }

inline void ReplaceSlot(Board& board, Side side, int from, int to)
{
    int slot = FirstSlot(SlotsHolding(board, from) & SideSlotBits[side]);
    if (slot < PieceSlots)
        board.pieceList[slot][side] = static_cast<Square>(to);
}

inline void FillFirstHole(Board& board, Side side, int sq)
{
    ReplaceSlot(board, side, InvalidSquare, sq);
}

inline void Place(Board& board, int sq, int piece)
{
    board.squares[sq] = static_cast<Piece>(piece);
    if (piece != Empty)
        board.occupied |= std::uint64_t{1} << sq;
    else
        board.occupied &= ~(std::uint64_t{1} << sq);
}

#ifdef PALLOMAR_SELF_CHECK
void VerifyBoard(const Board& board, const char* after, const ReversibleMove& rm)
{
    const char* problem = nullptr;
    if (!board.SelfCheck(&problem)) {
        std::fprintf(stderr, "board self-check failed after %s of %d-%d (kind %d): %s\n", after,
            rm.start, rm.dest, rm.kind, problem);
        std::abort();
    }
}
#endif

inline std::uint32_t HashAfter(const Board& board, const ExtendedMove& move, std::uint32_t h)
{
    const auto& H = HashCodes;
    Side side = board.sideToMove;
    if (move.start != InvalidSquare) {
        int start = move.start, dest = move.dest;
        switch (move.kind) {
        case Normal:
            h ^= H[start][move.movedPiece];
            if (IsPiece(move.capturedPiece))
                h ^= H[dest][move.capturedPiece];
            h ^= H[dest][move.movedPiece];
            break;
        case KingsideCastle: {
            int k = board.kingSquare[side];
            int rook = MakePiece(Rook, side), king = MakePiece(King, side);
            h ^= H[k + 3][rook] ^ H[k][king] ^ H[k + 1][rook] ^ H[k + 2][king];
            break;
        }
        case QueensideCastle: {
            int k = board.kingSquare[side];
            int rook = MakePiece(Rook, side), king = MakePiece(King, side);
            h ^= H[k - 4][rook] ^ H[k][king] ^ H[k - 1][rook] ^ H[k - 2][king];
            break;
        }
        case EnPassant: {
            int e = board.epSquare[Opponent(side)];
            h ^= H[e][move.capturedPiece] ^ H[dest][move.movedPiece] ^ H[start][move.movedPiece];
            break;
        }
        case Promotion:
            h ^= H[start][MakePiece(Pawn, side)];
            if (IsPiece(move.capturedPiece))
                h ^= H[dest][move.capturedPiece];
            h ^= H[dest][MakePiece(move.promotion, side)];
            break;
        }
    }
    // The low bit is set when Black moves next.
    return side == White ? (h | 1u) : (h & ~1u);
}

}  // namespace

std::uint32_t UpdateHash(const Board& board, const ExtendedMove& move, std::uint32_t hash)
{
    return HashAfter(board, move, hash);
}

void MakeMove(Board& board, const ReversibleMove& rm)
{
    Side side = board.sideToMove;
    Side opp = Opponent(side);

    // The hash, from the board before anything moves (in one place for
    // every kind of move, so that it is inlined); the null move only
    // passes the turn.
    board.hash = HashAfter(board, rm, board.hash);
    if (rm.start == InvalidSquare) {
        board.sideToMove = opp;
        return;
    }

    if (rm.kind == KingsideCastle || rm.kind == QueensideCastle) {
        // King two squares toward the rook, the rook over it.
        int k = board.kingSquare[side];
        bool kingside = rm.kind == KingsideCastle;
        int rookFrom = kingside ? k + 3 : k - 4;
        int rookTo = kingside ? k + 1 : k - 1;
        int kingTo = kingside ? k + 2 : k - 2;
        RemovePieceAttacks(board, k);
        RemovePieceAttacks(board, rookFrom);
        ReplaceSlot(board, side, k, kingTo);
        ReplaceSlot(board, side, rookFrom, rookTo);
        board.kingSquare[side] = static_cast<Square>(kingTo);
        board.castleStatus[side] = kingside ? CastledKingside : CastledQueenside;
        Place(board, k, Empty);
        Place(board, rookFrom, Empty);
        Place(board, rookTo, MakePiece(Rook, side));
        Place(board, kingTo, MakePiece(King, side));
        --board.rooksOnFile[FileOf(rookFrom) - 1][side];
        ++board.rooksOnFile[FileOf(rookTo) - 1][side];
        AddPieceAttacks(board, rookTo);
        AddPieceAttacks(board, kingTo);
        WalkRaysThrough<true>(board, k, rookTo);
    } else {
        // Normal, en passant and promotion.
        int start = rm.start, dest = rm.dest;
        bool enPassant = rm.kind == EnPassant;
        bool promotion = rm.kind == Promotion;
        bool capture = IsPiece(rm.capturedPiece);
        int captureSquare = enPassant ? board.epSquare[opp] : dest;

        // The mover's attacks leave the table while it still stands on start.
        RemovePieceAttacks(board, start);

        // The mover takes the first hole before its own slot, if any.
        {
            std::uint32_t own = SideSlotBits[side];
            std::uint32_t mover = SlotsHolding(board, start) & own;
            int slot = FirstSlot(mover);
            if (slot < PieceSlots) {
                int hole = FirstSlot(SlotsHolding(board, InvalidSquare) & own & (mover - 1));
                if (hole < PieceSlots) {
                    board.pieceList[hole][side] = static_cast<Square>(dest);
                    board.pieceList[slot][side] = InvalidSquare;
                } else {
                    board.pieceList[slot][side] = static_cast<Square>(dest);
                }
            }
        }

        // The captured piece's attacks leave the table too.
        if (capture)
            RemovePieceAttacks(board, captureSquare);

        // The arriving piece (the promoted one, for a promotion) on dest,
        // start empty; the mover's own en-passant square lapses.
        int moved = rm.movedPiece;
        int arriving = promotion ? MakePiece(rm.promotion, side) : moved;
        Place(board, dest, arriving);
        Place(board, start, Empty);
        board.epSquare[side] = InvalidSquare;

        // Bookkeeping by the moving type.
        switch (TypeOf(moved)) {
        case King:
            board.kingSquare[side] = static_cast<Square>(dest);
            if (board.castleStatus[side] != CastledKingside &&
                board.castleStatus[side] != CastledQueenside)
                board.castleStatus[side] = CannotCastle;
            break;
        case Rook:
            --board.rooksOnFile[FileOf(start) - 1][side];
            ++board.rooksOnFile[FileOf(dest) - 1][side];
            ApplyRookRule(board, side, start);
            break;
        case Pawn: {
            int ranks = RankOf(start, side) - RankOf(dest, side);
            if (ranks == 2 || ranks == -2)
                board.epSquare[side] = static_cast<Square>(dest);
            if (promotion) {
                board.material[side].Remove(Pawn);
                board.material[side].Add(rm.promotion);
                if (rm.promotion == Rook)
                    ++board.rooksOnFile[FileOf(dest) - 1][side];
                --board.pawnsOnFile[FileOf(start) - 1][side];
            }
            break;
        }
        default:
            break;
        }

        // The captured piece leaves the opponent's records.
        if (capture) {
            PieceType taken = TypeOf(rm.capturedPiece);
            board.material[opp].Remove(taken);
            ReplaceSlot(board, opp, captureSquare, InvalidSquare);
            if (taken == Pawn) {
                --board.pawnsOnFile[FileOf(captureSquare) - 1][opp];
            } else if (taken == Rook) {
                --board.rooksOnFile[FileOf(dest) - 1][opp];
                ApplyRookRule(board, opp, dest);
            }
            if (TypeOf(arriving) == Pawn && !promotion) {
                --board.pawnsOnFile[FileOf(start) - 1][side];
                ++board.pawnsOnFile[FileOf(dest) - 1][side];
            }
        }

        // The attacks of the piece now on dest.
        AddPieceAttacks(board, dest);

        // Slider rays through the squares whose occupancy changed.
        if (enPassant) {
            WalkRaysThrough<true>(board, start, dest);
            WalkRaysThrough<false>(board, dest, start);
            Place(board, captureSquare, Empty);
            WalkRaysThrough<true>(board, captureSquare, InvalidSquare);
        } else {
            WalkRaysThrough<true>(board, start, dest);
            if (!capture)
                WalkRaysThrough<false>(board, dest, start);
        }
    }

    // The opponent's en-passant square lapses; the turn passes.
    board.epSquare[opp] = InvalidSquare;
    board.sideToMove = opp;
#ifdef PALLOMAR_SELF_CHECK
    VerifyBoard(board, "make", rm);
#endif
}

void UnmakeMove(Board& board, const ReversibleMove& rm)
{
    // The turn goes back to the mover; the null move needs only its hash.
    Side side = Opponent(board.sideToMove);
    Side opp = Opponent(side);
    board.sideToMove = side;
    if (rm.start == InvalidSquare) {
        board.hash = rm.savedHash;
        return;
    }

    if (rm.kind == KingsideCastle || rm.kind == QueensideCastle) {
        // Castling: king and rook go home.
        int k = board.kingSquare[side];
        bool kingside = rm.kind == KingsideCastle;
        int kingNow = k;
        int kingHome = kingside ? k - 2 : k + 2;
        int rookNow = kingside ? k - 1 : k + 1;
        int rookHome = kingside ? k + 1 : k - 2;
        Place(board, kingNow, Empty);
        Place(board, rookNow, Empty);
        Place(board, rookHome, MakePiece(Rook, side));
        Place(board, kingHome, MakePiece(King, side));
        board.kingSquare[side] = static_cast<Square>(kingHome);
        ++board.rooksOnFile[FileOf(rookHome) - 1][side];
        --board.rooksOnFile[FileOf(rookNow) - 1][side];
        // Rook and king go back into the first two holes, rook first.
        int placed = 0;
        for (int slot = 0; slot < PieceSlots; ++slot) {
            Square& sq = board.pieceList[slot][side];
            if (sq == rookNow || sq == kingNow)
                sq = InvalidSquare;
            if (sq == InvalidSquare && placed < 2)
                sq = static_cast<Square>(placed++ == 0 ? rookHome : kingHome);
        }
    } else {
        // Normal, en passant and promotion.
        int start = rm.start, dest = rm.dest;
        bool enPassant = rm.kind == EnPassant;
        bool promotion = rm.kind == Promotion;
        bool capture = IsPiece(rm.capturedPiece);
        int moved = rm.movedPiece;

        // Where the captured piece stood: behind dest for en passant.
        int captureSquare = dest;
        if (enPassant)
            captureSquare = side == White ? dest + 8 : dest - 8;

        // The mover back on start (a pawn again after a promotion; after en passant
        // the taken pawn comes back below), and its file counts and king square as
        // they were.
        if (promotion) {
            Place(board, start, MakePiece(Pawn, side));
            ++board.pawnsOnFile[FileOf(start) - 1][side];
            if (rm.promotion == Rook)
                --board.rooksOnFile[FileOf(dest) - 1][side];
        } else {
            if (!enPassant)
                Place(board, start, moved);
            switch (TypeOf(moved)) {
            case Pawn:
                ++board.pawnsOnFile[FileOf(start) - 1][side];
                --board.pawnsOnFile[FileOf(dest) - 1][side];
                break;
            case Rook:
                ++board.rooksOnFile[FileOf(start) - 1][side];
                --board.rooksOnFile[FileOf(dest) - 1][side];
                break;
            case King:
                board.kingSquare[side] = static_cast<Square>(start);
                break;
            default:
                break;
            }
        }

        // The mover goes back into the first hole, which may be before the
        // slot it leaves.
        {
            std::uint32_t own = SideSlotBits[side];
            int slot = FirstSlot(SlotsHolding(board, dest) & own);
            int hole = FirstSlot(SlotsHolding(board, InvalidSquare) & own);
            if (hole < slot) {
                board.pieceList[hole][side] = static_cast<Square>(start);
                if (slot < PieceSlots)
                    board.pieceList[slot][side] = InvalidSquare;
            } else if (slot < PieceSlots) {
                board.pieceList[slot][side] = static_cast<Square>(start);
            }
        }

        if (enPassant) {
            // En passant: dest empties, the taken pawn comes back behind it, and
            // the mover returns to start.
            Place(board, dest, Empty);
            Place(board, captureSquare, MakePiece(Pawn, opp));
            ++board.pawnsOnFile[FileOf(dest) - 1][opp];
            board.material[opp].Add(Pawn);
            FillFirstHole(board, opp, captureSquare);
            Place(board, start, moved);
        } else {
            // Otherwise dest gets back what was taken, or nothing, and the
            // material of a promotion or capture is restored.
            Place(board, dest, capture ? rm.capturedPiece : Empty);
            if (promotion) {
                board.material[side].Add(Pawn);
                board.material[side].Remove(rm.promotion);
            }
            if (capture) {
                PieceType taken = TypeOf(rm.capturedPiece);
                board.material[opp].Add(taken);
                FillFirstHole(board, opp, dest);
                if (taken == Rook)
                    ++board.rooksOnFile[FileOf(dest) - 1][opp];
                else if (taken == Pawn)
                    ++board.pawnsOnFile[FileOf(dest) - 1][opp];
            }
        }
    }

    // Every kind: the saved en-passant squares, castle statuses and hash.
    board.epSquare[Black] = rm.savedEpSquare[Black];
    board.epSquare[White] = rm.savedEpSquare[White];
    board.castleStatus[Black] = static_cast<CastleStatus>(rm.savedCastleStatus[Black]);
    board.castleStatus[White] = static_cast<CastleStatus>(rm.savedCastleStatus[White]);
    board.hash = rm.savedHash;
    // The attack table as it was: what removing and adding the moved pieces'
    // attacks and walking the rays back would give, in one copy.
    CopyAttackTable(board.attacks, rm.savedAttacks);
#ifdef PALLOMAR_SELF_CHECK
    VerifyBoard(board, "unmake", rm);
#endif
}
