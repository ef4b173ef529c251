/*
 * Draws numbers from one replaceable source of 64-bit values, by default a shared Mersenne
 * Twister. The integer and fraction functions all go through bitsSource, so a ScopedRandomSource
 * redirects them together. Seeding touches only the default generator, and nothing here locks.
 */
#include "platform/random.h"

#include <chrono>
#include <random>
#include <utility>

namespace platform {
namespace {

std::mt19937_64& generator()
{
    // Default-constructed, it yields the same sequence in every run until it is seeded.
    static std::mt19937_64 generator;
    return generator;
}

std::function<std::uint64_t()>& bitsSource()
{
    // Process-wide: the program has one generator.
    static std::function<std::uint64_t()> source = [] { return generator()(); };
    return source;
}

// The replaceable source as the standard distributions take one.
struct Bits {
    using result_type = std::uint64_t;
    // The distribution relies on these bounds, so a replacement source must fill all 64 bits
    // evenly.
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type{0}; }
    result_type operator()() const { return bitsSource()(); }
};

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
    return static_cast<int>(randomBetween(0, n - 1));
}

double randomFraction()
{
    // 53 random bits give every double in [0, 1) on a 2^-53 grid; never 1.0.
    return static_cast<double>(bitsSource()() >> 11) * 0x1.0p-53;
}

std::int64_t randomBetween(std::int64_t low, std::int64_t high)
{
    if (high < low)
        return low;
    Bits bits;
    // May draw more than once, since values that would skew the result are rejected.
    return std::uniform_int_distribution<std::int64_t>(low, high)(bits);
}

ScopedRandomSource::ScopedRandomSource(std::function<std::uint64_t()> source)
    : m_replaced(std::exchange(bitsSource(), std::move(source)))
{
}

// Guards must end in reverse order of creation, or an older source is put back too early.
ScopedRandomSource::~ScopedRandomSource() { bitsSource() = std::move(m_replaced); }

}  // namespace platform
