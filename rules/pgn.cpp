/*
 * Turns the text of one game into a PgnGame and back. Reading runs in a fixed order: the tags, the
 * start position from the FEN tag, then the moves, each brought to plain algebraic text and
 * resolved by ParseLegalMove on a board that advances with the text. The first failure ends the
 * reading, and the game keeps what was read before it. Writing replays the moves from the start
 * position too, since the text of a move depends on the position before it.
 */
#include "rules/pgn.h"

#include <algorithm>
#include <charconv>

#include "rules/fen.h"
#include "rules/move_generator.h"
#include "rules/notation.h"

const char* const PgnRoster[7] = {"Event", "Site", "Date", "Round", "White", "Black", "Result"};

namespace {

const char* const RosterDefaults[7] = {"?", "?", "????.??.??", "?", "?", "?", "*"};

// Export lines stay below this length.
constexpr std::size_t LineLimit = 79;
// A move token longer than this is no move; an error message shows this much of it.
constexpr std::size_t TokenLimit = 24;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }
bool IsPieceLetter(char c) { return c == 'N' || c == 'B' || c == 'R' || c == 'Q' || c == 'K'; }
bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_';
}

// The characters that end a move token (besides white space): they start or
// end something else.
bool EndsToken(char c) { return std::string_view("{};()[]$*").find(c) != std::string_view::npos; }

bool ValidTagName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), IsNameChar);
}

bool IsRosterOrDerived(std::string_view name)
{
    for (const char* roster : PgnRoster)
        if (name == roster)
            return true;
    return name == "SetUp" || name == "FEN";
}

// Escapes quotes and backslashes, which ReadTag undoes. Line breaks and tabs become spaces,
// because ReadTag takes a line feed inside a value as an unclosed tag.
std::string QuotedValue(std::string_view value)
{
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    }
    return out + "\"";
}

// Appends tokens to the move text, breaking lines before LineLimit.
class MoveTextWriter {
public:
    void Add(std::string_view token)
    {
        // The 1 is the joining space: 70 characters held and a token of 8 make 79 and stay
        // together, while a token of 9 starts a new line. Tokens are not split, so one longer than
        // LineLimit gets a line of its own.
        if (!line.empty() && line.size() + 1 + token.size() > LineLimit) {
            text += line + "\n";
            line.clear();
        }
        if (!line.empty())
            line += ' ';
        line += token;
    }
    // Ends the last, partly filled line. Call it once, after the last Add: line is not cleared, so
    // a second call would append it again.
    std::string Finish()
    {
        if (!line.empty())
            text += line + "\n";
        return text;
    }

private:
    std::string text;
    std::string line;
};

// The comment's words as tokens, so that a long comment breaks like the moves;
// '}' would end it early and becomes ')'.
void AddComment(MoveTextWriter& writer, std::string_view comment)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : comment) {
        if (IsSpace(c)) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c == '}' ? ')' : c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    // A comment that is empty or all white space writes nothing, and front() and back() below need
    // at least one word.
    if (words.empty())
        return;
    // The braces are joined to the first and last word, so no line break can part them, and a
    // single word becomes "{word}".
    words.front().insert(0, "{");
    words.back() += "}";
    for (const std::string& w : words)
        writer.Add(w);
}

// The text as the reader met it: printable, and cut at TokenLimit.
std::string Shown(std::string_view token)
{
    std::string out;
    // Works on bytes: each byte outside printable ASCII gives one '?'. A token of 30 bytes shows
    // 24 and then "...".
    for (char c : token.substr(0, TokenLimit))
        out += (c >= ' ' && c <= '~') ? c : '?';
    if (token.size() > TokenLimit)
        out += "...";
    return out;
}

