#include "platform/registry/registry_file.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <optional>

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace platform {
namespace {

// Length of the well-formed multi-byte UTF-8 sequence starting at s[i], or 0. Such
// sequences are written as they are so that Russian texts stay readable in the file.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i)
{
    std::size_t end = i;
    DecodeUtf8(s, end);  // a byte that starts no such sequence moves on by one alone
    return end - i > 1 ? end - i : 0;
}

void AppendQuoted(std::string& out, std::string_view s)
{
    static const char Hex[] = "0123456789ABCDEF";
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        // Printable ASCII goes over in one piece.
        std::size_t plain = i;
        while (plain < s.size() && s[plain] >= 0x20 && s[plain] < 0x7F && s[plain] != '"' &&
            s[plain] != '\\')
            ++plain;
        out.append(s.substr(i, plain - i));
        i = plain;
        if (i >= s.size())
            break;
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            std::size_t length = Utf8SequenceLength(s, i);
            if (length > 0) {
                out.append(s.substr(i, length));
                i += length;
                continue;
            }
        }
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                out += "\\x";
                out += Hex[c >> 4];
                out += Hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Where the first byte at or after from stands for something else than itself inside
// quotes: a quote, a backslash, or a control byte other than tab (an error, and the
// end of the line). Eight bytes at a time, since a value may be megabytes long; the
// first flagged byte of a word is exact (the flags above it may not be).
std::size_t FirstSpecialByte(std::string_view s, std::size_t from)
{
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    constexpr std::uint64_t Highs = 0x8080808080808080ull;
    auto special = [](unsigned char u) { return u == '"' || u == '\\' || (u < 0x20 && u != '\t'); };
    std::size_t i = from;
    while (i + 8 <= s.size()) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        const std::uint64_t quotes = word ^ (Ones * '"');
        const std::uint64_t backslashes = word ^ (Ones * '\\');
        const std::uint64_t flags = (((word - Ones * 0x20) & ~word) |
                                        ((quotes - Ones) & ~quotes) |
                                        ((backslashes - Ones) & ~backslashes)) &
            Highs;
        if (flags == 0) {
            i += 8;
            continue;
        }
        // Little or big endian alike, look at the bytes from the first flagged one.
        std::size_t end = i + 8;
        for (; i < end; ++i) {
            if (special(static_cast<unsigned char>(s[i])))
                return i;
        }
    }
    for (; i < s.size(); ++i) {
        if (special(static_cast<unsigned char>(s[i])))
            return i;
    }
    return s.size();
}

// Takes nothing: a quoted string read into it is only checked.
struct CheckOnly {
    void push_back(char) {}
};

void AppendBytes(CheckOnly&, std::string_view) {}

void AppendBytes(std::string& out, std::string_view bytes) { out.append(bytes); }

void AppendBytes(std::vector<std::uint8_t>& out, std::string_view bytes)
{
    const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.data());
    out.insert(out.end(), first, first + bytes.size());
}

// Takes the next line off the front of text, up to a line feed, a carriage return
// and line feed, or a carriage return alone (a file from an old editor). False once
// text is used up.
bool TakeAnyLine(std::string_view& text, std::string_view& line)
{
    if (text.empty())
        return false;
    // Two searches for one byte each are far quicker than one for either byte, and a
    // line may be megabytes long.
    std::size_t end = text.find('\n');
    std::size_t cr = text.substr(0, end).find('\r');
    if (cr != std::string_view::npos)
        end = cr;
    if (end == std::string_view::npos) {
        line = text;
        text = {};
        return true;
    }
    line = text.substr(0, end);
    std::size_t next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n')
        ++next;
    text.remove_prefix(next);
    return true;
}

std::string LowerCase(std::string_view s)
{
    std::string lower(s);
    for (char& c : lower)
        c = AsciiLower(c);
    return lower;
}

// Reads a value's line piece by piece off the front of the text; every reader
// returns false on anything unexpected. A quoted string stops at a line end, which
// can only stand inside quotes as an escape.
class LineReader {
public:
    explicit LineReader(std::string_view text)
        : text_(text)
    {
    }

