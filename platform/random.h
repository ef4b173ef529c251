#pragma once
// The program's one pseudo-random generator.

#include <cstdint>
#include <functional>

namespace platform {

// Seeds from the clock; done once at start.
void seedRandomFromClock();
void seedRandom(std::uint64_t seed);

// A whole number in 0 ... n - 1; 0 when n is not positive.
int randomBelow(int n);

// A real in [0, 1).
double randomFraction();

// A whole number in low ... high, both included, each equally likely; low,
// drawing nothing, when high is below it.
std::int64_t randomBetween(std::int64_t low, std::int64_t high);

// Puts another source of 64 random bits behind the functions above for its
// lifetime; the source it replaced comes back when it ends. Guards nest.
class ScopedRandomSource {
public:
    explicit ScopedRandomSource(std::function<std::uint64_t()> source);
    ~ScopedRandomSource();
    ScopedRandomSource(const ScopedRandomSource&) = delete;
    ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;

private:
    std::function<std::uint64_t()> m_replaced;
};

}  // namespace platform
