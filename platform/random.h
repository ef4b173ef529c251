#pragma once
// The program's one pseudo-random generator.

#include <cstdint>

namespace platform {

// Seeds from the clock; done once at start.
void seedRandomFromClock();
void seedRandom(std::uint64_t seed);

// A whole number in 0 ... n - 1; 0 when n is not positive.
int randomBelow(int n);

// A real in [0, 1).
double randomFraction();

}  // namespace platform
