#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

// Where values kept as their place in a file are read from when first looked at.
class RegistrySource {
public:
    virtual ~RegistrySource() = default;
    // The length bytes at offset into out, as they were when the values were read;
    // false when they are no longer there (the file changed meanwhile).
    virtual bool Read(std::uint64_t offset, std::size_t length, std::string& out) const = 0;
};

// The values of one key in file order. Names compare without regard to ASCII case
// and keep the case they were first written with. A name is found through an index,
// so a key of many thousand values reads and writes as quickly as a small one.
//
// Values parsed from a source keep only their place in it until they are first
// looked at: a value of many megabytes that nobody reads costs one scan of its bytes
// and no copy. Looking decodes, so even the const members are not to be used from
// two threads at once.
class RegistryValues {
public:
    // Null also when the value's bytes could no longer be read from the source;
    // Lost() then tells so.
    const RegistryValue* Find(std::string_view name) const;
    // Replaces the value of that name or appends a new one.
    void Set(RegistryValue value);
    // Every value, decoded (a value whose bytes are lost reads as empty).
    const std::vector<RegistryValue>& All() const;
    // Decodes every value; false when the bytes of one are lost. Check it before
    // writing the values anywhere.
    bool DecodeAll() const;
    bool Lost() const { return lost_; }
    bool Empty() const { return values_.empty(); }
    bool operator==(const RegistryValues& other) const { return All() == other.All(); }

private:
    friend class RegistryParser;
    // A value's quoted string in the source, quotes and all; length 0 once decoded.
    struct Place {
        std::uint64_t offset = 0;
        std::size_t length = 0;
    };
    bool Decode(std::size_t at) const;

    mutable std::vector<RegistryValue> values_;
    mutable std::vector<Place> places_;
    std::shared_ptr<const RegistrySource> source_;
    mutable bool lost_ = false;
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
// The same of a file read in pieces through read (into room of the given size: the
// bytes read, 0 at the end, -1 on a failure), its text and bytes values kept as
// their place in source. The file is never held whole: a value longer than a piece
// is checked as it goes by. Nothing when read failed. A skipped line longer than a
// piece is handed back cut to its first kilobyte.
using RegistryReader = std::function<long(char* room, std::size_t size)>;
std::optional<RegistryText> ParseRegistryFile(
    const RegistryReader& read, std::shared_ptr<const RegistrySource> source);
std::string FormatRegistryText(const RegistryValues& values);

}  // namespace platform