// The move written without its signs, "=" put in where a promotion leaves it out
// and castling with O; empty when it is not algebraic text of a move at all.
std::string NormalMoveText(std::string_view token)
{
    // Signs come off one at a time in whatever order they stand, so "Nf3+!?" leaves "Nf3". A token
    // of nothing but signs ends up empty and reaches the last return.
    while (!token.empty() && std::string_view("!?+#").find(token.back()) != std::string_view::npos)
        token.remove_suffix(1);
    std::string t(token);
    if (t == "O-O" || t == "0-0")
        return "O-O";
    if (t == "O-O-O" || t == "0-0-0")
        return "O-O-O";
    std::size_t n = t.size();
    if (n >= 2 && IsFile(t[0])) {
        // Pawn: e4, exd5, e8=Q, e8Q, exd8=N.
        std::size_t i = 1;
        if (i + 1 < n && t[i] == 'x' && IsFile(t[i + 1]))
            i += 2;
        if (i >= n || !IsRank(t[i]))
            return {};
        ++i;
        if (i == n)
            return t;
        if (t[i] == '=')
            ++i;
        if (i + 1 != n || !IsPieceLetter(t[i]) || t[i] == 'K')
            return {};
        // Cuts before the '=' if there is one, so both spellings meet: "e8Q" has i = 2 and keeps
        // "e8", "exd8=N" has i = 5 and keeps "exd8". Only the form is checked here; whether the
        // pawn may promote on that square is left to ParseLegalMove.
        return t.substr(0, i - (t[i - 1] == '=' ? 1 : 0)) + "=" + t[i];
    }
    if (n >= 3 && IsPieceLetter(t[0])) {
        // Piece: Nf3, Nbd2, R1e2, Qa1b2, Nxe5; the square is always last.
        if (!IsFile(t[n - 2]) || !IsRank(t[n - 1]))
            return {};
        // File, rank and 'x', each optional but in this order, must use up all that stands before
        // the square. "Qa1xb2" takes i from 1 to 4, which is end; "Nxbd2" stops at 2 with end at 3
        // and is refused.
        std::size_t i = 1, end = n - 2;
        if (i < end && IsFile(t[i]))
            ++i;
        if (i < end && IsRank(t[i]))
            ++i;
        if (i < end && t[i] == 'x')
            ++i;
        return i == end ? t : std::string();
    }
    return {};
}

