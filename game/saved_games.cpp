/*
 * Turns a game record into text and back, and keeps the text in numbered values of a registry key.
 * Saving formats the title, the tags and the wrapped move list in full, and writes the slot only
 * when the whole text fits. Loading resets the board, record and history, steps past the title and
 * tags, then takes the moves one token at a time, each checked against the position the earlier
 * ones led to. A token that is no legal move ends the replay; what was played before it stays.
 */
#include "game/saved_games.h"

#include <cstdio>

#include "engine/level.h"
#include "platform/clock/clock.h"
#include "platform/text/utf8.h"
#include "rules/move_generator.h"
#include "rules/notation.h"

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A zero byte ends a token as a blank does, so a terminator stored with the text never becomes
// part of the last move.
bool EndsToken(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; }

// Reads the text after the title line and the tags.
class TextReader {
public:
    explicit TextReader(std::string_view source)
        : text(source)
    {
    }

    // True when a "1" starts the moves; false at the end of the text, with
    // otherText telling whether anything but blanks and tags came before it.
    bool SkipTitleAndTags(bool& otherText)
    {
        otherText = false;
        // The title is passed over unread, so a "1" or a "[" in it starts nothing.
        while (pos < text.size() && text[pos] != '\n')
            ++pos;
        // A "[" skips to its "]" (at most 256 characters); a "1" starts the moves.
        while (pos < text.size()) {
            char c = text[pos];
            // The position stays on the "1"; NextToken passes over it with the other characters
            // that are no letters.
            if (c == '1')
                return true;
            ++pos;
            if (c != '[') {
                otherText = otherText || !EndsToken(c);
                continue;
            }
            // Passing the tag as a whole keeps a "1" inside it, as in a date, from starting the
            // moves. When no "]" comes, the scan goes on after 256 characters.
            for (int n = 0; n < 256 && pos < text.size(); ++n)
                if (text[pos++] == ']')
                    break;
        }
        return false;
    }

    // The next token starting at a letter, at most TokenCapacity characters; empty at
    // the end of the text.
    std::string NextToken()
    {
        // Move numbers, dots and blanks go here: "12. Nf3 d5" gives "Nf3", then "d5".
        while (pos < text.size() && !IsLetter(text[pos]))
            ++pos;
        std::string token;
        while (pos < text.size() && token.size() < TokenCapacity && !EndsToken(text[pos]))
            token += text[pos++];
        return token;
    }

private:
    // A view only: the text given to the constructor must outlive the reader.
    std::string_view text;
    std::size_t pos = 0;
};

}  // namespace

std::string SlotValueName(int slot) { return "game" + std::to_string(slot); }

std::string ReadSlot(platform::RegistryKey& key, int slot)
{
    if (slot < 0 || slot >= SlotCount)
        return {};
    std::vector<std::uint8_t> bytes = key.ReadBytes(SlotValueName(slot));
    return std::string(bytes.begin(), bytes.end());
}

std::string SlotTitle(platform::RegistryKey& key, int slot)
{
    std::string text = ReadSlot(key, slot);
    // Without a line feed find gives npos, and substr then takes the whole text as the title.
    return text.substr(0, text.find('\n'));
}

std::string EngineTag(int level)
{
    if (level == OriginalLevel)
        return EngineNameAndVersion;
    return std::string(EngineNameAndVersion) + " (" + LevelByIndex(level).name + ")";
}

