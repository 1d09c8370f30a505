/*
 * Turns the text form of a key table into entries and looks up pressed keys in them. Parse cuts
 * the text into lines, hands the part before the first blank to ParseKey and reads the rest as the
 * command number; Find scans the entries in the order of the text. New entries are gathered aside
 * and replace the old ones only after the last line has passed.
 */
#include "platform/framework/accelerator_table.h"

#include <algorithm>
#include <charconv>

#include "platform/text/ascii.h"
#include "platform/text/lines.h"

namespace platform {

namespace {

// "Ctrl+Shift+F", "Alt+3", "F5": modifiers in any order, then one key.
bool ParseKey(std::string_view keyText, Accelerator& out)
{
    while (true) {
        // Each round takes one modifier off the front: "Ctrl+Shift+F" loses "Ctrl+", then
        // "Shift+", and leaves "F". A plus sign at the very end separates nothing, so "Ctrl+"
        // leaves the loop whole and is refused as a key.
        const std::size_t plus = keyText.find('+');
        if (plus == std::string_view::npos || plus + 1 == keyText.size())
            break;
        const std::string_view word = keyText.substr(0, plus);
        if (EqualIgnoringCase(word, "ctrl")) {
            out.modifiers |= modifier::Ctrl;
        } else if (EqualIgnoringCase(word, "shift")) {
            out.modifiers |= modifier::Shift;
        } else if (EqualIgnoringCase(word, "alt")) {
            out.modifiers |= modifier::Alt;
        } else {
            return false;
        }
        keyText.remove_prefix(plus + 1);
    }
    if (keyText.size() == 1) {
        const char c = keyText[0];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out.key = KeyOfChar(c);
            return true;
        }
        return false;
    }
    if (keyText.size() >= 2 && (keyText[0] == 'F' || keyText[0] == 'f')) {
        int n = 0;
        const auto [end, ec] =
            std::from_chars(keyText.data() + 1, keyText.data() + keyText.size(), n);
        // The digits must reach the end of the text, so "F5x" is refused. "F5" gives Key::F1 + 4,
        // which relies on the function keys having consecutive values.
        if (ec == std::errc{} && end == keyText.data() + keyText.size() && n >= 1 && n <= 12) {
            out.key = static_cast<Key>(static_cast<std::uint32_t>(Key::F1) + n - 1);
            return true;
        }
    }
    return false;
}

}  // namespace

bool AcceleratorTable::Parse(std::string_view text, std::string& error)
{
    std::vector<Accelerator> entries;
    int lineNumber = 0;
    std::string_view rest = text;
    std::string_view line;
    while (TakeLine(rest, line)) {
        // Skipped lines are counted too, so the number in an error matches the line in the text.
        ++lineNumber;
        line = TrimBlanks(line);
        if (line.empty() || line.front() == '#')
            continue;

        const std::string where = "accelerator table, line " + std::to_string(lineNumber) + ": ";
        const std::size_t blank = line.find_first_of(" \t");
        if (blank == std::string_view::npos) {
            error = where + "expected a key and a command id";
            return false;
        }
        Accelerator entry;
        if (!ParseKey(line.substr(0, blank), entry)) {
            error = where + "unknown key \"" +
                std::string(line.substr(0, std::min<std::size_t>(blank, 40))) + "\"";
            return false;
        }
        const std::string_view number = TrimBlanks(line.substr(blank));
        const auto [ptr, ec] =
            std::from_chars(number.data(), number.data() + number.size(), entry.command);
        // from_chars stops at the first character that is no digit, so the end check refuses "1031
        // x"; a number too large for an int sets the error code. Zero must stay out because Find
        // returns it for no match.
        if (ec != std::errc{} || ptr != number.data() + number.size() || entry.command < 1 ||
            entry.command > 65535) {
            error = where + "the command id must be a number from 1 to 65535";
            return false;
        }
        entries.push_back(entry);
    }
    entries_ = std::move(entries);
    return true;
}

bool AcceleratorTable::Parse(std::span<const std::uint8_t> bytes, std::string& error)
{
    return Parse(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

int AcceleratorTable::Find(Key key, std::uint32_t modifiers) const
{
    // Other modifier bits are ignored, but these three must match exactly: Ctrl+Shift+F does not
    // set off an entry for Ctrl+F.
    modifiers &= modifier::Ctrl | modifier::Shift | modifier::Alt;
    for (const Accelerator& a : entries_) {
        if (a.key == key && a.modifiers == modifiers)
            return a.command;
    }
    return 0;
}

}  // namespace platform