// A piece move that names neither the file nor the rank it starts from, made
// by more than one piece of that kind.
bool Ambiguous(const Board& board, const std::string& move)
{
    std::size_t n = move.size();
    // Only "Nd2" and "Nxd2" count as plain. Text that already names a file or rank, such as
    // "Nbd2", gives false here, so its failure is reported as an illegal move.
    bool plain = n == 3 || (n == 4 && move[1] == 'x');
    if (!plain || !IsPieceLetter(move[0]))
        return false;
    PieceType type = TypeOfLetter(move[0]);
    Square dest = ParseSquare(move[n - 2], move[n - 1]);
    Move list[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(list, false);
    int makers = 0;
    for (int i = 0; i < count; ++i)
        if (list[i].dest == dest && TypeOf(board.squares[list[i].start]) == type &&
            KeepsKingSafe(board, list[i]))
            ++makers;
    // Only moves that keep the king safe were counted, so a second knight that is pinned does not
    // make the text ambiguous.
    return makers > 1;
}

// Walks the text of one game, keeping its place.
class PgnReader {
public:
    // Keeps a view of the text and references to the caller's objects, so all of them must outlive
    // the reader. errorOut may be null; failures are then told by the return value alone.
    PgnReader(std::string_view source, PgnGame& target, PgnError* errorOut)
        : text(source)
        , game(target)
        , error(errorOut)
    {
    }

    bool Read()
    {
        game = PgnGame{};
        // A UTF-8 byte order mark must go before any position is taken; left in, it would hide the
        // first '[' and the tags would be read as moves.
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);
        // SetStart looks the FEN up among the tags just read, and ReadMoves starts from the board
        // it leaves in game.start.
        if (!ReadTags() || !SetStart())
            return false;
        bool sawResult = false;
        if (!ReadMoves(sawResult))
            return false;
        // A result token in the move text wins over the Result tag, which counts only when the
        // moves end without one.
        if (!sawResult)
            game.result = OutcomeOfToken(game.Tag("Result"));
        // A lone "*" passes as a game; a text of nothing but white space and comments does not.
        if (game.tags.empty() && game.moves.empty() && !sawResult)
            return Fail("no game in the text", startOfGame);
        return true;
    }

private:
    bool AtEnd() const { return pos >= text.size(); }
    char Peek() const { return AtEnd() ? '\0' : text[pos]; }
    bool AtLineStart() const { return pos == 0 || text[pos - 1] == '\n'; }

    int LineAt(std::size_t at) const
    {
        // Counts the line feeds before the position, so a position on a line feed belongs to the
        // line it ends.
        at = std::min(at, text.size());
        return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
    }

    bool Fail(const std::string& what, std::size_t at)
    {
        if (error) {
            error->line = LineAt(at);
            error->message = "line " + std::to_string(error->line) + ": " + what;
        }
        return false;
    }

    // The move number and the move, as a reader of the score sheet names it.
    std::string MoveName(std::string_view token) const
    {
        int ply = static_cast<int>(game.moves.size());
        bool blackFirst = game.start.sideToMove == Black;
        // When Black begins at move 10, ply 0 gives 10 + 1 / 2 = 10 and "10... ", ply 1 gives 10 +
        // 2 / 2 = 11 and "11. ". When White begins at move 1, ply 3 gives 1 + 3 / 2 = 2 and "2...
        // ".
        int number = game.firstMoveNumber + (ply + (blackFirst ? 1 : 0)) / 2;
        bool black = (ply % 2 == 1) != blackFirst;
        return std::to_string(number) + (black ? "... " : ". ") + Shown(token);
    }

    bool FailMove(std::string_view token, std::size_t at, const char* what)
    {
        if (error) {
            // The token is stored whole, while the message shows it through Shown. ply is the
            // index the refused move would have had in game.moves.
            error->token = std::string(token);
            error->ply = static_cast<int>(game.moves.size());
        }
        return Fail("move " + MoveName(token) + " " + what, at);
    }

    // White space, "%" lines and comments; false on a comment left open.
    bool SkipSpaceAndComments()
    {
        while (!AtEnd()) {
            char c = text[pos];
            if (IsSpace(c)) {
                ++pos;
            } else if (c == '%' && AtLineStart()) {
                SkipLine();
            } else if (c == ';') {
                SkipLine();
            } else if (c == '{') {
                if (!SkipBraceComment())
                    return false;
            } else {
                return true;
            }
        }
        return true;
    }

    void SkipLine()
    {
        // Stops on the line feed, not after it; the callers step over it.
        while (!AtEnd() && text[pos] != '\n')
            ++pos;
    }

    bool SkipBraceComment()
    {
        std::size_t open = pos;
        // Brace comments do not nest: the first '}' closes, whatever '{' came between.
        std::size_t close = text.find('}', pos + 1);
        if (close == std::string_view::npos)
            return Fail("a comment \"{\" is not closed", open);
        pos = close + 1;
        return true;
    }

    bool ReadTags()
    {
        for (;;) {
            if (!SkipSpaceAndComments())
                return false;
            // Set anew on each pass, so it ends at the first thing that is no tag; Read reports an
            // empty text there.
            startOfGame = pos;
            if (Peek() != '[')
                return true;
            if (text.substr(pos, 5) == "[FEN ")
                fenAt = pos;
            if (!ReadTag())
                return false;
        }
    }

    // [Name "value"], a value's \" and \\ read as " and \.
    bool ReadTag()
    {
        std::size_t open = pos++;
        // Does not cross a line feed, so a tag has to be complete on one line.
        auto skipBlanks = [&] {
            while (!AtEnd() && IsSpace(text[pos]) && text[pos] != '\n')
                ++pos;
        };
        skipBlanks();
        std::size_t nameStart = pos;
        while (!AtEnd() && IsNameChar(text[pos]))
            ++pos;
        PgnTag tag;
        tag.name = std::string(text.substr(nameStart, pos - nameStart));
        skipBlanks();
        if (tag.name.empty() || Peek() != '"')
            return Fail("a tag is not of the form [Name \"value\"]", open);
        ++pos;
        for (;;) {
            if (AtEnd() || text[pos] == '\n')
                return Fail("a tag's value is not closed", open);
            char c = text[pos++];
            if (c == '"')
                break;
            // An escaped quote is taken here, after the closing test, so it does not end the
            // value. A backslash before any other character stays in the value.
            if (c == '\\' && (Peek() == '"' || Peek() == '\\'))
                c = text[pos++];
            tag.value += c;
        }
        skipBlanks();
        if (Peek() != ']')
            return Fail("a tag is not closed with \"]\"", open);
        ++pos;
        game.tags.push_back(std::move(tag));
        return true;
    }

    // The FEN tag's position and counters, when there is one.
    bool SetStart()
    {
        std::string fen;
        for (const PgnTag& tag : game.tags)
            if (tag.name == "FEN") {
                fen = tag.value;
                break;
            }
        // With no FEN tag, or one with an empty value, the start position and counters stay as
        // PgnGame sets them. If the tag is repeated, the first one counts.
        if (fen.empty())
            return true;
        std::string why;
        if (!ReadFen(fen, game.start, &why))
            return Fail("the FEN tag is not a position: " + why, fenAt);
        // The board keeps no counters: the last two fields, when they are numbers.
        std::vector<std::string_view> fields;
        std::string_view rest = fen;
        while (!rest.empty()) {
            std::size_t skip = 0;
            while (skip < rest.size() && IsSpace(rest[skip]))
                ++skip;
            rest.remove_prefix(skip);
            std::size_t len = 0;
            while (len < rest.size() && !IsSpace(rest[len]))
                ++len;
            if (len > 0)
                fields.push_back(rest.substr(0, len));
            rest.remove_prefix(len);
        }
        auto number = [](std::string_view field, int& out) {
            int value = 0;
            auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
            // The whole field must be a number that is not negative; for "12x", "-" or an
            // overflowing value, out keeps what it had.
            if (ec == std::errc() && end == field.data() + field.size() && value >= 0)
                out = value;
        };
        // A full FEN has six fields, the fifth being the half-move clock and the sixth the move
        // number. With fewer, neither is read. A move number of 0 is raised to 1.
        if (fields.size() >= 6) {
            number(fields[4], game.halfMoveClock);
            number(fields[5], game.firstMoveNumber);
            game.firstMoveNumber = std::max(game.firstMoveNumber, 1);
        }
        return true;
    }

    // A variation, with the comments inside it (which may hold parentheses).
    bool SkipVariation()
    {
        // Only the nesting is followed; the moves inside are neither checked nor kept. "(a (b) c)"
        // takes depth through 1, 2, 1 and 0.
        std::size_t open = pos++;
        int depth = 1;
        while (depth > 0) {
            if (AtEnd())
                return Fail("a variation \"(\" is not closed", open);
            char c = text[pos];
            if (c == '{') {
                if (!SkipBraceComment())
                    return false;
                // pos already stands after the '}', and the ++pos below would jump over a ')' that
                // follows at once.
                continue;
            }
            if (c == ';')
                SkipLine();
            else if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
            // After a ';' comment this steps over the line feed. At the end of the text it leaves
            // pos one past the size, which AtEnd allows for.
            ++pos;
        }
        return true;
    }

    bool ReadMoves(bool& sawResult)
    {
        // A working copy: game.start has to stay as it is, because WritePgn and MoveName count
        // from it.
        Board board = game.start;
        for (;;) {
            if (!SkipSpaceAndComments())
                return false;
            // A '[' here begins the tags of another game, so a text of several games yields its
            // first.
            if (AtEnd() || Peek() == '[')
                return true;
            char c = Peek();
            if (c == '(') {
                if (!SkipVariation())
                    return false;
                continue;
            }
            if (c == ')')
                return Fail("\")\" closes no variation", pos);
            if (c == '*') {
                ++pos;
                sawResult = true;
                game.result = GameOutcome::Unfinished;
                return true;
            }
            if (c == '$') {
                ++pos;
                while (IsDigit(Peek()))
                    ++pos;
                continue;
            }
            std::size_t at = pos;
            while (!AtEnd() && !IsSpace(text[pos]) && !EndsToken(text[pos]))
                ++pos;
            std::string_view token = text.substr(at, pos - at);
            // Empty when the character ends a token and no branch above took it. Failing here also
            // keeps the loop from standing still, since pos has not moved.
            if (token.empty()) {
                // A lone "]" or a character no token starts with.
                return Fail("\"" + Shown(text.substr(at, 1)) + "\" is not part of a game", at);
            }
            // Has to come before the move number test, which would take the leading digit of "1-0"
            // for a number and fail on the rest.
            if (token == "1-0" || token == "0-1" || token == "1/2-1/2") {
                sawResult = true;
                game.result = OutcomeOfToken(token);
                return true;
            }
            // A move number (12, 12., 12...) may be followed at once by the move.
            if (IsDigit(token[0]) && token.substr(0, 3) != "0-0") {
                // "12.Nf3" gives digits = 2 and i = 3, leaving "Nf3"; "12..." is used up and
                // skipped; "12Nf3" has no dot and is refused. The number is not compared with the
                // position. Castling written "0-0" is kept out of this branch.
                std::size_t i = 0;
                while (i < token.size() && IsDigit(token[i]))
                    ++i;
                std::size_t digits = i;
                while (i < token.size() && token[i] == '.')
                    ++i;
                if (i == token.size())
                    continue;
                if (i == digits)
                    return FailMove(token, at, "does not parse");
                token.remove_prefix(i);
                at += i;
            }
            // Skips a sign set apart from its move, as in "Nf3 !".
            if (std::all_of(
                    token.begin(), token.end(), [](char ch) { return ch == '!' || ch == '?'; }))
                continue;
            std::string move = token.size() <= TokenLimit ? NormalMoveText(token) : std::string();
            if (move.empty())
                return FailMove(token, at, "does not parse");
            Move found = ParseLegalMove(board, move.c_str());
            // ParseLegalMove gives the same null move whether no piece or several fit, so
            // Ambiguous is asked afterwards, only to choose the message.
            if (found.IsNull() && Ambiguous(board, move))
                return FailMove(token, at, "is ambiguous: more than one piece can make it");
            if (found.IsNull())
                return FailMove(token, at, "is not legal in the position");
            game.moves.push_back(found);
            // The next token is read in the position after this move.
            MakeMove(board, ReversibleMove(board, found));
        }
    }

    std::string_view text;
    PgnGame& game;
    PgnError* error;
    std::size_t pos = 0;
    std::size_t startOfGame = 0;
    std::size_t fenAt = 0;
};

}  // namespace

