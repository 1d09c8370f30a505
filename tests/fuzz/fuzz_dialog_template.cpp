// Dialog templates come from resources; any byte sequence must be either read or
// refused with a message, never crash or hang, and a template read must write back
// to text that reads the same.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/controls/dialog_template.h"

namespace {

// The text form: a quote inside a text is written \" and every other byte as it is.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Gives one header line for the dialog and then one line per item. The framed field has no place
// in this text, though Same compares it, so the parser must arrive at the same value from the text
// alone.
std::string WriteDialogTemplate(const platform::DialogTemplate& t)
{
    // Indexed by the numeric value of item.kind, so the order here must follow that enumeration.
    static const char* const Kinds[] = {
        "button", "radio", "checkbox", "groupbox", "static", "edit", "listbox"};
    // A name's position is its bit number in item.flags: flags of 5 has bits 0 and 2 set and gives
    // " default border". A bit past the last name is not written, so the reread template would
    // differ and trap.
    static const char* const Flags[] = {
        "default", "group", "border", "tabstops", "notify", "vscroll", "readonly", "ownerdraw"};
    std::string out = "dialog " + std::to_string(t.width) + " " + std::to_string(t.height) + " " +
        Quoted(t.caption) + " " + Quoted(t.fontFamily) + " " + std::to_string(t.fontPoints) + "\n";
    for (const platform::DialogItem& item : t.items) {
        out += Kinds[static_cast<int>(item.kind)];
        for (int n : {item.id, item.x, item.y, item.width, item.height})
            out += " " + std::to_string(n);
        out += " " + Quoted(item.text);
        for (std::size_t bit = 0; bit < std::size(Flags); ++bit) {
            if (item.flags & (1u << bit))
                out += std::string(" ") + Flags[bit];
        }
        out += "\n";
    }
    return out;
}

bool Same(const platform::DialogTemplate& a, const platform::DialogTemplate& b)
{
    if (a.width != b.width || a.height != b.height || a.caption != b.caption ||
        a.fontFamily != b.fontFamily || a.fontPoints != b.fontPoints || a.framed != b.framed ||
        a.items.size() != b.items.size())
        return false;
    // The sizes were found equal above, so i is in range for b.items too.
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        const platform::DialogItem& x = a.items[i];
        const platform::DialogItem& y = b.items[i];
        if (x.kind != y.kind || x.id != y.id || x.x != y.x || x.y != y.y || x.width != y.width ||
            x.height != y.height || x.text != y.text || x.flags != y.flags)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::DialogTemplate t;
    std::string error;
    const bool ok =
        platform::ParseDialogTemplate(std::span<const std::uint8_t>(data, size), t, error);
    if (!ok) {
        // A refusal must carry a message and leave no half-read template behind: no items and a
        // width of 0.
        if (error.empty() || !t.items.empty() || t.width != 0)
            __builtin_trap();
        return 0;
    }
    for (const platform::DialogItem& item : t.items) {
        if (item.width < 0 || item.height < 0)
            __builtin_trap();
    }
    platform::DialogTemplate again;
    // Same runs only when the second parse succeeded; a refusal of the written text traps just as
    // a difference does.
    if (!platform::ParseDialogTemplate(WriteDialogTemplate(t), again, error) || !Same(again, t))
        __builtin_trap();
    return 0;
}
