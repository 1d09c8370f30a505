#pragma once

#include <string_view>

namespace platform {

// Takes the next line off the front of text: up to a line feed, without it and
// without a carriage return before it. False once text is used up, so a final
// line end gives no empty last line.
inline bool TakeLine(std::string_view& text, std::string_view& line)
{
    if (text.empty())
        return false;
    std::size_t end = text.find('\n');
    line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return true;
}

// The text without the spaces and tabs at either end (nor a stray carriage return
// among those at the end).
inline std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

}  // namespace platform
