/*
 * Turns the text form of a dialog into a DialogTemplate in one pass. The whole input is checked as
 * UTF-8 first, then split into lines, and a LineReader takes the fields of a line from left to
 * right. The first line that is not blank must be the dialog header; the lines after it are
 * controls, whose kind and flag words are looked up in the two tables below. The result grows in a
 * local template and is moved to the caller after the last line has passed, so a fault part-way
 * leaves the caller's template as it was.
 */
#include "platform/controls/dialog_template.h"

#include <charconv>

#include "platform/text/lines.h"
#include "platform/text/utf8.h"

namespace platform {

namespace {

// Splits one line into words and quoted texts.
class LineReader {
public:
    explicit LineReader(std::string_view line)
        : line_(line)
    {
    }

    // Moves past blanks before testing, so a line of spaces and tabs, or blanks after the last
    // field, count as the end.
    bool AtEnd()
    {
        SkipBlanks();
        return pos_ >= line_.size();
    }
    bool NextIsText()
    {
        SkipBlanks();
        return pos_ < line_.size() && line_[pos_] == '"';
    }

    // Ends at a space or tab, not at a quote, and is empty at the end of the line. The result is a
    // view into the line, not a copy.
    std::string_view Word()
    {
        SkipBlanks();
        const std::size_t start = pos_;
        while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t')
            ++pos_;
        return line_.substr(start, pos_ - start);
    }

    // The whole word must be the number: "12px" fails because end stops before last. The word is
    // consumed even on failure, and value is written on success alone.
    bool Number(int low, int high, int& value)
    {
        const std::string_view word = Word();
        if (word.empty())
            return false;
        const char* first = word.data();
        const char* last = word.data() + word.size();
        // std::from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over
        // here.
        if (*first == '+')
            ++first;
        long long parsed = 0;
        const auto [end, ec] = std::from_chars(first, last, parsed);
        // The range is tested on the long long, before the cast to int could lose anything; a
        // number too long even for that comes back as an error in ec.
        if (ec != std::errc{} || end != last || parsed < low || parsed > high)
            return false;
        value = static_cast<int>(parsed);
        return true;
    }

