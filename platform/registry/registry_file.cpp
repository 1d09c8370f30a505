#include "platform/registry/registry_file.h"

#include <charconv>
#include <cstddef>
#include <optional>

#include "platform/text/ascii.h"
#include "platform/text/lines.h"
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

// Reads a line piece by piece; every reader returns false on anything unexpected.
class LineReader {
public:
    explicit LineReader(std::string_view line)
        : line_(line)
    {
    }

    void SkipBlanks()
    {
        while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t'))
            ++pos_;
    }
    bool AtEnd() const { return pos_ == line_.size(); }

    std::string_view Word()
    {
        std::size_t start = pos_;
        while (pos_ < line_.size() && line_[pos_] >= 'a' && line_[pos_] <= 'z')
            ++pos_;
        return line_.substr(start, pos_ - start);
    }

    bool Expect(char c)
    {
        if (pos_ >= line_.size() || line_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }

    bool Quoted(std::string& out)
    {
        if (!Expect('"'))
            return false;
        while (pos_ < line_.size()) {
            char c = line_[pos_++];
            if (c == '"')
                return true;
            if (c != '\\') {
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                    return false;
                out += c;
                continue;
            }
            if (pos_ >= line_.size())
                return false;
            char e = line_[pos_++];
            switch (e) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                if (pos_ + 2 > line_.size())
                    return false;
                int high = HexDigit(line_[pos_]);
                int low = HexDigit(line_[pos_ + 1]);
                if (high < 0 || low < 0)
                    return false;
                out += static_cast<char>(high * 16 + low);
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
        const char* first = line_.data() + pos_;
        const char* last = line_.data() + line_.size();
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
    std::string_view line_;
    std::size_t pos_ = 0;
};

std::optional<RegistryValue> ParseLine(std::string_view line)
{
    LineReader reader(line);
    RegistryValue value;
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
    } else {
        std::string content;
        if (!reader.Quoted(content))
            return std::nullopt;
        value.data.assign(content.begin(), content.end());
    }
    reader.SkipBlanks();
    if (!reader.AtEnd())
        return std::nullopt;
    return value;
}

}  // namespace

const RegistryValue* RegistryValues::Find(std::string_view name) const
{
    for (const RegistryValue& value : values_) {
        if (EqualIgnoringCase(value.name, name))
            return &value;
    }
    return nullptr;
}

void RegistryValues::Set(RegistryValue value)
{
    for (RegistryValue& existing : values_) {
        if (EqualIgnoringCase(existing.name, value.name)) {
            existing.type = value.type;
            existing.data = std::move(value.data);
            return;
        }
    }
    values_.push_back(std::move(value));
}

RegistryText ParseRegistryText(std::string_view text)
{
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(ByteOrderMark))
        text.remove_prefix(ByteOrderMark.size());
    RegistryText result;
    std::string_view rest = text;
    std::string_view line;
    while (TakeLine(rest, line)) {
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        std::optional<RegistryValue> value = ParseLine(line.substr(first));
        if (value)
            result.values.Set(std::move(*value));
        else
            result.skippedLines.emplace_back(line);
    }
    return result;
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
