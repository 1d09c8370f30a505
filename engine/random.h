#pragma once
// The program's own pseudo-random generator: the classic seed-and-draw pair, with
// draws from 0 to RandomMax. The evaluation divides a draw by 2047 and the book by
// RandomMax, so the range stays 15 bits whatever the C library offers.

#include <cstdint>

inline constexpr int RandomMax = 32767;

void SeedRandom(std::uint32_t seed);
int DrawRandom();
