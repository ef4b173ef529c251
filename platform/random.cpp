#include "platform/random.h"

#include <chrono>
#include <random>
#include <utility>

namespace platform {
namespace {

std::mt19937_64& generator()
{
    static std::mt19937_64 generator;
    return generator;
}

std::function<std::uint64_t()>& bitsSource()
{
    // Process-wide: the program has one generator.
    static std::function<std::uint64_t()> source = [] { return generator()(); };
    return source;
}

// 64 by 64 bits without loss; __extension__ keeps -Wpedantic quiet about it.
__extension__ typedef unsigned __int128 WideProduct;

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
    // The width in unsigned arithmetic, where it cannot overflow; 0 stands
    // for all 2^64 values.
    const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) + 1;
    std::uint64_t offset = 0;
    if (span == 0) {
        offset = bitsSource()();
    } else {
        // Lemire's multiply-and-shift; the draws that would favour some
        // values are thrown away, so each value is equally likely. It is what
        // std::uniform_int_distribution does on this library, a single value
        // taking a draw too, so the motion's numbers come as they always came.
        const std::uint64_t rejectBelow = (0 - span) % span;
        WideProduct product = 0;
        do
            product = static_cast<WideProduct>(bitsSource()()) * span;
        while (static_cast<std::uint64_t>(product) < rejectBelow);
        offset = static_cast<std::uint64_t>(product >> 64);
    }
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + offset);
}

ScopedRandomSource::ScopedRandomSource(std::function<std::uint64_t()> source)
    : m_replaced(std::exchange(bitsSource(), std::move(source)))
{
}

ScopedRandomSource::~ScopedRandomSource() { bitsSource() = std::move(m_replaced); }

}  // namespace platform