std::optional<std::string> BuildSavedGame(std::string_view title, const GameRecord& record,
    Side computerSide, const std::tm& date, GameOutcome outcome, std::string_view engineTag)
{
    std::string out(title);
    for (char& c : out)
        if (c == '\n')
            c = ' ';
    // tm counts years from 1900 and months from 0: tm_year 124, tm_mon 0 and tm_mday 5 give
    // 2024.01.05.
    char dateTag[64];
    std::snprintf(dateTag, sizeof dateTag, "[Date \"%d.%02d.%02d\"]\n", date.tm_year + 1900,
        date.tm_mon + 1, date.tm_mday);
    // Holds the end of the tag line as well, so that it completes either the White or the Black
    // tag below.
    std::string engine = "\"" + std::string(engineTag) + "\"]\n";
    out += "\n[Event \"?\"]\n[Site \"?\"]\n";
    out += dateTag;
    out += "[Round \"nil\"]\n";
    out += computerSide == White ? "[White " + engine : std::string("[White \"?\"]\n");
    out += computerSide == White ? std::string("[Black \"?\"]\n") : "[Black " + engine;
    out += std::string("[Result \"") + ResultToken(outcome) + "\"]\n\n";

    // A line is written out before an item would bring it to MoveLineLimit, so a
    // move number and its move stay together and no line starts with a blank.
    std::string line;
    for (int i = 0; i < record.Count(); ++i) {
        // Only White's entries carry a number: entry 0 gets "1. ", entry 1 none, entry 2 "2. ".
        std::string item = i % 2 == 0 ? std::to_string(i / 2 + 1) + ". " : std::string();
        item += record.Entry(i).text;
        // The 1 is the joining blank. A line of 62 takes an item of 6 (69 in all), while an item
        // of 7 would make 70 and starts a new line.
        if (!line.empty() && line.size() + 1 + item.size() >= MoveLineLimit) {
            out += line + "\n";
            line.clear();
        }
        line += line.empty() ? item : " " + item;
        // Gives up early on a long game. The last line feed is not counted yet, so the test after
        // the loop decides.
        if (out.size() + line.size() > SavedGameCapacity)
            return std::nullopt;
    }
    if (!line.empty())
        out += line + "\n";
    if (out.size() > SavedGameCapacity)
        return std::nullopt;
    return out;
}

bool WriteGameToSlot(platform::RegistryKey& key, int slot, std::string_view title,
    const GameRecord& record, Side computerSide, GameOutcome outcome, std::string_view engineTag)
{
    if (slot < 0 || slot >= SlotCount)
        return false;
    std::optional<std::string> text = BuildSavedGame(title, record, computerSide,
        platform::LocalTime(platform::WallClockSeconds()), outcome, engineTag);
    if (!text)
        return false;
    // The size leaves out the string's terminator, so the slot holds the text's bytes alone.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text->data());
    return key.WriteBytes(SlotValueName(slot), {bytes, text->size()});
}

Move ParseSavedMove(const Board& board, std::string_view text)
{
    // The copy supplies the terminating zero that a string_view does not promise and c_str needs.
    std::string token(text);
    return ParseLegalMove(board, token.c_str());
}

ReplayOutcome ReplaySavedGame(
    std::string_view text, Board& board, GameRecord& record, BoardHistory& history)
{
    // Cleared before anything is read, so even a text without moves leaves the initial position
    // and not the game before it.
    board.SetInitialPosition();
    record.Clear();
    history.Clear();
    TextReader reader(text);
    ReplayOutcome outcome;
    bool otherText = false;
    if (!reader.SkipTitleAndTags(otherText)) {
        // A title with tags alone, or an empty text, is a complete game of no moves; other text
        // without a "1" is reported.
        outcome.noMoves = otherText;
        outcome.complete = !otherText;
        return outcome;
    }
    for (std::string token = reader.NextToken(); !token.empty(); token = reader.NextToken()) {
        Move move = ParseSavedMove(board, token);
        if (move.IsNull()) {
            outcome.complete = false;
            outcome.badToken = token;
            break;
        }
        // The order matters: rm is built from the position before the move, and the history gets
        // the board after it. The next token is then parsed in the new position.
        ReversibleMove rm(board, move);
        record.Append(rm, token);
        MakeMove(board, rm);
        history.Push(board, rm);
        ++outcome.moves;
    }
    return outcome;
}

std::string InvalidMoveMessage(std::string_view token)
{
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < token.size();) {
        // Tested before the next character is decoded, so a token of exactly TokenCapacity
        // characters is shown whole, without dots.
        if (characters == TokenCapacity) {
            shown += "...";
            break;
        }
        const std::size_t start = pos;
        // DecodeUtf8 moves pos on, which is why the loop has no step of its own. A character of
        // several bytes counts once and is copied with all its bytes.
        const char32_t c = platform::DecodeUtf8(token, pos);
        const bool printable = (c >= 0x20 && c < 0x7F) ||
            (c >= 0xA0 && c != platform::ReplacementCharacter);
        if (printable)
            shown.append(token.substr(start, pos - start));
        else
            shown += '?';
        ++characters;
    }
    return "Illegal or invalid move: " + shown;
}

std::string ReplayMessage(const ReplayOutcome& outcome)
{
    return outcome.noMoves ? std::string(NoMovesText) : InvalidMoveMessage(outcome.badToken);
}
