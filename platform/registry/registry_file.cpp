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

// A line's start up to its value: the kind, the name and the equals sign, and the
// blanks after it.
std::optional<RegistryValue> ParseHead(LineReader& reader)
{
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
    return value;
}

// The value on the line at the front of text, and in length the line's bytes (its
// end not counted); nothing when the line holds no value. A text or bytes value is
// only checked: encoded receives its quoted string, quotes and all, to be decoded
// later.
std::optional<RegistryValue> ParseLine(
    std::string_view text, std::size_t& length, std::string_view& encoded)
{
    LineReader reader(text);
    std::optional<RegistryValue> value = ParseHead(reader);
    if (!value)
        return std::nullopt;
    if (value->type == RegistryType::Number) {
        std::uint32_t n = 0;
        if (!reader.Number(n))
            return std::nullopt;
        value->data = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
            static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
    } else {
        const std::size_t start = reader.Position();
        CheckOnly check;
        if (!reader.Quoted(check))
            return std::nullopt;
        encoded = text.substr(start, reader.Position() - start);
    }
    reader.SkipBlanks();
    if (!reader.AtLineEnd())
        return std::nullopt;
    length = reader.Position();
    return value;
}

// The file's bytes in pieces: one room of a fixed size, reused, that grows only for a
// line that must be held whole.
class PieceReader {
public:
    static constexpr std::size_t PieceBytes = 1 << 20;

    explicit PieceReader(const RegistryReader& read)
        : read_(read)
        , room_(new char[PieceBytes])
        , capacity_(PieceBytes)
    {
    }

    std::string_view Unread() const { return {room_.get() + begin_, end_ - begin_}; }
    // The file offset of Unread()'s first byte.
    std::uint64_t Offset() const { return base_ + begin_; }
    void Consume(std::size_t n) { begin_ += n; }
    bool AtEnd() const { return endOfFile_; }
    bool Full() const { return begin_ == 0 && end_ == capacity_; }

    // Reads more after the unread bytes, into more room when grow says so and the
    // room is full; false on a read failure.
    bool More(bool grow = false)
    {
        if (begin_ > 0) {
            std::memmove(room_.get(), room_.get() + begin_, end_ - begin_);
            base_ += begin_;
            end_ -= begin_;
            begin_ = 0;
        }
        if (end_ == capacity_) {
            if (!grow)
                return true;
            std::unique_ptr<char[]> larger(new char[capacity_ * 2]);
            std::memcpy(larger.get(), room_.get(), end_);
            room_ = std::move(larger);
            capacity_ *= 2;
        }
        const long n = read_(room_.get() + end_, capacity_ - end_);
        if (n < 0)
            return false;
        if (n == 0)
            endOfFile_ = true;
        end_ += static_cast<std::size_t>(n);
        return true;
    }

    // Makes at least one byte unread unless the file has ended; false on a read
    // failure.
    bool Peek()
    {
        while (begin_ == end_ && !endOfFile_) {
            if (!More())
                return false;
        }
        return true;
    }

private:
    const RegistryReader& read_;
    std::unique_ptr<char[]> room_;
    std::size_t capacity_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t base_ = 0;
    bool endOfFile_ = false;
};

// Where the first line of s ends (its line feed or carriage return), or npos.
std::size_t LineEnd(std::string_view s)
{
    std::size_t end = s.find('\n');
    std::size_t cr = s.substr(0, end).find('\r');
    return cr != std::string_view::npos ? cr : end;
}

}  // namespace

const RegistryValue* RegistryValues::Find(std::string_view name) const
{
    auto found = index_.find(LowerCase(name));
    if (found == index_.end() || !Decode(found->second))
        return nullptr;
    return &values_[found->second];
}

void RegistryValues::Set(RegistryValue value)
{
    auto [at, added] = index_.try_emplace(LowerCase(value.name), values_.size());
    if (added) {
        values_.push_back(std::move(value));
        places_.emplace_back();
        return;
    }
    RegistryValue& existing = values_[at->second];
    existing.type = value.type;
    existing.data = std::move(value.data);
    places_[at->second] = {};
}

const std::vector<RegistryValue>& RegistryValues::All() const
{
    DecodeAll();
    return values_;
}

bool RegistryValues::DecodeAll() const
{
    bool whole = true;
    for (std::size_t at = 0; at < values_.size(); ++at)
        whole = Decode(at) && whole;
    return whole;
}

