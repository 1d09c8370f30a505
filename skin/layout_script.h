#pragma once
// The layout scripts: TXT resources that say which face picture fills a window and
// which controls sit where on it. One reader of the format serves the dialogs, the
// main window's BUTTONS and the digit font's DIGITS. The readers give back the
// elements as data; the windows build their controls from them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"
#include "platform/resources/resource_module.h"

// The readers' line limits: a longer line is cut and its remainder read as the next
// words.
inline constexpr std::size_t DialogLineLimit = 1023;
inline constexpr std::size_t MainLineLimit = 254;

// A cursor over script text, bounded by its size (scripts are not terminated).
// Words are runs of anything but blanks, tabs and line ends. A number that is not
// there (the end, or letters) reads 0 and leaves the text where it was; from then on
// every number of the same reader reads 0, as a field-by-field scan stops at the
// first field it cannot convert.
class ScriptReader {
public:
    explicit ScriptReader(std::string_view text)
        : text_(text)
    {
    }

    bool AtEnd() const { return at_ >= text_.size(); }
    std::string_view Rest() const { return text_.substr(at_); }
    // Skips white space, then takes the word (cut at limit characters).
    std::string ReadWord(std::size_t limit = DialogLineLimit);
    // Skips white space, then an optional sign and decimal digits; saturates at the
    // limits of int. Sets ok to false when there was no number.
    int ReadInt(bool* ok = nullptr);
    // Skips white space and takes one character; false at the end.
    bool ReadChar(char& c);
    // Passes over n characters (fewer at the end).
    void Consume(std::size_t n);
    // Takes everything up to stop (which is consumed and not returned), at most
    // limit characters; when the limit comes first, stop is left in the text.
    std::string ReadUntil(char stop, std::size_t limit);
    // Whether a number has failed to read; after that words read empty too, until
    // the next element starts over.
    bool Failed() const { return failed_; }
    void ClearFailure() { failed_ = false; }

private:
    void SkipSpace();

    std::string_view text_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

// --- the elements ---

// `jbut` and `but`: a picture button (jbut: pictures NAME lit and NAME_ normal) or a
// bitmap button (but: bitmap resources id and id + 1).
struct ButtonElement {
    bool fromBitmaps = false;  // but
    std::string kind;          // "check", "radio", "left", "right", "type" or empty
    int state = -1;            // -1 plain push button; 0 for check and radio buttons
    std::string picture;       // jbut: the picture name; but: the name
    int id = 0;
    int x = 0;
    int y = 0;

    friend bool operator==(const ButtonElement&, const ButtonElement&) = default;
};

struct EditElement {
    std::string name;
    int readOnly = 0;  // 0 editable, any other number read-only
    int id = 0;
    platform::Rect rect;
    platform::Color textColor;
    platform::Color background;

    friend bool operator==(const EditElement&, const EditElement&) = default;
};

struct StaticElement {
    std::string name;
    platform::Rect rect;
    platform::Color color;

    friend bool operator==(const StaticElement&, const StaticElement&) = default;
};

// `image` (id 100); in a scroller block the picture is a number added to the
// scroller's position.
struct ImageElement {
    std::string picture;
    int x = 0;
    int y = 0;

    friend bool operator==(const ImageElement&, const ImageElement&) = default;
};

struct ListBoxElement {
    platform::Rect rect;
    platform::Color background;
    platform::Color text;
    platform::Color markedText;
    platform::Color selection;
    std::string scrollBarPicture;
    platform::Rect scrollBarRect;

    friend bool operator==(const ListBoxElement&, const ListBoxElement&) = default;
};

struct ProgressElement {
    std::string picture;
    int id = 0;
    int x = 0;
    int y = 0;

    friend bool operator==(const ProgressElement&, const ProgressElement&) = default;
};

// `text`: the window is (left, top, right, top + height), id 100.
struct TextElement {
    std::string name;
    platform::Rect rect;
    std::string picture;
    std::string caption;
    int number = 0;
    int height = 0;

    friend bool operator==(const TextElement&, const TextElement&) = default;
};

// `view`: the rest of the line, for the dialog's own hook.
struct ViewElement {
    std::string line;

