/*
 * Turns layout script text into lists of plain element structs. A ScriptReader cursor moves once
 * through the whole text; the readers take a keyword from it, cut out the rest of that element's
 * line and hand it to the matching parser, which runs a second ScriptReader over just that piece.
 * A field that fails to convert therefore spoils its own element and not the one after it. Parsers
 * report no errors: a bad or missing field shows up as 0 or an empty string. Words are copied into
 * the elements, so a layout does not depend on the script's bytes once it is read.
 */
#include "skin/layout_script.h"

#include <algorithm>
#include <climits>

#include "skin/error_report.h"

namespace {

// Line ends count as blanks too, so ReadWord and ReadInt run on into the next line unless the
// caller has cut the line out first.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Clamps before the narrowing cast: 300 becomes 255 and -5 becomes 0, where the cast alone would
// turn 300 into 44.
std::uint8_t Channel(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

platform::Color ReadColor(ScriptReader& r)
{
    // Read into locals first because C++ does not fix the order in which function arguments are
    // evaluated; three ReadInt calls inside Rgb() could swap the channels.
    const int red = r.ReadInt();
    const int green = r.ReadInt();
    const int blue = r.ReadInt();
    return platform::Rgb(Channel(red), Channel(green), Channel(blue));
}

// The four numbers are the edges themselves, not a corner and a size. Once one fails to read, it
// and the edges after it are 0.
platform::Rect ReadRect(ScriptReader& r)
{
    platform::Rect rect;
    rect.left = r.ReadInt();
    rect.top = r.ReadInt();
    rect.right = r.ReadInt();
    rect.bottom = r.ReadInt();
    return rect;
}

// Both tests compare exact lower-case words, so "Check" is taken as a picture name.
bool IsToggleKind(std::string_view word) { return word == "check" || word == "radio"; }
bool IsScrollKind(std::string_view word)
{
    return word == "left" || word == "right" || word == "type";
}

ImageElement ReadImageFields(ScriptReader& r)
{
    ImageElement image;
    image.picture = r.ReadWord();
    image.x = r.ReadInt();
    image.y = r.ReadInt();
    return image;
}

StaticElement ReadStaticFields(ScriptReader& r)
{
    StaticElement element;
    element.name = r.ReadWord();
    element.rect = ReadRect(r);
    element.color = ReadColor(r);
    return element;
}

}  // namespace

// --- ScriptReader ---

void ScriptReader::SkipSpace()
{
    while (at_ < text_.size() && IsSpace(text_[at_]))
        ++at_;
}

// A failed reader returns an empty word without moving the cursor, so a loop over words must call
// ClearFailure or make progress some other way. The limit counts from the first character after
// the white space: with a limit of 254, a word of 300 characters comes back as 254 and then 46.
std::string ScriptReader::ReadWord(std::size_t limit)
{
    if (failed_)
        return {};
    SkipSpace();
    const std::size_t start = at_;
    while (at_ < text_.size() && !IsSpace(text_[at_]) && at_ - start < limit)
        ++at_;
    return std::string(text_.substr(start, at_ - start));
}

int ScriptReader::ReadInt(bool* ok)
{
    // Cleared up front so that both failure exits below leave it false.
    if (ok != nullptr)
        *ok = false;
    if (failed_)
        return 0;
    SkipSpace();
    // Works on a copy of the cursor, so that a sign with no digit after it stays in the text when
    // the read fails.
    std::size_t p = at_;
    bool negative = false;
    if (p < text_.size() && (text_[p] == '-' || text_[p] == '+'))
        negative = text_[p++] == '-';
    if (p >= text_.size() || text_[p] < '0' || text_[p] > '9') {
        // Failure sticks: for "10 x 30" the three reads give 10, 0 and 0, and the 30 is not taken
        // for the second field.
        failed_ = true;
        return 0;
    }
    long long value = 0;
    // Capping at INT_MAX + 1 on each digit keeps long digit runs from overflowing, and leaves just
    // enough room for INT_MIN: "-2147483648" reads exactly, while "99999999999" ends as
    // 2147483647.
    for (; p < text_.size() && text_[p] >= '0' && text_[p] <= '9'; ++p)
        value = std::min<long long>(value * 10 + (text_[p] - '0'), INT_MAX + 1LL);
    // Stops right behind the last digit: "12ab" gives 12 and leaves "ab" for the next read.
    at_ = p;
    if (ok != nullptr)
        *ok = true;
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(std::min<long long>(value, INT_MAX));
}

// Reaching the end is not a failure here: c keeps its old value and Failed() does not change.
bool ScriptReader::ReadChar(char& c)
{
    if (failed_)
        return false;
    SkipSpace();
    if (at_ >= text_.size())
        return false;
    c = text_[at_++];
    return true;
}

// The cursor must not pass the end of the text, because Rest() calls substr, which throws for a
// start beyond the size.
void ScriptReader::Consume(std::size_t n) { at_ = std::min(text_.size(), at_ + n); }

// Unlike ReadWord, this neither skips leading white space nor looks at the failure flag, so
// callers step over the blank after a keyword themselves.
std::string ScriptReader::ReadUntil(char stop, std::size_t limit)
{
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] != stop && at_ - start < limit)
        ++at_;
    std::string taken(text_.substr(start, at_ - start));
    // Tested after the loop, so text of exactly limit characters followed by stop still has its
    // stop consumed.
    if (at_ < text_.size() && text_[at_] == stop)
        ++at_;
    return taken;
}

