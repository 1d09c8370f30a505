// Accelerator tables come from resources: any text must be read or refused with a
// message naming the line, a refused one leaves the table as it was, and a table
// read must write back to text that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/accelerator_table.h"

namespace {

std::string KeyText(platform::Key key)
{
    auto n = static_cast<std::uint32_t>(key);
    auto f1 = static_cast<std::uint32_t>(platform::Key::F1);
    if (n >= f1 && n <= static_cast<std::uint32_t>(platform::Key::F12))
        return "F" + std::to_string(n - f1 + 1);
    if ((n >= 'A' && n <= 'Z') || (n >= '0' && n <= '9'))
        return std::string(1, static_cast<char>(n));
    std::abort();  // the parser made a key its text form cannot name
}

std::string WriteTable(const std::vector<platform::Accelerator>& entries)
{
    std::string out;
    for (const platform::Accelerator& a : entries) {
        if (a.modifiers & platform::modifier::Ctrl)
            out += "Ctrl+";
        if (a.modifiers & platform::modifier::Shift)
            out += "Shift+";
        if (a.modifiers & platform::modifier::Alt)
            out += "Alt+";
        out += KeyText(a.key) + " " + std::to_string(a.command) + "\n";
    }
    return out;
}

bool Same(const std::vector<platform::Accelerator>& a, const std::vector<platform::Accelerator>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].modifiers != b[i].modifiers ||
            a[i].command != b[i].command)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<platform::Accelerator> before{
        {platform::Key::F1, platform::modifier::Ctrl, 7}};
    platform::AcceleratorTable table(before);
    std::string error;
    if (!table.Parse(text, error)) {
        if (error.rfind("accelerator table, line ", 0) != 0 || !Same(table.Entries(), before))
            std::abort();
        return 0;
    }
    for (const platform::Accelerator& a : table.Entries()) {
        if (a.command < 1 || a.command > 65535)
            std::abort();
        // The first entry of a key combination is the one found.
        for (const platform::Accelerator& first : table.Entries()) {
            if (first.key == a.key && first.modifiers == a.modifiers) {
                if (table.Find(a.key, a.modifiers) != first.command)
                    std::abort();
                break;
            }
        }
    }
    platform::AcceleratorTable again;
    if (!again.Parse(WriteTable(table.Entries()), error) || !Same(again.Entries(), table.Entries()))
        std::abort();
    return 0;
}