    void SkipBlanks()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
            ++pos_;
    }
    bool AtLineEnd() const
    {
        return pos_ == text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r';
    }
    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return text_.size() - pos_; }

    std::string_view Word()
    {
        std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] >= 'a' && text_[pos_] <= 'z')
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

    bool Expect(char c)
    {
        if (pos_ >= text_.size() || text_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }

    // A quoted string into out, a std::string or a byte vector.
    template <class Out>
    bool Quoted(Out& out)
    {
        if (!Expect('"'))
            return false;
        while (pos_ < text_.size()) {
            const std::size_t special = FirstSpecialByte(text_, pos_);
            AppendBytes(out, text_.substr(pos_, special - pos_));
            pos_ = special;
            if (pos_ >= text_.size())
                break;
            char c = text_[pos_++];
            if (c == '"')
                return true;
            if (c != '\\' || pos_ >= text_.size())
                return false;  // a control byte, or a backslash at the very end
            char e = text_[pos_++];
            switch (e) {
            case '\\':
                out.push_back('\\');
                break;
            case '"':
                out.push_back('"');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'x': {
                if (pos_ + 2 > text_.size())
                    return false;
                int high = HexDigit(text_[pos_]);
                int low = HexDigit(text_[pos_ + 1]);
                if (high < 0 || low < 0)
                    return false;
                out.push_back(static_cast<char>(high * 16 + low));
                pos_ += 2;
                break;
            }
            default:
                return false;
            }
        }
        return false;  // no closing quote
    }

    // A 32-bit number, written unsigned or with a minus sign.
    bool Number(std::uint32_t& out)
    {
        bool negative = Expect('-');
        const char* first = text_.data() + pos_;
        const char* last = text_.data() + text_.size();
        std::uint64_t magnitude = 0;
        auto [end, error] = std::from_chars(first, last, magnitude);
        if (error != std::errc() || end == first)
            return false;
        pos_ += static_cast<std::size_t>(end - first);
        if (negative ? magnitude > 0x80000000ull : magnitude > 0xFFFFFFFFull)
            return false;
        out = static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude);
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The value on the line at the front of text, and in length the line's bytes (its
// end not counted); nothing when the line holds no value. With encoded given, a text
// or bytes value is only checked and encoded receives its quoted string, quotes and
// all, to be decoded later.
std::optional<RegistryValue> ParseLine(
    std::string_view text, std::size_t& length, std::string_view* encoded)
{
    LineReader reader(text);
    RegistryValue value;
    reader.SkipBlanks();
    std::string_view kind = reader.Word();
    if (kind == "number")
        value.type = RegistryType::Number;
    else if (kind == "text")
        value.type = RegistryType::Text;
    else if (kind == "bytes")
        value.type = RegistryType::Bytes;
    else
        return std::nullopt;
    reader.SkipBlanks();
    if (!reader.Quoted(value.name))
        return std::nullopt;
    reader.SkipBlanks();
    if (!reader.Expect('='))
        return std::nullopt;
    reader.SkipBlanks();
    if (value.type == RegistryType::Number) {
        std::uint32_t n = 0;
        if (!reader.Number(n))
            return std::nullopt;
        value.data = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
            static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
    } else if (encoded != nullptr) {
        const std::size_t start = reader.Position();
        CheckOnly check;
        if (!reader.Quoted(check))
            return std::nullopt;
        *encoded = text.substr(start, reader.Position() - start);
    } else {
        value.data.reserve(reader.Remaining());
        if (!reader.Quoted(value.data))
            return std::nullopt;
    }
    reader.SkipBlanks();
    if (!reader.AtLineEnd())
        return std::nullopt;
    length = reader.Position();
    return value;
}

}  // namespace

const RegistryValue* RegistryValues::Find(std::string_view name) const
{
    auto found = index_.find(LowerCase(name));
    if (found == index_.end())
        return nullptr;
    Decode(found->second);
    return &values_[found->second];
}

