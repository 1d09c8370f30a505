/*
 * Builds a complete WAVE image in memory, so the sound tests need no audio file on disk.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// A PCM WAVE file image for tests: 16-bit mono at 22050 Hz, a quiet square tone.
inline std::vector<std::uint8_t> WaveFile(int milliseconds)
{
    const std::uint32_t rate = 22050;
    // Rounds down: 60 ms gives 1323 samples.
    std::uint32_t samples = rate * static_cast<std::uint32_t>(milliseconds) / 1000;
    std::vector<std::uint8_t> out;
    auto text = [&](const char* s) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(s[i]));
    };
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    text("RIFF");
    // Counts the bytes after this field: 36 of header and two per sample, so 2682 for 60 ms.
    u32(36 + samples * 2);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    text("data");
    u32(samples * 2);
    // The sign flips every 25 samples, a tone of 441 Hz; 0x10000 - 3000 is -3000 in 16 bits.
    for (std::uint32_t i = 0; i < samples; ++i)
        u16((i / 25) % 2 ? 3000u : 0x10000u - 3000u);
    return out;
}

}  // namespace platform
