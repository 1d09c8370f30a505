#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// The three kinds of value a key holds.
enum class RegistryType : std::uint8_t { Number, Text, Bytes };

// One value. A number keeps its 4 bytes little-endian; a text keeps its characters
// without the terminating zero that readers see; bytes are kept as they are.
struct RegistryValue {
    std::string name;
    RegistryType type = RegistryType::Number;
    std::vector<std::uint8_t> data;

    bool operator==(const RegistryValue&) const = default;
};

// The values of one key in file order. Names compare without regard to ASCII case
// and keep the case they were first written with. A name is found through an index,
// so a key of many thousand values reads and writes as quickly as a small one.
//
// Values parsed from a file the key owns keep only their place in it until they are
// first looked at: a value of many megabytes that nobody reads costs one scan of its
// bytes and no copy. Looking decodes, so even the const members are not to be used
// from two threads at once.
class RegistryValues {
public:
    const RegistryValue* Find(std::string_view name) const;
    // Replaces the value of that name or appends a new one.
    void Set(RegistryValue value);
    // Every value, decoded.
    const std::vector<RegistryValue>& All() const;
    bool operator==(const RegistryValues& other) const { return All() == other.All(); }

private:
    friend class RegistryParser;
    void Decode(std::size_t at) const;

    mutable std::vector<RegistryValue> values_;
    // Per value: its text between the quotes in source_ while it is not decoded yet
    // (null data once it is).
    mutable std::vector<std::string_view> encoded_;
    std::shared_ptr<const std::string> source_;
    std::unordered_map<std::string, std::size_t> index_;  // lower-case name -> position
};

// The key's file is text, one value a line, so that people can read and mend it:
//   number "Preferences/Use Book" = 1
//   text "skin\\board" = "skin\\skin01.dll"
//   bytes "game1" = "1. e4 e5\r\n"
// Inside quotes \\ \" \n \r \t and \xHH stand for bytes; every other byte from space
// up stands for itself, so any name, text and byte string survives. Lines end with a
// line feed, a carriage return and line feed, or a carriage return alone. Blank lines,
// lines starting with # and a leading UTF-8 byte-order mark are skipped. A line that
// is none of these and no value (a number out of range, an edit gone wrong) is
// skipped too and handed back as it stood, so that one bad line costs no other value.
struct RegistryText {
    RegistryValues values;
    std::vector<std::string> skippedLines;
};
RegistryText ParseRegistryText(std::string_view text);
// The same of a text the values keep: a text or bytes value is decoded when it is
// first looked at.
RegistryText ParseRegistryText(std::shared_ptr<const std::string> text);
std::string FormatRegistryText(const RegistryValues& values);

}  // namespace platform
