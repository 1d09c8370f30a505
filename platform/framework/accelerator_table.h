#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/message.h"

namespace platform {

// One entry: a letter, digit or function key with modifier bits (modifier::Ctrl,
// Shift, Alt), and the command it gives.
struct Accelerator {
    Key key = Key::None;
    std::uint32_t modifiers = 0;
    int command = 0;
};

// A keyboard accelerator table: key combinations turned into command ids before
// the key reaches any window. The first entry that matches wins.
class AcceleratorTable {
public:
    AcceleratorTable() = default;
    explicit AcceleratorTable(std::vector<Accelerator> entries)
        : entries_(std::move(entries))
    {
    }

    // Reads the text form ("Ctrl+F 1031", one a line, '#' lines and blank lines
    // skipped). On failure returns false, leaves the table unchanged and names the
    // line and the fault in error.
    bool Parse(std::string_view text, std::string& error);
    bool Parse(std::span<const std::uint8_t> bytes, std::string& error);

    // The command for a key pressed with exactly those modifiers, or 0 when none
    // matches.
    int Find(Key key, std::uint32_t modifiers) const;

    const std::vector<Accelerator>& Entries() const { return entries_; }
    bool Empty() const { return entries_.empty(); }

private:
    std::vector<Accelerator> entries_;
};

}  // namespace platform
