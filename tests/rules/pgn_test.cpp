/*
 * Checks writing and reading of PGN games: tags, move text, comments, results and error messages.
 * Game builds a game from algebraic text, WritePgn turns it into PGN, and ReadPgn must bring back
 * the same moves, counters and tags. The reader also gets loosely written input it has to accept
 * and faulty input for which message, token and ply are fixed. The last test hands written games
 * to pgn-extract and is skipped where that program is absent. Expected texts are exact, so a
 * changed blank or word fails here.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/scratch_folder.h"
#include "rules/pgn.h"
#include "rules_test_util.h"

namespace {

const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A game of the algebraic moves in text, played from fen.
PgnGame Game(const std::string& text, const char* fen = Start)
{
    PgnGame game;
    game.start = FromFen(fen);
    // A copy to play on: each word is read in the position the earlier moves lead to, while
    // game.start must stay at the beginning.
    Board board = game.start;
    for (const std::string& word : Split(text)) {
        Move move = ParseLegalMove(board, word.c_str());
        EXPECT_FALSE(move.IsNull()) << word;
        // EXPECT_FALSE records the failure but does not leave the function, so the loop must end
        // here before a null move is stored and made.
        if (move.IsNull())
            break;
        game.moves.push_back(move);
        // The undo record can be a temporary because this replay is never taken back.
        MakeMove(board, ReversibleMove(board, move));
    }
    return game;
}

// The game's moves in standard algebraic text, one blank between them.
std::string SanLine(const PgnGame& game)
{
    std::string line;
    Board board = game.start;
    for (const Move& move : game.moves) {
        // The text must be made before the move is, since it describes the move in the position it
        // is played from.
        line += (line.empty() ? "" : " ") + SanText(board, move);
        MakeMove(board, ReversibleMove(board, move));
    }
    return line;
}

// For input that must be accepted. A refusal is reported with the text and the reader's message,
// and the caller still gets a game, with whatever was read.
PgnGame Read(const std::string& text)
{
    PgnGame game;
    PgnError error;
    EXPECT_TRUE(ReadPgn(text, game, &error)) << text << "\n" << error.message;
    return game;
}

// The last move carries no sign; the writer has to find the mate and add the # itself.
const std::string ScholarsMate = "e4 e5 Qh5 Nc6 Bc4 Nf6 Qxf7";
// Castling both ways, en passant and promotions, with checks.
const std::string Busy = "e4 d5 e5 f5 exf6 Nc6 fxg7 Bh3 gxh8=Q Qd7 Nf3 O-O-O Bb5 e5 O-O "
                         "Bxg2 Qxg8 Bxf1 Qxf8 Rxf8 Kxf1";

}  // namespace

// Here only legal moves count as rivals, unlike in SanImage: with the f3 knight pinned the text is
// Nd2, not Nbd2. Signs come from the position after the move, so castling on e1 gives O-O+ when
// the rook lands on f1 facing a king on f8.
TEST(SanText, TellsApartAmongLegalMovesAndSignsChecks)
{
    struct Case {
        const char* fen;
        const char* move;
        const char* san;
    };
    const Case cases[] = {
        {Start, "g1f3", "Nf3"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2"},
        {"4k3/8/8/8/8/1N6/8/1N2K3 w - - 0 1", "b1d2", "N1d2"},
        // The f3 knight is pinned: it cannot go to d2, so nothing needs telling apart.
        {"4k3/8/8/3b4/8/5N2/8/1N5K w - - 0 1", "b1d2", "Nd2"},
        {"4k3/8/1Q6/8/3Q4/Q7/Q4Q2/QQQ4K w - - 0 1", "a1b2", "Qa1b2"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8+"},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Ra8#"},
        {"6k1/4P3/8/8/8/8/8/6K1 w - - 0 1", "e7e8Q", "e8=Q+"},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+"},
        // A check by the piece the move uncovers.
        {"4k3/8/8/8/8/8/4N3/4R1K1 w - - 0 1", "e2c3", "Nc3+"},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "e5d6", "exd6"},
        {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "d8h4", "Qh4#"},
    };
    for (const Case& c : cases) {
        Board board = FromFen(c.fen);
        // The squares are read at offsets 0 and 2. Offset 4 is either the promotion letter, as in
        // e7e8Q, or the terminating zero, which means no promotion.
        Move move(Sq(c.move), Sq(c.move + 2), c.move[4] ? TypeOfLetter(c.move[4]) : NoPiece);
        EXPECT_EQ(SanText(board, move), c.san) << c.fen;
    }
}

TEST(WritePgn, WritesTheRosterTheMovesAndTheResult)
{
    PgnGame game = Game(ScholarsMate);
    // The tags are set out of order on purpose of the check: the seven roster tags must come out
    // first in their fixed order, with question marks for those not set, and Annotator after them.
    // Quotes and backslashes in a value get a backslash in front.
    game.SetTag("Black", "Velmar 1.2a");
    game.SetTag("Annotator", "A \"B\" \\ C");
    game.SetTag("Event", "Casual game");
    game.SetTag("Result", "ignored: the result decides");
    game.SetTag("Bad name", "left out");
    game.result = GameOutcome::WhiteWins;
    game.comment = "checkmate";
    EXPECT_EQ(WritePgn(game),
        "[Event \"Casual game\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n"
        "[White \"?\"]\n[Black \"Velmar 1.2a\"]\n[Result \"1-0\"]\n"
        "[Annotator \"A \\\"B\\\" \\\\ C\"]\n\n"
        "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# {checkmate} 1-0\n\n");

    // An empty game counts as starting from the standard position, so no SetUp or FEN tag appears
    // and the move text is the bare result.
    EXPECT_EQ(WritePgn(PgnGame{}),
        "[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n"
        "[White \"?\"]\n[Black \"?\"]\n[Result \"*\"]\n\n*\n\n");

    PgnGame late = Game("Kd7 e4", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    // The counters live in the game, apart from the start position. The FEN passed in ends in 0 1,
    // but the written tag ends in 3 40. As Black moves first, the text opens with 40... and
    // White's reply gets number 41.
    late.firstMoveNumber = 40;
    late.halfMoveClock = 3;
    late.result = GameOutcome::Draw;
    std::string text = WritePgn(late);
    EXPECT_NE(text.find("[Result \"1/2-1/2\"]\n[SetUp \"1\"]\n"
                        "[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 3 40\"]\n\n"
                        "40... Kd7 41. e4 1/2-1/2\n\n"),
        std::string::npos)
        << text;
}

TEST(WritePgn, BreaksLongMoveTextBetweenWholeMoves)
{
    std::string moves;
    for (int i = 0; i < 40; ++i)
        moves += "Nf3 Nf6 Ng1 Ng8 ";
    PgnGame game = Game(moves);
    // Written as it stands, the } would close the comment early and the words after it would be
    // read as moves.
    game.comment = "a long comment, with a } in it";
    for (int i = 0; i < 20; ++i)
        game.comment += " and more words";
    std::istringstream lines(WritePgn(game));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        // Leaves at most 79 characters to a line, line end not counted.
        EXPECT_LT(line.size(), 80u) << line;
        if (!line.empty()) {
            EXPECT_NE(line.back(), '.') << "a move number ends the line: " << line;
        }
    }
    // Without any break there would be ten lines: seven tags, a blank one, the move text and a
    // closing blank one.
    EXPECT_GT(count, 12);
    PgnGame back = Read(WritePgn(game));
    // Forty rounds of four half moves; a move lost or split at a line break would change the
    // number.
    EXPECT_EQ(back.moves.size(), 160u);
}

TEST(ReadPgn, ReadsBackWhatItWrites)
{
    struct Case {
        const char* what;
        PgnGame game;
    };
    PgnGame late = Game("Kd7 e4 Ke6 e5 Kxe5", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    // Counters other than 0 and 1 can survive the round trip only through the FEN tag, which the
    // writer fills from them and the reader takes them from.
    late.firstMoveNumber = 61;
    late.halfMoveClock = 12;
    late.result = GameOutcome::Draw;
    late.SetTag("White", "Someone \"quoted\"");
    late.SetTag("TimeControl", "40/7200");
    PgnGame mate = Game(ScholarsMate);
    mate.result = GameOutcome::WhiteWins;
    mate.SetTag("Date", "2024.05.01");
    PgnGame busy = Game(Busy);
    busy.comment = "left unfinished";
    const Case cases[] = {{"a mate", mate}, {"castling, en passant, promotions", busy},
        {"a set-up position, Black first", late}, {"no moves", PgnGame{}}};
    for (const Case& c : cases) {
        PgnGame back = Read(WritePgn(c.game));
        EXPECT_EQ(SanLine(back), SanLine(c.game)) << c.what;
        EXPECT_TRUE(back.moves == c.game.moves) << c.what;
        EXPECT_EQ(back.result, c.game.result) << c.what;
        EXPECT_EQ(WriteFen(back.start), WriteFen(c.game.start)) << c.what;
        EXPECT_EQ(back.firstMoveNumber, c.game.firstMoveNumber) << c.what;
        EXPECT_EQ(back.halfMoveClock, c.game.halfMoveClock) << c.what;
        // Goes through the tags of the original only, because the text also holds tags the writer
        // adds, such as a Site of "?".
        for (const PgnTag& tag : c.game.tags)
            EXPECT_EQ(back.Tag(tag.name), tag.value) << c.what << ": " << tag.name;
        // The comment is carried over by hand, so that the second writing can be compared with the
        // first as whole texts without depending on what the reader does with comments.
        back.comment = c.game.comment;
        EXPECT_EQ(WritePgn(back), WritePgn(c.game)) << c.what;
    }
}

TEST(ReadPgn, SkipsWhatIsNotAMoveOfTheGame)
{
    struct Case {
        const char* what;
        std::string text;
        const char* moves;
        GameOutcome result;
    };
    using O = GameOutcome;
    // A bracket inside a comment does not count, so "{a ) here}" leaves its variation open, and a
    // ; comment ends with its line. Castling with zeros is read here although ParseMove refuses
    // it. A result token decides the result; where the text runs out without one, the Result tag
    // does. The tags of a next game also end the current one.
    const Case cases[] = {
        {"no blanks after numbers", "1.e4 e5 2.Nf3 Nc6 *", "e4 e5 Nf3 Nc6", O::Unfinished},
        {"numbers alone, glued, repeated", "1 e4 1...e5 2. Nf3 2... Nc6 1-0", "e4 e5 Nf3 Nc6",
            O::WhiteWins},
        {"comments", "{before} 1. e4 {with ( and ) and ; and [Tag \"x\"]} e5 ; ( { [\n2. Nf3 0-1",
            "e4 e5 Nf3", O::BlackWins},
        {"nested variations",
            "1. e4 (1. d4 d5 (1... Nf6 {a ) here} 2. c4) 2. c4) 1... e5 (1... c5 ; a ) here\n) "
            "2. Nf3 *",
            "e4 e5 Nf3", O::Unfinished},
        {"annotations", "1. e4!? e5?! 2. Nf3!! $1 Nc6?? $14 $201 3. Bb5 ! ?? *",
            "e4 e5 Nf3 Nc6 Bb5", O::Unfinished},
        {"check signs where there is no check", "1. e4+ e5# 2. Nf3 *", "e4 e5 Nf3", O::Unfinished},
        {"castling with zeros",
            "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. 0-0 Nf6 5. d3 d6 6. Bg5 Bg4 7. Nc3 Qd7 "
            "8. Qd2 0-0-0 *",
            "e4 e5 Nf3 Nc6 Bc4 Bc5 O-O Nf6 d3 d6 Bg5 Bg4 Nc3 Qd7 Qd2 O-O-O", O::Unfinished},
        {"castling with letters", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O *",
            "e4 e5 Nf3 Nc6 Bc4 Bc5 O-O", O::Unfinished},
        {"promotion without =", "[FEN \"8/4P1k1/8/8/8/8/6K1/8 w - - 0 1\"]\n\n1. e8Q Kf6 *",
            "e8=Q Kf6", O::Unfinished},
        {"en passant", "1. e4 Nf6 2. e5 d5 3. exd6 *", "e4 Nf6 e5 d5 exd6", O::Unfinished},
        {"escape line, byte-order mark, CRLF",
            "\xEF\xBB\xBF% a line for another program\r\n[Event \"x\"]\r\n\r\n1. d4 d5 *\r\n",
            "d4 d5", O::Unfinished},
        {"result from the tag", "[Result \"1/2-1/2\"]\n\n1. e4 e5", "e4 e5", O::Draw},
        {"the first game only", "1. e4 1-0\n\n[Event \"2\"]\n\n1. d4 *", "e4", O::WhiteWins},
        {"a game without a result token", "[Event \"1\"]\n1. e4\n\n[Event \"2\"]\n1. d4 0-1", "e4",
            O::Unfinished},
        {"Black first",
            "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 40\"]\n\n"
            "40... Kd7 41. e4 *",
            "Kd7 e4", O::Unfinished},
        {"tags only", "[Event \"x\"]\n[Result \"0-1\"]\n", "", O::BlackWins},
    };
    for (const Case& c : cases) {
        PgnGame game = Read(c.text);
        // SanLine writes the moves anew from the position, so spellings such as 0-0, e8Q or e4!?
        // compare equal to the plain form.
        EXPECT_EQ(SanLine(game), c.moves) << c.what;
        EXPECT_EQ(game.result, c.result) << c.what;
    }
}

TEST(ReadPgn, KeepsTagsAndTheSetUpPosition)
{
    PgnGame game = Read("[Event \"Club \\\"A\\\" \\\\ B\"]\n[White   \"Ann\" ]  [Black \"\"]\n"
                        "[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 7 12\"]\n\n*");
    // The FEN tag is kept among the others, which makes four. ASSERT ends the test on a wrong
    // count, before tags[1] is read.
    ASSERT_EQ(game.tags.size(), 4u);
    EXPECT_EQ(game.Tag("Event"), "Club \"A\" \\ B");
    EXPECT_EQ(game.tags[1].name, "White");
    EXPECT_EQ(game.Tag("White"), "Ann");
    EXPECT_EQ(game.Tag("Black"), "");
    // A tag that is absent and one with an empty value, like Black above, give the same answer.
    EXPECT_EQ(game.Tag("Round"), "");
    // The start position is written with its counters at 0 1; the 7 and 12 of the tag are moved
    // into the game's own fields.
    EXPECT_EQ(WriteFen(game.start), "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    EXPECT_EQ(game.halfMoveClock, 7);
    EXPECT_EQ(game.firstMoveNumber, 12);
    EXPECT_FALSE(game.StandardStart());
    EXPECT_TRUE(Read("1. e4 *").StandardStart());
}

TEST(ReadPgn, NamesTheFirstBadMoveOrWhatElseIsWrong)
{
    struct Case {
        std::string text;
        const char* message;  // the whole message
        const char* token;
        int ply;  // moves read before the fault, -1 when no move is at fault
    };
    // The ply counts half moves already read: at "2. Ke3" both e4 and e5 are in, which gives 2,
    // and at "1... Qh9" only e4 is, which gives 1. The token keeps its annotation signs and raw
    // bytes, while the message shows unprintable ones as ? and cuts a very long token. An unclosed
    // tag value is reported on the line of its tag, even though more lines follow.
    const Case cases[] = {
        {"1. e4 e5 2. Ke3 *", "line 1: move 2. Ke3 is not legal in the position", "Ke3", 2},
        {"1. e4 Qh9 *", "line 1: move 1... Qh9 does not parse", "Qh9", 1},
        {"[Event \"x\"]\n\n1. e4 e5\n2. Nf3 Nc6\n3. Bb6!? Nf6 *",
            "line 5: move 3. Bb6!? is not legal in the position", "Bb6!?", 4},
        // Both knights reach d2.
        {"[FEN \"4k3/8/8/8/8/1N3N2/8/4K3 w - - 0 1\"]\n\n1. Nd2 *",
            "line 3: move 1. Nd2 is ambiguous: more than one piece can make it", "Nd2", 0},
        {"[FEN \"4k3/8/8/8/8/1N3N2/8/4K3 w - - 0 1\"]\n\n1. Nbd2 Kd8 2. Nfd1 *",
            "line 3: move 2. Nfd1 is not legal in the position", "Nfd1", 2},
        {"1. 0-0 *", "line 1: move 1. 0-0 is not legal in the position", "0-0", 0},
        {"1. e4 e5 2. -- Nc6", "line 1: move 2. -- does not parse", "--", 2},
        {"1. e4 e5 2. Nf3xyz", "line 1: move 2. Nf3xyz does not parse", "Nf3xyz", 2},
        {"1. e4 e5 2. e2e4", "line 1: move 2. e2e4 does not parse", "e2e4", 2},
        {"1. e4 e5 2. Pd4", "line 1: move 2. Pd4 does not parse", "Pd4", 2},
        {"1. e4 1.. 2x", "line 1: move 1... 2x does not parse", "2x", 1},
        {"1. " + std::string(500, 'a'),
            "line 1: move 1. aaaaaaaaaaaaaaaaaaaaaaaa... does not parse", nullptr, 0},
        {"1. e4 e\x01\xff", "line 1: move 1... e?? does not parse", "e\x01\xff", 1},
        {"1. e4 e5\n2. Nf3 {never closed", "line 2: a comment \"{\" is not closed", "", -1},
        {"1. e4 (1. d4 d5", "line 1: a variation \"(\" is not closed", "", -1},
        {"1. e4 e5 ) 2. Nf3", "line 1: \")\" closes no variation", "", -1},
        {"1. e4 ] e5", "line 1: \"]\" is not part of a game", "", -1},
        {"[Event \"x\"]\n[Site \"never closed\n1. e4 *", "line 2: a tag's value is not closed", "",
            -1},
        {"[Event x]\n1. e4 *", "line 1: a tag is not of the form [Name \"value\"]", "", -1},
        {"[Event \"x\" \n1. e4 *", "line 1: a tag is not closed with \"]\"", "", -1},
        {"", "line 1: no game in the text", "", -1},
        {" \n{only a comment}\n; and a line\n", "line 4: no game in the text", "", -1},
    };
    for (const Case& c : cases) {
        PgnGame game;
        PgnError error;
        EXPECT_FALSE(ReadPgn(c.text, game, &error)) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
        // A null token leaves the comparison out, for the overlong case; an empty one is still
        // compared and means that no token is to blame.
        if (c.token) {
            EXPECT_EQ(error.token, c.token) << c.text;
        }
        EXPECT_EQ(error.ply, c.ply) << c.text;
        // After a bad move the game keeps what was read before it, so its length must equal the
        // ply. With -1 nothing is asked of the moves.
        if (c.ply >= 0) {
            EXPECT_EQ(static_cast<int>(game.moves.size()), c.ply) << c.text;
        }
    }
    PgnGame game;
    PgnError error;
    EXPECT_FALSE(ReadPgn("[Event \"x\"]\n[FEN \"8/8/8/8 w - - 0 1\"]\n\n1. e4 *", game, &error));
    // With position 0, rfind can match only at the very beginning, so the prefix is fixed and the
    // reason after it is left open.
    EXPECT_EQ(error.message.rfind("line 2: the FEN tag is not a position: ", 0), 0u)
        << error.message;
    EXPECT_EQ(error.line, 2);
}

// Debian's PGN tool reads what the writer writes with no error or warning, and
// its own standard algebraic text of each game is the writer's.
TEST(WritePgn, PgnExtractReadsTheGamesWithoutComplaint)
{
    std::string tool;
    // getenv gives null for an unset variable, and a string must not be built from null.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Added as the last entry, so that a copy there is found even if PATH lacks the folder, yet
    // one found through PATH wins.
    path += ":/usr/games";
    std::stringstream dirs(path);
    // The loop also stops once tool is set, which makes the first folder with the program count.
    for (std::string dir; std::getline(dirs, dir, ':') && tool.empty();)
        if (!dir.empty() && std::filesystem::exists(dir + "/pgn-extract"))
            tool = dir + "/pgn-extract";
    if (tool.empty())
        GTEST_SKIP() << "pgn-extract is not installed (apt-get install pgn-extract)";

    PgnGame mate = Game(ScholarsMate);
    mate.result = GameOutcome::WhiteWins;
    mate.comment = GameEndText(GameEnd::Checkmate);
    mate.SetTag("White", "Player");
    mate.SetTag("Black", "Velmar 1.2a");
    mate.SetTag("Date", "2024.05.01");
    // The position after e4 e5 returns after each four half moves, so two rounds bring its third
    // occurrence, which fits the repetition comment below.
    std::string knights;
    for (int i = 0; i < 2; ++i)
        knights += "Nf3 Nf6 Ng1 Ng8 ";
    PgnGame draw = Game("e4 e5 " + knights);
    draw.result = GameOutcome::Draw;
    draw.comment = GameEndText(GameEnd::Repetition);
    PgnGame unfinished = Game(Busy);
    PgnGame late = Game("Kd7 e4 Ke6", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    late.firstMoveNumber = 40;
    const PgnGame games[] = {mate, draw, unfinished, late};

    ScratchFolder folder("pgn");
    std::string in = (folder.Path() / "games.pgn").string();
    std::string out = (folder.Path() / "out.pgn").string();
    std::string log = (folder.Path() / "log.txt").string();
    {
        // The enclosing block ends the stream's life, which writes out and closes the file before
        // the tool opens it.
        std::ofstream file(in, std::ios::binary);
        for (const PgnGame& game : games)
            file << WritePgn(game);
    }
    // The quotes keep a blank in a path from splitting it. The error stream joins the log, so
    // complaints on either stream reach the check below.
    std::string command = "'" + tool + "' -s '" + in + "' -o '" + out + "' >'" + log + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    // Only the lines it prints for any file it reads.
    std::ifstream logFile(log);
    for (std::string line; std::getline(logFile, line);) {
        // The last text also proves that all four games were recognised; it has to change along
        // with the games array.
        bool expected =
            line.empty() || line == "Processing " + in || line == "4 games matched out of 4.";
        EXPECT_TRUE(expected) << "pgn-extract says: " << line;
    }

    // Its move text, game by game, against ours; it writes "{ comment }".
    auto moveTexts = [](std::string text) {
        // Puts a blank on both sides of each brace, so "{checkmate}" and "{ checkmate }" split
        // into the same words. One character becomes three, so the search goes on at + 3; starting
        // again at the same place would find the same brace for ever.
        for (std::size_t at = text.find_first_of("{}"); at != std::string::npos;
             at = text.find_first_of("{}", at + 3))
            text.replace(at, 1, std::string(" ") + text[at] + " ");
        std::vector<std::string> texts;
        std::istringstream lines(text);
        std::string current;
        for (std::string line; std::getline(lines, line);) {
            // A blank line or a tag ends the move text collected so far. Several such lines in a
            // row add nothing, as only text that is not empty is stored.
            if (line.empty() || line[0] == '[') {
                if (!current.empty())
                    texts.push_back(current);
                current.clear();
                continue;
            }
            // Wrapped lines are joined with one blank, so it does not matter where either program
            // breaks them.
            current += (current.empty() ? "" : " ") + line;
        }
        // The last game's text may reach the end of the input with no blank line after it.
        if (!current.empty())
            texts.push_back(current);
        return texts;
    };
    std::ifstream outFile(out);
    std::stringstream outText;
    outText << outFile.rdbuf();
    std::vector<std::string> theirs = moveTexts(outText.str());
    // ASSERT, because the loop below indexes theirs up to 3.
    ASSERT_EQ(theirs.size(), 4u) << outText.str();
    // Our text goes through the same lambda, so tags, line breaks and braces are treated alike on
    // both sides. Each written game yields one move text, taken with at(0), which throws if there
    // is none.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Split(theirs[i]), Split(moveTexts(WritePgn(games[i])).at(0)));
}
