#include "platform/random.h"

#include <chrono>
#include <random>

namespace platform {
namespace {
std::mt19937_64& Generator()
{
    static std::mt19937_64 generator;
    return generator;
}
}  // namespace

void SeedRandomFromClock()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    SeedRandom(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

void SeedRandom(std::uint64_t seed) { Generator().seed(seed); }

int RandomBelow(int n)
{
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(Generator());
}

double RandomFraction()
{
    // 53 random bits give every double in [0, 1) on a 2^-53 grid; never 1.0.
    return static_cast<double>(Generator()() >> 11) * 0x1.0p-53;
}

}  // namespace platform