void RegistryValues::Set(RegistryValue value)
{
    auto [at, added] = index_.try_emplace(LowerCase(value.name), values_.size());
    if (added) {
        values_.push_back(std::move(value));
        encoded_.emplace_back();
        return;
    }
    RegistryValue& existing = values_[at->second];
    existing.type = value.type;
    existing.data = std::move(value.data);
    encoded_[at->second] = {};
}

const std::vector<RegistryValue>& RegistryValues::All() const
{
    for (std::size_t at = 0; at < values_.size(); ++at)
        Decode(at);
    return values_;
}

void RegistryValues::Decode(std::size_t at) const
{
    std::string_view& encoded = encoded_[at];
    if (encoded.data() == nullptr)
        return;
    std::vector<std::uint8_t>& data = values_[at].data;
    data.reserve(encoded.size());
    LineReader reader(encoded);
    reader.Quoted(data);  // checked when it was parsed
    encoded = {};
}

// Reads a key's text into its values; with a source that holds the text, the values
// keep their place in it instead of their bytes.
class RegistryParser {
public:
    static RegistryText Parse(std::string_view text, std::shared_ptr<const std::string> source)
    {
        constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
        if (text.starts_with(ByteOrderMark))
            text.remove_prefix(ByteOrderMark.size());
        RegistryText result;
        RegistryValues& values = result.values;
        std::string_view rest = text;
        while (!rest.empty()) {
            // Most lines are values, read straight off the text: a value of megabytes
            // is looked at once. Anything else is taken as a line and sorted out.
            std::size_t length = 0;
            std::string_view encoded;
            if (std::optional<RegistryValue> value =
                    ParseLine(rest, length, source ? &encoded : nullptr)) {
                std::string key = LowerCase(value->name);
                values.Set(std::move(*value));
                if (encoded.data() != nullptr)
                    values.encoded_[values.index_[key]] = encoded;
                rest.remove_prefix(length);
                if (rest.starts_with("\r\n"))
                    rest.remove_prefix(2);
                else if (!rest.empty())
                    rest.remove_prefix(1);
                continue;
            }
            std::string_view line;
            TakeAnyLine(rest, line);
            std::size_t first = line.find_first_not_of(" \t");
            if (first != std::string_view::npos && line[first] != '#')
                result.skippedLines.emplace_back(line);
        }
        if (source && std::any_of(values.encoded_.begin(), values.encoded_.end(),
                          [](std::string_view e) { return e.data() != nullptr; }))
            values.source_ = std::move(source);
        return result;
    }
};

RegistryText ParseRegistryText(std::string_view text) { return RegistryParser::Parse(text, nullptr); }

RegistryText ParseRegistryText(std::shared_ptr<const std::string> text)
{
    const std::string_view view = text ? std::string_view(*text) : std::string_view();
    return RegistryParser::Parse(view, std::move(text));
}

std::string FormatRegistryText(const RegistryValues& values)
{
    std::string out =
        "# Pallomar settings, one value a line: number, text or bytes, \"name\" = value.\n"
        "# In quotes \\\\ \\\" \\n \\r \\t and \\xHH stand for single bytes.\n";
    for (const RegistryValue& value : values.All()) {
        std::string_view data(reinterpret_cast<const char*>(value.data.data()), value.data.size());
        switch (value.type) {
        case RegistryType::Number: {
            std::uint32_t n = 0;
            for (std::size_t i = 0; i < 4 && i < value.data.size(); ++i) {
                n |= static_cast<std::uint32_t>(value.data[i]) << (8 * i);
            }
            out += "number ";
            AppendQuoted(out, value.name);
            out += " = ";
            out += std::to_string(n);
            break;
        }
        case RegistryType::Text:
        case RegistryType::Bytes:
            out += value.type == RegistryType::Text ? "text " : "bytes ";
            AppendQuoted(out, value.name);
            out += " = ";
            AppendQuoted(out, data);
            break;
        }
        out += '\n';
    }
    return out;
}

}  // namespace platform