    // A text in double quotes; \" inside stands for a quote.
    bool Text(std::string& out)
    {
        SkipBlanks();
        if (pos_ >= line_.size() || line_[pos_] != '"')
            return false;
        ++pos_;
        out.clear();
        while (pos_ < line_.size()) {
            const char c = line_[pos_++];
            if (c == '"') {
                // The closing quote must be followed by a blank or the end of the line, so
                // "OK"default is refused instead of being read as a text and a flag.
                if (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t')
                    return false;
                return true;
            }
            // A backslash is special just before a quote; elsewhere it stands for itself, so
            // C:\dir needs no doubling.
            if (c == '\\' && pos_ < line_.size() && line_[pos_] == '"') {
                out += '"';
                ++pos_;
                continue;
            }
            out += c;
        }
        return false;  // no closing quote
    }

private:
    void SkipBlanks()
    {
        while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t'))
            ++pos_;
    }
    std::string_view line_;
    std::size_t pos_ = 0;
};

// DecodeUtf8 reports a malformed sequence as the replacement character. That character may also be
// written out properly in the text, as the bytes EF BF BD, so the source bytes are compared to
// tell the two apart.
bool ValidUtf8(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t before = pos;
        if (DecodeUtf8(text, pos) == ReplacementCharacter &&
            text.substr(before, pos - before) != "\xEF\xBF\xBD") {
            return false;
        }
    }
    return true;
}

struct KindName {
    std::string_view name;
    ControlKind kind;
};
// Names are compared exactly, so "Button" with a capital is an unknown kind.
constexpr KindName Kinds[] = {
    {"button", ControlKind::Button},
    {"radio", ControlKind::Radio},
    {"checkbox", ControlKind::CheckBox},
    {"groupbox", ControlKind::GroupBox},
    {"static", ControlKind::Static},
    {"edit", ControlKind::Edit},
    {"listbox", ControlKind::ListBox},
};

struct FlagName {
    std::string_view name;
    std::uint32_t flag;
};
constexpr FlagName Flags[] = {
    {"default", ItemDefault},
    {"group", ItemGroup},
    {"border", ItemBorder},
    {"tabstops", ItemTabStops},
    {"notify", ItemNotify},
    {"vscroll", ItemVScroll},
    {"readonly", ItemReadOnly},
    {"ownerdraw", ItemOwnerDraw},
};

// A word of the input for a message: quoted, and cut (at a character boundary)
// when it is long.
std::string Quoted(std::string_view word)
{
    constexpr std::size_t Longest = 40;
    if (word.size() <= Longest)
        return "\"" + std::string(word) + "\"";
    // If byte 40 is a continuation byte, the cut would split a character, so it moves back to that
    // character's first byte. With a two-byte character at bytes 39 and 40, end goes from 40 to 39
    // and the character is left out whole.
    std::size_t end = Longest;
    while (end > 0 && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80)
        --end;
    return "\"" + std::string(word.substr(0, end)) + "...\"";
}

std::string Fault(int lineNumber, std::string_view what)
{
    return "dialog template, line " + std::to_string(lineNumber) + ": " + std::string(what);
}

}  // namespace

// Returns the template itself so that calls can be chained. The parser's limits on ids,
// coordinates and item count are not applied here.
DialogTemplate& DialogTemplate::Add(ControlKind kind, int id, int x, int y, int w, int h,
    std::string_view text, std::uint32_t flags)
{
    items.push_back(DialogItem{kind, id, x, y, w, h, std::string(text), flags});
    return *this;
}

bool ParseDialogTemplate(std::string_view text, DialogTemplate& out, std::string& error)
{
    if (!ValidUtf8(text)) {
        error = "dialog template: the text is not UTF-8";
        return false;
    }
    DialogTemplate result;
    bool haveHeader = false;
    int lineNumber = 0;
    std::string_view rest = text;
    std::string_view line;
    while (TakeLine(rest, line)) {
        // Counted before blank lines are skipped, so the number in a message matches the line in
        // the source text.
        ++lineNumber;
        LineReader reader(line);
        if (reader.AtEnd())
            continue;
        const auto fail = [&](const std::string& what) {
            error = Fault(lineNumber, what);
            return false;
        };

        const std::string_view kindWord = reader.Word();
        if (!haveHeader) {
            if (kindWord != "dialog")
                return fail("expected the dialog line first");
            if (!reader.Number(1, DialogUnitLimit, result.width) ||
                !reader.Number(1, DialogUnitLimit, result.height)) {
                return fail("the dialog's width and height must be numbers from 1 to 32767");
            }
            if (!reader.Text(result.caption))
                return fail("expected the caption in double quotes");
            // An empty font family is refused, while the caption above may be empty.
            if (!reader.Text(result.fontFamily) || result.fontFamily.empty()) {
                return fail("expected the font family in double quotes");
            }
            if (!reader.Number(1, 144, result.fontPoints)) {
                return fail("the font size must be a number of points from 1 to 144");
            }
            if (!reader.AtEnd())
                return fail("unexpected text after the font size");
            haveHeader = true;
            continue;
        }

        // Past the header, "dialog" is no longer a known word: a second header line fails as an
        // unknown control kind.
        DialogItem item;
        bool known = false;
        for (const KindName& k : Kinds) {
            if (k.name == kindWord)
                item.kind = k.kind, known = true;
        }
        if (!known)
            return fail("unknown control kind " + Quoted(kindWord));
        // Tested before the item is added: the 1024th control is accepted, the 1025th is a fault.
        if (result.items.size() >= DialogItemLimit)
            return fail("too many controls");
        if (!reader.Number(-1, 65535, item.id)) {
            return fail("the control id must be a number from -1 to 65535");
        }
        if (!reader.Number(-DialogUnitLimit, DialogUnitLimit, item.x) ||
            !reader.Number(-DialogUnitLimit, DialogUnitLimit, item.y)) {
            return fail("the control's position must be two numbers");
        }
        if (!reader.Number(0, DialogUnitLimit, item.width) ||
            !reader.Number(0, DialogUnitLimit, item.height)) {
            return fail("the control's width and height must be numbers from 0 to 32767");
        }
        // The text is optional. If the next field does not begin with a quote, the item's text
        // stays empty and the field is read as a flag.
        if (reader.NextIsText() && !reader.Text(item.text)) {
            return fail("the control's text lacks its closing quote");
        }
        // Flags may come in any order, and repeating one changes nothing because they are combined
        // with OR. They are not checked against the control's kind.
        while (!reader.AtEnd()) {
            const std::string_view flagWord = reader.Word();
            bool flagKnown = false;
            for (const FlagName& f : Flags) {
                if (f.name == flagWord)
                    item.flags |= f.flag, flagKnown = true;
            }
            if (!flagKnown)
                return fail("unknown flag " + Quoted(flagWord));
        }
        result.items.push_back(std::move(item));
    }
    // Reached without a header when the input held nothing but blank lines or no lines at all.
    if (!haveHeader) {
        error = "dialog template: the text is empty";
        return false;
    }
    out = std::move(result);
    return true;
}

bool ParseDialogTemplate(
    std::span<const std::uint8_t> bytes, DialogTemplate& out, std::string& error)
{
    return ParseDialogTemplate(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), out, error);
}

}  // namespace platform