// --- element parsers ---

ButtonElement ParseJbut(std::string_view line)
{
    ScriptReader r(line);
    ButtonElement button;
    // 1. check or radio; 2. the scroller role; 3. the picture name and numbers.
    std::string word = r.ReadWord();
    // Both prefixes may appear together: "check type PIC 5 10 20" ends with kind "type", state 0,
    // picture PIC, id 5 and position (10, 20). The scroller role overwrites the kind, but the
    // state set here stays.
    if (IsToggleKind(word)) {
        button.kind = word;
        button.state = 0;
        r.Consume(1);
        word = r.ReadWord();
    }
    if (IsScrollKind(word)) {
        button.kind = word;
        r.Consume(1);
        word = r.ReadWord();
    }
    button.picture = word;
    button.id = r.ReadInt();
    button.x = r.ReadInt();
    button.y = r.ReadInt();
    return button;
}

ButtonElement ParseBut(std::string_view line)
{
    // Scroller roles are not looked for on these lines: in "left 5 1 2" the word left is the name.
    ScriptReader r(line);
    ButtonElement button;
    button.fromBitmaps = true;
    // With check or radio the next word is both the kind and the name.
    std::string word = r.ReadWord();
    if (IsToggleKind(word)) {
        r.Consume(1);
        word = r.ReadWord();
        button.kind = word;
        button.state = 0;
    }
    button.picture = word;
    button.id = r.ReadInt();
    button.x = r.ReadInt();
    button.y = r.ReadInt();
    return button;
}

EditElement ParseEdit(std::string_view line)
{
    // Thirteen fields in fixed order; a line that stops after the rectangle gives black for both
    // colours.
    ScriptReader r(line);
    EditElement edit;
    edit.name = r.ReadWord();
    edit.readOnly = r.ReadInt();
    edit.id = r.ReadInt();
    edit.rect = ReadRect(r);
    edit.textColor = ReadColor(r);
    edit.background = ReadColor(r);
    return edit;
}

TextElement ParseText(std::string_view line)
{
    ScriptReader r(line);
    TextElement text;
    text.name = r.ReadWord();
    text.rect = ReadRect(r);
    text.picture = r.ReadWord();
    // The caption is a single word. A second word in its place makes the number fail, which leaves
    // the height 0 as well.
    text.caption = r.ReadWord();
    text.number = r.ReadInt();
    text.height = r.ReadInt();
    return text;
}

ListBoxElement ParseListBox(std::string_view line)
{
    ScriptReader r(line);
    ListBoxElement list;
    // The scroll bar's picture comes after sixteen numbers; if one of them is bad, the picture is
    // empty and its rectangle all zeros.
    list.rect = ReadRect(r);
    list.background = ReadColor(r);
    list.text = ReadColor(r);
    list.markedText = ReadColor(r);
    list.selection = ReadColor(r);
    list.scrollBarPicture = r.ReadWord();
    list.scrollBarRect = ReadRect(r);
    return list;
}

ProgressElement ParseProgress(std::string_view line)
{
    ScriptReader r(line);
    ProgressElement progress;
    progress.picture = r.ReadWord();
    progress.id = r.ReadInt();
    progress.x = r.ReadInt();
    progress.y = r.ReadInt();
    return progress;
}

