#include "platform/random.h"

#include <chrono>
#include <random>

namespace platform {
namespace {
std::mt19937_64& generator()
{
    static std::mt19937_64 generator;
    return generator;
}
}  // namespace

void seedRandomFromClock()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    seedRandom(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

void seedRandom(std::uint64_t seed) { generator().seed(seed); }

int randomBelow(int n)
{
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(generator());
}

double randomFraction()
{
    // 53 random bits give every double in [0, 1) on a 2^-53 grid; never 1.0.
    return static_cast<double>(generator()() >> 11) * 0x1.0p-53;
}

}  // namespace platform
