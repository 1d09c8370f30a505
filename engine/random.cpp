#include "engine/random.h"

namespace {

std::uint32_t randomState = 1;

}  // namespace

void SeedRandom(std::uint32_t seed) { randomState = seed; }

int DrawRandom()
{
    // A linear congruence modulo 2^32; its high bits are the well-mixed ones.
    randomState = randomState * 1103515245u + 12345u;
    return static_cast<int>((randomState >> 16) & RandomMax);
}