ScrollerElement ParseScrollerBlock(std::string_view block)
{
    ScriptReader r(block);
    ScrollerElement scroller;
    while (!r.AtEnd()) {
        // The image and scrollsize fields are read with this same reader, so a bad number there
        // would otherwise make the later keywords of the block read empty.
        r.ClearFailure();
        const std::string word = r.ReadWord();
        r.Consume(1);
        if (word == "jbut" || word == "but") {
            const std::string line = r.ReadUntil('\r', DialogLineLimit);
            scroller.buttons.push_back(word == "jbut" ? ParseJbut(line) : ParseBut(line));
        } else if (word == "image") {
            ScrollerImage image;
            image.number = r.ReadInt();
            image.x = r.ReadInt();
            image.y = r.ReadInt();
            scroller.images.push_back(image);
        } else if (word == "scrollsize") {
            const int count = r.ReadInt();
            // A count of zero or less gives no entries, and one larger than the block stops at its
            // end.
            for (int i = 0; i < count; ++i) {
                // For the first entry this passes the carriage return after the count, so the
                // entry starts with a line feed, removed below. For later entries ReadUntil has
                // already taken the carriage return, and this passes the line feed.
                r.Consume(1);
                if (r.AtEnd())
                    break;
                std::string entry = r.ReadUntil('\r', DialogLineLimit);
                // The line feed of the line before is not part of the entry.
                if (!entry.empty() && entry.front() == '\n')
                    entry.erase(0, 1);
                scroller.entries.push_back(std::move(entry));
            }
        }
        r.Consume(1);
    }
    return scroller;
}

DisplayElement ParseDisplay(std::string_view line)
{
    ScriptReader r(line);
    DisplayElement display;
    // The name comes last, so a bad number before it leaves it empty too.
    display.x = r.ReadInt();
    display.y = r.ReadInt();
    display.divisor = r.ReadInt();
    display.name = r.ReadWord();
    return display;
}

ClockElement ParseClock(std::string_view line)
{
    ScriptReader r(line);
    ClockElement clock;
    clock.clock = ReadRect(r);
    clock.digits = ReadRect(r);
    clock.font = r.ReadWord();
    return clock;
}

LogElement ParseLog(std::string_view line)
{
    ScriptReader r(line);
    LogElement log;
    log.rect = ReadRect(r);
    log.font = r.ReadWord();
    return log;
}

FiguresElement ParseFigures(std::string_view line)
{
    ScriptReader r(line);
    FiguresElement figures;
    figures.rect = ReadRect(r);
    return figures;
}

ControlKind KindOf(const DialogElement& element)
{
    // std::visit needs an overload for each alternative, so a type added to DialogElement does not
    // compile until it is given a kind here.
    struct Visitor {
        ControlKind operator()(const ButtonElement&) const { return ControlKind::Button; }
        ControlKind operator()(const EditElement&) const { return ControlKind::Edit; }
        ControlKind operator()(const StaticElement&) const { return ControlKind::Static; }
        ControlKind operator()(const ImageElement&) const { return ControlKind::Image; }
        ControlKind operator()(const ListBoxElement&) const { return ControlKind::ListBox; }
        ControlKind operator()(const ProgressElement&) const { return ControlKind::Progress; }
        ControlKind operator()(const TextElement&) const { return ControlKind::Text; }
        ControlKind operator()(const ViewElement&) const { return ControlKind::None; }
        ControlKind operator()(const ScrollerElement&) const { return ControlKind::Scroller; }
    };
    return std::visit(Visitor{}, element);
}

// --- readers ---

std::optional<std::string_view> FindScript(
    std::string_view name, const platform::ResourceModule* module)
{
    const platform::Resource* resource = platform::FindResourceIn(module, "txt", name);
    if (resource == nullptr)
        return std::nullopt;
    // A view of the resource's own bytes, not a copy; it must not outlive them.
    return std::string_view(
        reinterpret_cast<const char*>(resource->bytes.data()), resource->bytes.size());
}

FaceLine ReadDialogFaceText(std::string_view text)
{
    ScriptReader r(text);
    FaceLine face;
    r.ReadWord();  // the keyword, not compared
    // With the numbers left out, as in "face PIC" followed by a jbut line, the read of x stops at
    // the j and both coordinates are 0.
    face.picture = r.ReadWord();
    face.x = r.ReadInt();
    face.y = r.ReadInt();
    return face;
}

std::optional<FaceLine> ReadDialogFace(
    std::string_view scriptName, const platform::ResourceModule* module)
{
    const std::optional<std::string_view> text = FindScript(scriptName, module);
    if (!text) {
        ReportSkinError("Cant find resourse " + std::string(scriptName) + ",type TXT");
        return std::nullopt;
    }
    return ReadDialogFaceText(*text);
}

