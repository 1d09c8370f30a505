/*
 * Checks how a finished or running game is judged from its starting board, its moves and the
 * half-move clock at the start. Moves turns readable text into legal moves by playing them on a
 * board of its own, and JudgeGame then gets the same starting position afresh with that list. The
 * cases cover mate, stalemate, repetition, the fifty-move rule and insufficient material, with
 * near misses beside them. The last test checks that result texts and outcomes convert back and
 * forth.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/game_result.h"
#include "rules_test_util.h"

namespace {

const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The moves of an algebraic text played from fen; an unreadable move fails the test.
std::vector<Move> Moves(const char* fen, const std::string& text)
{
    Board board = FromFen(fen);
    std::vector<Move> moves;
    for (const std::string& word : Split(text)) {
        Move move = ParseLegalMove(board, word.c_str());
        EXPECT_FALSE(move.IsNull()) << word << " in " << fen;
        // EXPECT does not stop the function, so the loop ends here; later words would be read
        // against the wrong position.
        if (move.IsNull())
            break;
        moves.push_back(move);
        // The move has to be made because the next word is read in the position it leads to.
        // Nothing is undone, so a temporary is enough.
        MakeMove(board, ReversibleMove(board, move));
    }
    return moves;
}

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text + " ";
    return out;
}

}  // namespace

TEST(JudgeGame, FindsMateStalemateAndTheDrawsByRule)
{
    using O = GameOutcome;
    using E = GameEnd;
    struct Case {
        const char* what;
        const char* fen;
        std::string moves;
        // The clock is passed on its own and describes the position before the first move; the
        // cases rely on it even where the FEN says 0.
        int halfMoveClock;
        GameResult result;
    };
    const std::string knights = "Nf3 Nf6 Ng1 Ng8 ";
    const std::string kings = "Ke2 Ke7 Ke1 Ke8 ";
    // An empty result means that the game goes on. Clock example: from 96, four quiet half-moves
    // reach 100 and draw, but with h3 as the third the count restarts and ends at 1. Mate on the
    // hundredth half-move still wins. Castling example: two king tours show the position without
    // rights only twice, because the start still had them, and the third tour completes the three.
    // For the bishops, c4 and d1 are both light squares, while b4 is dark.
    const Case cases[] = {
        {"no moves", Start, "", 0, {}},
        {"fool's mate", Start, "f3 e5 g4 Qh4", 0, {O::BlackWins, E::Checkmate}},
        {"back-rank mate", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "Ra8", 0,
            {O::WhiteWins, E::Checkmate}},
        {"stalemate", "k7/8/8/1Q6/8/8/8/K7 w - - 0 1", "Qb6", 0, {O::Draw, E::Stalemate}},
        {"stalemate before any move", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "", 0,
            {O::Draw, E::Stalemate}},
        // The start position is the first of the three.
        {"start position twice", Start, knights, 0, {}},
        {"start position three times", Start, Repeat(knights, 2), 0, {O::Draw, E::Repetition}},
        {"a later position three times", Start, "e4 e5 " + Repeat(knights, 2) + "Nf3", 0,
            {O::Draw, E::Repetition}},
        // With the rights lost, the first position is another one.
        {"castling rights differ", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", Repeat(kings, 2), 0, {}},
        {"same without rights, third time", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
            Repeat(kings, 3), 0, {O::Draw, E::Repetition}},
        // After d5 the e5 pawn may take en passant: that position is not the one
        // the knights come back to.
        {"en passant open the first time", Start, "e4 Nf6 e5 d5 " + Repeat("Nf3 Ng8 Ng1 Nf6 ", 2),
            0, {}},
        {"en passant closed, third time", Start, "e4 Nf6 e5 d5 " + Repeat("Nf3 Ng8 Ng1 Nf6 ", 3), 0,
            {O::Draw, E::Repetition}},
        // A double step that nothing can take changes nothing.
        {"double step nobody can take", Start, "e4 Nf6 Nf3 Ng8 Ng1 Nf6 Nf3 Ng8 Ng1", 0,
            {O::Draw, E::Repetition}},
        {"99 quiet half-moves", "8/8/4k3/8/8/8/R7/4K3 w - - 0 1", "Ra3", 98, {}},
        {"100 quiet half-moves", "8/8/4k3/8/8/8/R7/4K3 w - - 0 1", "Ra3", 99,
            {O::Draw, E::FiftyMoves}},
        {"quiet half-moves counted", "8/8/4k3/8/8/8/R7/4K3 w - - 0 1", "Ra3 Kd6 Ra4 Ke6", 96,
            {O::Draw, E::FiftyMoves}},
        {"a pawn move resets the count", "8/8/4k3/8/8/8/R6P/4K3 w - - 0 1", "Ra3 Kd6 h3 Ke6", 96,
            {}},
        {"a capture resets the count", "8/8/4k3/8/8/r7/R7/4K3 b - - 0 1", "Rxa2 Kd1", 99, {}},
        {"mate on the hundredth half-move", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 1", "Ra8", 99,
            {O::WhiteWins, E::Checkmate}},
        {"king and knight against king", "8/8/4k3/8/8/8/3q4/3NK3 w - - 0 1", "Kxd2", 0,
            {O::Draw, E::InsufficientMaterial}},
        {"bishops on one colour", "8/8/4k3/8/2b5/8/4K3/3B4 w - - 0 1", "Kd2", 0,
            {O::Draw, E::InsufficientMaterial}},
        {"bishops on both colours", "8/8/4k3/8/1b6/8/4K3/3B4 w - - 0 1", "Kf2", 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<Move> moves = Moves(c.fen, c.moves);
        // The starting board is built again, since Moves played on its own copy.
        GameResult result = JudgeGame(FromFen(c.fen), moves, c.halfMoveClock);
        EXPECT_EQ(result, c.result) << c.what << ": got " << ResultToken(result.outcome) << " "
                                    << GameEndText(result.reason);
    }
}

TEST(JudgeGame, ResultTextsReadBack)
{
    for (GameOutcome o : {GameOutcome::WhiteWins, GameOutcome::BlackWins, GameOutcome::Draw,
             GameOutcome::Unfinished})
        EXPECT_EQ(OutcomeOfToken(ResultToken(o)), o);
    // The bytes C2 BD are the one-half sign in UTF-8.
    EXPECT_STREQ(ResultSign(GameOutcome::Draw), "\xC2\xBD-\xC2\xBD");
    EXPECT_STREQ(ResultSign(GameOutcome::BlackWins), "0-1");
    // A token must match exactly; a trailing space makes it unknown, which reads as Unfinished.
    EXPECT_EQ(OutcomeOfToken("1-0 "), GameOutcome::Unfinished);
    EXPECT_STREQ(GameEndText(GameEnd::FiftyMoves), "fifty-move rule");
    EXPECT_STREQ(GameEndText(GameEnd::None), "");
}
