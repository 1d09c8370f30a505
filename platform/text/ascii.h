#pragma once

#include <string_view>

namespace platform {

// Names in files, resources and paths compare without regard to the case of ASCII
// letters; every other byte must match exactly.
inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

inline bool EndsWithIgnoringCase(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && EqualIgnoringCase(s.substr(s.size() - tail.size()), tail);
}

}  // namespace platform