bool RegistryValues::Decode(std::size_t at) const
{
    const Place place = places_[at];
    if (place.length == 0)
        return true;
    std::string encoded;
    std::vector<std::uint8_t>& data = values_[at].data;
    data.clear();
    bool read = source_ != nullptr && source_->Read(place.offset, place.length, encoded);
    if (read) {
        data.reserve(encoded.size());
        LineReader reader(encoded);
        read = reader.Quoted(data) && reader.Remaining() == 0;
    }
    if (!read) {
        data.clear();
        lost_ = true;
        return false;
    }
    places_[at] = {};
    return true;
}

namespace {

// The bytes of a text held in memory.
class TextSource : public RegistrySource {
public:
    explicit TextSource(std::shared_ptr<const std::string> text)
        : text_(std::move(text))
    {
    }
    bool Read(std::uint64_t offset, std::size_t length, std::string& out) const override
    {
        if (offset > text_->size() || length > text_->size() - offset)
            return false;
        out.assign(*text_, static_cast<std::size_t>(offset), length);
        return true;
    }

private:
    std::shared_ptr<const std::string> text_;
};

}  // namespace

// Reads a key's file in pieces into its values, which keep their place in it instead
// of their bytes.
class RegistryParser {
public:
    // With decode, every value is decoded at once and the source is not kept.
    static std::optional<RegistryText> Parse(
        const RegistryReader& read, std::shared_ptr<const RegistrySource> source, bool decode)
    {
        constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
        PieceReader in(read);
        RegistryText result;
        RegistryValues& values = result.values;
        while (in.Unread().size() < ByteOrderMark.size() && !in.AtEnd()) {
            if (!in.More())
                return std::nullopt;
        }
        if (in.Unread().starts_with(ByteOrderMark))
            in.Consume(ByteOrderMark.size());
        for (;;) {
            // A whole line and the byte after a carriage return, or a full room.
            std::string_view rest = in.Unread();
            std::size_t end = LineEnd(rest);
            while ((end == std::string_view::npos ||
                       (rest[end] == '\r' && end + 1 == rest.size())) &&
                !in.AtEnd() && !in.Full()) {
                if (!in.More())
                    return std::nullopt;
                rest = in.Unread();
                end = LineEnd(rest);
            }
            if (rest.empty() && in.AtEnd())
                break;
            if (end == std::string_view::npos && !in.AtEnd()) {
                // A line longer than the room: a value of megabytes is checked as it
                // goes by; any other such line is held whole.
                std::optional<bool> taken = TakeLongValue(in, values, result.skippedLines);
                if (!taken)
                    return std::nullopt;
                if (!*taken) {
                    while (LineEnd(in.Unread()) == std::string_view::npos && !in.AtEnd()) {
                        if (!in.More(true))
                            return std::nullopt;
                    }
                }
                continue;
            }
            // Most lines are values, read straight off the room; anything else is taken
            // as a line and sorted out.
            std::size_t length = 0;
            std::string_view encoded;
            if (std::optional<RegistryValue> value = ParseLine(rest, length, encoded)) {
                const std::uint64_t offset = encoded.data() == nullptr
                    ? 0
                    : in.Offset() + static_cast<std::uint64_t>(encoded.data() - rest.data());
                Add(values, std::move(*value), offset, encoded.size());
                rest.remove_prefix(length);
                std::size_t taken = length;
                if (rest.starts_with("\r\n"))
                    taken += 2;
                else if (!rest.empty())
                    taken += 1;
                in.Consume(taken);
                continue;
            }
            std::string_view line;
            std::string_view after = rest;
            TakeAnyLine(after, line);
            in.Consume(rest.size() - after.size());
            std::size_t first = line.find_first_not_of(" \t");
            if (first != std::string_view::npos && line[first] != '#')
                result.skippedLines.emplace_back(line);
        }
        if (decode) {
            values.source_ = source;
            values.DecodeAll();
            values.source_.reset();
        } else if (std::any_of(values.places_.begin(), values.places_.end(),
                [](const RegistryValues::Place& p) { return p.length != 0; }))
            values.source_ = std::move(source);
        return result;
    }

private:
    static void Add(
        RegistryValues& values, RegistryValue value, std::uint64_t offset, std::size_t length)
    {
        std::string key = LowerCase(value.name);
        values.Set(std::move(value));
        if (length != 0)
            values.places_[values.index_[key]] = {offset, length};
    }