// The first tag of that name counts. A missing tag and one with an empty value both give an empty
// string.
std::string PgnGame::Tag(std::string_view name) const
{
    for (const PgnTag& tag : tags)
        if (tag.name == name)
            return tag.value;
    return {};
}

// Replaces the value in place, so the tag keeps its position in the order; a new name goes to the
// end.
void PgnGame::SetTag(std::string_view name, std::string_view value)
{
    for (PgnTag& tag : tags)
        if (tag.name == name) {
            tag.value = std::string(value);
            return;
        }
    tags.push_back({std::string(name), std::string(value)});
}

// Compares positions only. halfMoveClock and firstMoveNumber play no part, so WritePgn tests them
// beside this call.
bool PgnGame::StandardStart() const { return WriteFen(start) == WriteFen(Board()); }

std::string WritePgn(const PgnGame& game)
{
    // 1. The roster, in its order, then the other tags, then the start position
    //    when it is not the standard one.
    std::string out;
    for (int i = 0; i < 7; ++i) {
        // The Result value comes from game.result, not from a tag, so it agrees with the token
        // that ends the moves. The other names fall back to RosterDefaults, which runs parallel to
        // PgnRoster.
        std::string value = i == 6 ? ResultToken(game.result) : RosterDefaults[i];
        for (const PgnTag& tag : game.tags)
            if (i < 6 && tag.name == PgnRoster[i]) {
                value = tag.value;
                break;
            }
        out += std::string("[") + PgnRoster[i] + " " + QuotedValue(value) + "]\n";
    }
    for (const PgnTag& tag : game.tags)
        if (ValidTagName(tag.name) && !IsRosterOrDerived(tag.name))
            out += "[" + tag.name + " " + QuotedValue(tag.value) + "]\n";
    if (!game.StandardStart() || game.halfMoveClock != 0 || game.firstMoveNumber != 1) {
        std::string fen = WriteFen(game.start);
        // Cuts "0 1" and leaves the space before it: "w KQkq - 0 1" becomes "w KQkq - ", and
        // counters of 4 and 12 then make "w KQkq - 4 12".
        fen.resize(fen.size() - 3);  // the " 0 1" WriteFen puts in
        fen += std::to_string(game.halfMoveClock) + " " + std::to_string(game.firstMoveNumber);
        out += "[SetUp \"1\"]\n[FEN " + QuotedValue(fen) + "]\n";
    }
    out += "\n";

    // 2. The moves, numbered; a game that Black begins starts with "N...".
    MoveTextWriter writer;
    Board board = game.start;
    int number = game.firstMoveNumber;
    for (std::size_t i = 0; i < game.moves.size(); ++i) {
        const Move& move = game.moves[i];
        // Must run before MakeMove below, as SanText reads the position the move is played from.
        std::string san = SanText(board, move);
        if (board.sideToMove == White)
            san.insert(0, std::to_string(number) + ". ");
        else if (i == 0)
            san.insert(0, std::to_string(number) + "... ");
        // The number goes up after Black's move, so a game that Black begins at 10 reads "10... e5
        // 11. Nf3".
        if (board.sideToMove == Black)
            ++number;
        // A number and its move stay on one line.
        writer.Add(san);
        MakeMove(board, ReversibleMove(board, move));
    }
    // Stands before the result token because ReadMoves stops at that token. The reader skips
    // comments without storing them.
    AddComment(writer, game.comment);
    writer.Add(ResultToken(game.result));
    return out + writer.Finish() + "\n";
}

bool ReadPgn(std::string_view text, PgnGame& game, PgnError* error)
{
    // Clears what an earlier call left, so after a successful read the error holds its defaults.
    if (error)
        *error = PgnError{};
    return PgnReader(text, game, error).Read();
}