std::vector<DialogElement> ReadDialogElementsText(std::string_view text)
{
    std::vector<DialogElement> elements;
    ScriptReader r(text);
    // The face line: up to the first carriage return, then its line feed.
    r.ReadUntil('\r', text.size());
    r.Consume(1);
    while (!r.AtEnd()) {
        r.ClearFailure();
        const std::string word = r.ReadWord();
        // Passes just the one blank after the keyword; a view line keeps further blanks, since its
        // text is stored as it stands.
        r.Consume(1);
        if (word == "scroll{") {
            // The step above took the carriage return after the brace, this one takes the line
            // feed. The block itself spans several lines, so it is cut at the closing brace.
            r.Consume(1);
            const std::string block = r.ReadUntil('}', DialogLineLimit);
            r.Consume(2);
            elements.emplace_back(ParseScrollerBlock(block));
        } else if (word == "but" || word == "jbut") {
            // The line feed stays in the text here; the next ReadWord skips it as white space.
            const std::string line = r.ReadUntil('\r', DialogLineLimit);
            elements.emplace_back(word == "jbut" ? ParseJbut(line) : ParseBut(line));
        } else if (word == "text" || word == "edit" || word == "view" || word == "listbox" ||
            word == "progress") {
            const std::string line = r.ReadUntil('\r', DialogLineLimit);
            r.Consume(1);
            if (word == "text")
                elements.emplace_back(ParseText(line));
            else if (word == "edit")
                elements.emplace_back(ParseEdit(line));
            else if (word == "view")
                elements.emplace_back(ViewElement{line});
            else if (word == "listbox")
                elements.emplace_back(ParseListBox(line));
            else
                elements.emplace_back(ParseProgress(line));
        } else if (word == "image" || word == "static") {
            // Read from their own line, so that a bad field cannot take the next
            // line with it; a sound line reads the same as field by field.
            const std::string line = r.ReadUntil('\r', DialogLineLimit);
            r.Consume(1);
            ScriptReader fields(line);
            if (word == "image")
                elements.emplace_back(ReadImageFields(fields));
            else
                elements.emplace_back(ReadStaticFields(fields));
        } else if (!word.empty()) {
            // The limit is the whole text's size: with DialogLineLimit, the remainder of a long
            // line would be read as new keywords.
            r.ReadUntil('\r', text.size());
            r.Consume(1);
        }
    }
    return elements;
}

std::optional<std::vector<DialogElement>> ReadDialogElements(
    std::string_view scriptName, const platform::ResourceModule* module)
{
    const std::optional<std::string_view> text = FindScript(scriptName, module);
    if (!text)
        return std::nullopt;
    return ReadDialogElementsText(*text);
}

MainLayout ReadMainLayoutText(std::string_view text)
{
    MainLayout layout;
    ScriptReader r(text);
    while (!r.AtEnd()) {
        r.ClearFailure();
        const std::string word = r.ReadWord(MainLineLimit);
        if (word == "face") {
            // If there are several face lines, the last one wins.
            layout.face = r.ReadWord(MainLineLimit);
            r.Consume(2);
            continue;
        }
        // A but line is not among the main window's elements. Since only the unknown word itself
        // is passed over, a known keyword further along the same line still starts an element.
        const bool known = word == "text" || word == "jbut" || word == "display" ||
            word == "clock" || word == "log" || word == "figs";
        if (!known)
            continue;  // passed over word by word
        r.Consume(1);
        // Cut at MainLineLimit, shorter than the dialogs' limit; the parser sees only this piece.
        const std::string line = r.ReadUntil('\r', MainLineLimit);
        r.Consume(1);
        if (word == "text")
            layout.elements.emplace_back(ParseText(line));
        else if (word == "jbut")
            layout.elements.emplace_back(ParseJbut(line));
        else if (word == "display")
            layout.elements.emplace_back(ParseDisplay(line));
        else if (word == "clock")
            layout.elements.emplace_back(ParseClock(line));
        else if (word == "log")
            layout.elements.emplace_back(ParseLog(line));
        else
            layout.elements.emplace_back(ParseFigures(line));
    }
    return layout;
}

std::optional<MainLayout> ReadMainLayout(
    std::string_view scriptName, const platform::ResourceModule* module)
{
    const std::optional<std::string_view> text = FindScript(scriptName, module);
    if (!text)
        return std::nullopt;
    return ReadMainLayoutText(*text);
}