    // The text or bytes value on a line longer than the room, checked piece by piece
    // as Quoted would; false (and nothing taken) when the line's start is no such
    // value, nothing on a read failure.
    static std::optional<bool> TakeLongValue(
        PieceReader& in, RegistryValues& values, std::vector<std::string>& skipped)
    {
        const std::string_view rest = in.Unread();
        LineReader reader(rest);
        std::optional<RegistryValue> value = ParseHead(reader);
        if (!value || value->type == RegistryType::Number || reader.Remaining() == 0 ||
            rest[reader.Position()] != '"')
            return false;
        const std::string cut(rest.substr(0, 1024));
        const std::uint64_t start = in.Offset() + reader.Position();
        in.Consume(reader.Position() + 1);
        enum class State { Plain, Escape, FirstHex, SecondHex } state = State::Plain;
        bool closed = false;
        bool bad = false;
        while (!closed && !bad) {
            if (!in.Peek())
                return std::nullopt;
            const std::string_view s = in.Unread();
            if (s.empty()) {
                bad = true;  // no closing quote
                break;
            }
            std::size_t i = 0;
            while (i < s.size() && !closed && !bad) {
                switch (state) {
                case State::Plain:
                    i = FirstSpecialByte(s, i);
                    if (i == s.size())
                        break;
                    if (s[i] == '"')
                        closed = true;
                    else if (s[i] == '\\')
                        state = State::Escape;
                    else
                        bad = true;  // a control byte, maybe the line's end: not taken
                    i += bad ? 0 : 1;
                    break;
                case State::Escape:
                    if (s[i] == 'x')
                        state = State::FirstHex;
                    else if (std::string_view("\\\"nrt").find(s[i]) != std::string_view::npos)
                        state = State::Plain;
                    else
                        bad = true;
                    i += bad ? 0 : 1;
                    break;
                case State::FirstHex:
                case State::SecondHex:
                    if (HexDigit(s[i]) < 0) {
                        bad = true;
                        break;
                    }
                    state = state == State::FirstHex ? State::SecondHex : State::Plain;
                    ++i;
                    break;
                }
            }
            in.Consume(i);
        }
        const std::size_t length = static_cast<std::size_t>(in.Offset() - start);
        // Blanks to the line's end.
        while (!bad) {
            if (!in.Peek())
                return std::nullopt;
            const std::string_view s = in.Unread();
            if (s.empty())
                break;
            const std::size_t i = std::min(s.find_first_not_of(" \t"), s.size());
            in.Consume(i);
            if (i < s.size()) {
                bad = s[i] != '\n' && s[i] != '\r';
                break;
            }
        }
        if (bad) {
            skipped.push_back(cut);
            for (;;) {  // to the line's end
                if (!in.Peek())
                    return std::nullopt;
                const std::string_view s = in.Unread();
                if (s.empty())
                    break;
                const std::size_t i = std::min(LineEnd(s), s.size());
                in.Consume(i);
                if (i < s.size())
                    break;
            }
        } else {
            Add(values, std::move(*value), start, length);
        }
        // The line's end: a carriage return and line feed, or either alone.
        if (!in.Peek())
            return std::nullopt;
        if (in.Unread().starts_with('\r')) {
            in.Consume(1);
            if (!in.Peek())
                return std::nullopt;
            if (in.Unread().starts_with('\n'))
                in.Consume(1);
        } else if (in.Unread().starts_with('\n')) {
            in.Consume(1);
        }
        return true;
    }
};

namespace {

RegistryReader TextReader(std::string_view text)
{
    return [text](char* room, std::size_t size) mutable -> long {
        const std::size_t n = std::min(size, text.size());
        std::memcpy(room, text.data(), n);
        text.remove_prefix(n);
        return static_cast<long>(n);
    };
}

}  // namespace

RegistryText ParseRegistryText(std::string_view text)
{
    auto copy = std::make_shared<const std::string>(text);
    return *RegistryParser::Parse(TextReader(*copy), std::make_shared<TextSource>(copy), true);
}

RegistryText ParseRegistryText(std::shared_ptr<const std::string> text)
{
    if (!text)
        text = std::make_shared<const std::string>();
    return *RegistryParser::Parse(TextReader(*text), std::make_shared<TextSource>(text), false);
}

std::optional<RegistryText> ParseRegistryFile(
    const RegistryReader& read, std::shared_ptr<const RegistrySource> source)
{
    return RegistryParser::Parse(read, std::move(source), false);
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
