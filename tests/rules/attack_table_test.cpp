/*
 * Checks the attack words kept per square and side, and the queries that rest on them: attacker
 * lists, line steps, pins, check and static exchange. Boards are mostly set up from FEN text, and
 * the results are compared with squares and counts worked out by hand. Square lists become texts
 * in the order they were produced, so order is tested as well as content. Some tests build a word
 * with Word instead, and one writes such words straight into a board's table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "rules/attack_table.h"
#include "rules/board.h"
#include "rules_test_util.h"

namespace {

std::vector<std::string> SquareTexts(const Square* squares, int n)
{
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i)
        texts.push_back({FileLetter(squares[i]), RankDigit(squares[i])});
    return texts;
}

std::vector<std::string> Attackers(const Board& board, const char* square, Side side)
{
    Square out[19];
    // The call fills out before the body of SquareTexts runs, because arguments are evaluated
    // first; the returned count says how much of out is valid.
    return SquareTexts(out, AttackersOf(board, Sq(square), side, out));
}

// Adds one type unit and one total unit per attacker, so repeats add up: {Knight, Knight} gives a
// knight count of 2 and a total of 2.
AttackWord Word(std::initializer_list<PieceType> attackers)
{
    AttackWord w = 0;
    for (PieceType t : attackers)
        w += AttackUnit[t] + AttackTotalUnit;
    return w;
}

}  // namespace

TEST(AttackTable, CountsAttackersByTypeInTheInitialPosition)
{
    Board board;
    AttackWord f3 = board.attacks[Sq("f3")][White];
    EXPECT_EQ(AttackCount(board, Sq("f3"), White), 3);
    // The pawns are those on e2 and g2; with the knight on g1 they make the total of 3.
    EXPECT_EQ(AttackerCount(f3, Pawn), 2);
    EXPECT_EQ(AttackerCount(f3, Knight), 1);
    // King e1, queen d1, bishop f1 and knight g1.
    EXPECT_EQ(AttackCount(board, Sq("e2"), White), 4);
    EXPECT_EQ(AttackerCount(board.attacks[Sq("e2")][White], King), 1);
    // The pawn on e2 could advance to e4, but the table counts attacks, not pushes.
    EXPECT_EQ(AttackCount(board, Sq("e4"), White), 0);
    EXPECT_EQ(AttackCount(board, InvalidSquare, White), 0);
    EXPECT_EQ(NotInCheck(board), 1);
}

TEST(AttackTable, ASliderAttacksTheFirstPieceOnItsRayAndStops)
{
    Board board = FromFen("4k3/8/8/8/8/8/P7/R3K3 w - - 0 1");
    EXPECT_EQ(AttackerCount(board.attacks[Sq("a2")][White], Rook), 1);
    EXPECT_EQ(AttackerCount(board.attacks[Sq("a3")][White], Rook), 0);
    Square out[27];
    // The ray along the first rank includes e1, although White's own king stands there: a defended
    // piece counts as attacked.
    EXPECT_EQ(SquareTexts(out, AttackedSquares(board, Sq("a1"), out)),
        (std::vector<std::string>{"a2", "b1", "c1", "d1", "e1"}));
}

TEST(AttackTable, WordQueriesPickTheCheapestAttacker)
{
    AttackWord w = Word({Queen, Rook, Knight, King});
    EXPECT_EQ(AttackCount(w), 4);
    EXPECT_EQ(LeastValuableAttacker(w), Knight);
    // The word is changed in place, so these lines depend on their order. The king comes out last,
    // after the queen.
    EXPECT_EQ(RemoveLeastValuableAttacker(w), Knight);
    EXPECT_EQ(RemoveLeastValuableAttacker(w), Rook);
    EXPECT_EQ(RemoveLeastValuableAttacker(w), Queen);
    EXPECT_EQ(RemoveLeastValuableAttacker(w), King);
    EXPECT_EQ(w, 0u);
    // Taking from an empty word must leave it at zero and not borrow from its counters.
    EXPECT_EQ(RemoveLeastValuableAttacker(w), Empty);
    EXPECT_EQ(w, 0u);
}

TEST(LineGeometry, LineStepKeepsSquaresAcrossTheEdgeApart)
{
    struct Case {
        const char* a;
        const char* b;
        int step;
    };
    // The step leads from a to b: a8 is 0 and h1 is 63, seven steps of 9. The difference alone is
    // not enough: h7 is 15 and a5 is 24, 9 apart, yet they share no line because the step would
    // wrap round the board's edge. The same goes for a2 and h4, 48 and 39.
    const Case cases[] = {
        {"a8", "h1", 9},
        {"h1", "a8", -9},
        {"a2", "h4", 0},
        {"e1", "e8", -8},
        {"e8", "e1", 8},
        {"a1", "b3", 0},
        {"a1", "h1", 1},
        {"h8", "a1", 7},
        {"e4", "e4", 0},
        {"h7", "a5", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineStep(Sq(c.a), Sq(c.b)), c.step) << c.a << " " << c.b;

    Square out[8];
    EXPECT_EQ(SquareTexts(out, SquaresBetween(Sq("a1"), Sq("e5"), out)),
        (std::vector<std::string>{"b2", "c3", "d4"}));
    // Neighbouring squares have nothing between them.
    EXPECT_EQ(SquaresBetween(Sq("e1"), Sq("e2"), out), 0);
}

TEST(AttackersOf, ListsPawnsByPushingOnEmptySquaresAndInOrder)
{
    Board board;
    EXPECT_EQ(Attackers(board, "e4", White), (std::vector<std::string>{"e2"}));
    // The pawns on d2 and f2 attack e3 but cannot move there while it is empty, so they are left
    // out. This differs from the table, which counts them.
    EXPECT_EQ(Attackers(board, "e3", White), (std::vector<std::string>{"e2"}));
    EXPECT_EQ(Attackers(board, "f3", White), (std::vector<std::string>{"f2", "g1"}));

    // Occupied square: capturing pawns, knights, king, then sliders ray by ray.
    Board busy = FromFen("4k3/8/8/3p4/2P1P3/1N3N2/3QK3/B6R w - - 0 1");
    EXPECT_EQ(Attackers(busy, "d5", White), (std::vector<std::string>{"e4", "c4", "d2"}));
    // No pawn can push to d4, so the knights lead; the queen comes up the d-file and the bishop
    // along the diagonal from a1.
    EXPECT_EQ(Attackers(busy, "d4", White), (std::vector<std::string>{"b3", "f3", "d2", "a1"}));
    EXPECT_EQ(Attackers(busy, "e3", White), (std::vector<std::string>{"e2", "d2"}));
}

TEST(Pins, PinDirectionFindsALoneBlockerBeforeAnEnemySlider)
{
    int pinner = -1, piece = -1, step = 0;
    Board pinned = FromFen("4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1");
    ASSERT_TRUE(PinDirection(pinned, Sq("e2"), pinner, piece, step));
    EXPECT_EQ(pinner, Sq("e8"));
    EXPECT_EQ(piece, MakePiece(Rook, Black));
    // The step runs from the king to the pinner: e1 is 60 and e8 is 4, hence -8.
    EXPECT_EQ(step, -8);

    // A black pawn on e4 stands between the knight and the rook, so the knight is not the only
    // blocker.
    Board blocked = FromFen("4r2k/8/8/8/4p3/8/4N3/4K3 w - - 0 1");
    EXPECT_FALSE(PinDirection(blocked, Sq("e2"), pinner, piece, step));
    // Two white pieces stand on the line; if either one leaves, the other still covers the king.
    Board shielded = FromFen("4r2k/8/8/8/8/4B3/4N3/4K3 w - - 0 1");
    EXPECT_FALSE(PinDirection(shielded, Sq("e3"), pinner, piece, step));
    // The bishop on e8 is on the right line, but it does not move along files.
    Board wrongSlider = FromFen("4b2k/8/8/8/8/8/4N3/4K3 w - - 0 1");
    EXPECT_FALSE(PinDirection(wrongSlider, Sq("e2"), pinner, piece, step));
}

TEST(Pins, ExposesKingAllowsMovesAlongThePinLineOnly)
{
    Board knight = FromFen("4k3/8/8/b7/8/8/3N4/4K3 w - - 0 1");
    // These are all six squares the knight can reach, and none is on the diagonal from a5 to e1.
    for (const char* to : {"b1", "b3", "c4", "e4", "f3", "f1"})
        EXPECT_TRUE(ExposesKing(knight, Sq("d2"), Sq(to))) << to;

    Board rook = FromFen("4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1");
    EXPECT_FALSE(ExposesKing(rook, Sq("e2"), Sq("e5")));
    // Capturing the pinner counts as staying on the line.
    EXPECT_FALSE(ExposesKing(rook, Sq("e2"), Sq("e8")));
    EXPECT_TRUE(ExposesKing(rook, Sq("e2"), Sq("d2")));
    EXPECT_FALSE(ExposesKing(rook, InvalidSquare, Sq("d2")));
}

TEST(Checks, NotInCheckReadsTheTable)
{
    EXPECT_EQ(NotInCheck(FromFen("4k3/8/8/8/8/8/8/r3K3 w - - 0 1")), 0);
    // The knight on d1 ends the rook's ray, so no attack reaches e1.
    EXPECT_EQ(NotInCheck(FromFen("4k3/8/8/8/8/8/8/r2NK3 w - - 0 1")), 1);
}

TEST(StaticExchange, PlaysCapturesCheapestFirstAndStopsWhereItLoses)
{
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        int promotion;
        int value;
    };
    // The values follow from the pieces: a pawn is 64, a knight 192, a rook 320. In the first case
    // 192 - 64 = 128; in the third 64 - 320 = -256. The promotion wins the rook and adds 512, a
    // queen for a pawn. In the last case a rook capture would win 64 and lose 320, so White stops
    // at 128.
    const Case cases[] = {
        {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", NoPiece, 128},
        {"4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1", "d1", "d5", NoPiece, 64},
        {"4k3/8/2p5/3p4/8/8/8/3RK3 w - - 0 1", "d1", "d5", NoPiece, -256},
        {"3r2k1/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7", "d8", Queen, 320 + 512},
        // Defended twice, attacked twice: pawn for knight, then the rook stays back.
        {"4k3/8/2p1p3/3n4/4P3/8/8/3RK3 w - - 0 1", "e4", "d5", NoPiece, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Board board = FromFen(c.fen);
        EXPECT_EQ(
            StaticExchange(board, ExtendedMove(board, Sq(c.from), Sq(c.to), c.promotion)), c.value);
    }
}

TEST(StaticExchange, CountsSequencesLongerThanTenCaptures)
{
    // Knight takes queen; eleven captures follow one another on e5 and the last,
    // the king taking a rook, decides the value (a list cut at ten gives 384).
    Board board = FromFen("4k3/8/8/4q3/2N5/8/8/4K3 w - - 0 1");
    // The words are set by hand without matching pieces on the board. Six white and five black
    // attackers make eleven captures, the move from c4 being the first, so its knight is one of
    // the three listed. The 384 of a shortened list is the queen, 576, less one knight, 192.
    board.attacks[Sq("e5")][White] = Word({Knight, Knight, Knight, Bishop, Rook, King});
    board.attacks[Sq("e5")][Black] = Word({Pawn, Knight, Knight, Knight, Rook});
    EXPECT_EQ(StaticExchange(board, ExtendedMove(board, Sq("c4"), Sq("e5"))), 428);
}

TEST(AttackTable, EveryWayOfCopyingTheTableCopiesEveryWord)
{
    // The copies use unaligned moves: the table sits 4 bytes into its records.
    struct Unaligned {
        std::uint32_t pad;
        AttackTable table;
    };
    Unaligned from{}, to{};
    for (int sq = 0; sq < 64; ++sq)
        for (Side side : {Black, White})
            from.table[sq][side] = static_cast<AttackWord>(0x10000 + sq * 2 + side);

    std::vector<std::pair<const char*, void (*)(AttackTable&, const AttackTable&)>> copies = {
        {"narrow", CopyAttackTableNarrow}, {"dispatched", CopyAttackTable}};
#if defined(PALLOMAR_WIDE_TABLE_COPY)
    // The wide copy is tried by name only if the build contains it and the flag allows it at run
    // time.
    if (WideTableCopy)
        copies.push_back({"wide", CopyAttackTableWide});
#endif
    for (const auto& [name, copy] : copies) {
        SCOPED_TRACE(name);
        // Fills the target with a pattern that no source word has, so a word the copy skips cannot
        // pass.
        std::memset(&to.table, 0xFF, sizeof to.table);
        copy(to.table, from.table);
        EXPECT_TRUE(to.table == from.table);
    }
}