    friend bool operator==(const ViewElement&, const ViewElement&) = default;
};

struct ScrollerImage {
    int number = 0;
    int x = 0;
    int y = 0;

    friend bool operator==(const ScrollerImage&, const ScrollerImage&) = default;
};

// `scroll{` ... `}`: its buttons (in order), pictures and entries.
struct ScrollerElement {
    std::vector<ButtonElement> buttons;
    std::vector<ScrollerImage> images;
    std::vector<std::string> entries;

    friend bool operator==(const ScrollerElement&, const ScrollerElement&) = default;
};

// Main window only.
struct DisplayElement {
    int x = 0;
    int y = 0;
    int divisor = 0;
    std::string name;

    friend bool operator==(const DisplayElement&, const DisplayElement&) = default;
};
struct ClockElement {
    platform::Rect clock;   // the Clock window
    platform::Rect digits;  // its digits view
    std::string font;

    friend bool operator==(const ClockElement&, const ClockElement&) = default;
};
struct LogElement {
    platform::Rect rect;
    std::string font;

    friend bool operator==(const LogElement&, const LogElement&) = default;
};
struct FiguresElement {
    platform::Rect rect;

    friend bool operator==(const FiguresElement&, const FiguresElement&) = default;
};

using DialogElement = std::variant<ButtonElement, EditElement, StaticElement, ImageElement,
    ListBoxElement, ProgressElement, TextElement, ViewElement, ScrollerElement>;
using MainElement = std::variant<ButtonElement, TextElement, DisplayElement, ClockElement,
    LogElement, FiguresElement>;

// The lists a dialog keeps its controls in. A re-layout counts each list before it
// reads the script, and afterwards destroys that many controls from the front of each,
// so that only the new script's controls remain.
enum class ControlKind { Button, Scroller, Text, Edit, Image, ListBox, Static, Progress, None };
ControlKind KindOf(const DialogElement& element);

// The element parsers: the fields of one element from the rest of its line, in the
// order of the format; missing trailing numbers read 0. Exposed for the controls
// that take a line from elsewhere.
ButtonElement ParseJbut(std::string_view line);
ButtonElement ParseBut(std::string_view line);
EditElement ParseEdit(std::string_view line);
TextElement ParseText(std::string_view line);
ListBoxElement ParseListBox(std::string_view line);
ProgressElement ParseProgress(std::string_view line);
ScrollerElement ParseScrollerBlock(std::string_view block);
DisplayElement ParseDisplay(std::string_view line);
ClockElement ParseClock(std::string_view line);
LogElement ParseLog(std::string_view line);
FiguresElement ParseFigures(std::string_view line);

// --- the readers ---

// The text of the TXT resource of that name (any case); nothing when it is missing.
std::optional<std::string_view> FindScript(
    std::string_view name, const platform::ResourceModule* module = nullptr);

struct FaceLine {
    std::string picture;
    int x = 0;
    int y = 0;

    friend bool operator==(const FaceLine&, const FaceLine&) = default;
};

// The dialog's first line: keyword (not compared), picture, x, y. A missing script
// shows "Cant find resourse NAME,type TXT" and gives nothing.
std::optional<FaceLine> ReadDialogFace(
    std::string_view scriptName, const platform::ResourceModule* module = nullptr);
FaceLine ReadDialogFaceText(std::string_view text);

// Every element line after the first, in script order; a line of an unknown word is
// skipped. Nothing (and no message) when the script is missing.
std::optional<std::vector<DialogElement>> ReadDialogElements(
    std::string_view scriptName, const platform::ResourceModule* module = nullptr);
std::vector<DialogElement> ReadDialogElementsText(std::string_view text);

struct MainLayout {
    std::string face;  // empty when the script has no face line
    std::vector<MainElement> elements;
};

// BUTTONS; nothing when it is missing (not reported: the main window then fails to
// build). Unknown words are passed over one by one.
std::optional<MainLayout> ReadMainLayout(
    std::string_view scriptName, const platform::ResourceModule* module = nullptr);
MainLayout ReadMainLayoutText(std::string_view text);
