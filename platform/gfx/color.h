/*
 * Carries a colour as three 8-bit channels, red first, black by default, without alpha.
 */
#pragma once

#include <cstdint>

namespace platform {

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend constexpr bool operator==(Color, Color) = default;
};

constexpr Color Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b}; }

}  // namespace platform
