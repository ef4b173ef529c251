/*
 * Replaces the steady clock and the random source through scoped guards and checks what callers
 * then see. Guards nest: the newest one answers, and its end brings back the one before. The
 * random tests share one generator, so those that rely on its own numbers seed it first, which
 * also makes their outcome repeatable.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "platform/clock.h"
#include "platform/random.h"

namespace {

using namespace platform;

using std::chrono::milliseconds;

TEST(SteadyClock, AGuardReplacesTheSourceUntilItEnds)
{
    const SteadyTime before = steadyNow();
    {
        SteadyTime now = SteadyTime(std::chrono::hours(5));
        // The source reads now by reference, so adding to the variable moves the clock. The guard
        // is declared after now and therefore ends before it.
        const ScopedSteadyClock guard([&now] { return now; });
        const SteadyTime start = steadyNow();
        EXPECT_EQ(start, SteadyTime(std::chrono::hours(5)));
        now += milliseconds(350);
        EXPECT_EQ(steadyNow() - start, milliseconds(350)) << "intervals follow the source alone";
        {
            const ScopedSteadyClock inner([] { return SteadyTime(std::chrono::hours(9)); });
            EXPECT_EQ(steadyNow(), SteadyTime(std::chrono::hours(9)));
        }
        EXPECT_EQ(steadyNow() - start, milliseconds(350)) << "an inner guard gives back the outer source";
    }
    const SteadyTime after = steadyNow();
    EXPECT_GE(after, before) << "the real steady clock is back";
    EXPECT_LE(after, SteadyClock::now());
}

TEST(SteadyClock, IntervalsKeepFullPrecision)
{
    SteadyTime now{};
    const ScopedSteadyClock guard([&now] { return now; });
    const SteadyTime start = steadyNow();
    // Cutting the interval to whole milliseconds would give 0 here instead of 0.499.
    now += std::chrono::microseconds(499);
    EXPECT_DOUBLE_EQ((std::chrono::duration<double, std::milli>(steadyNow() - start).count()), 0.499);
}

TEST(Random, WholeNumbersCoverTheirRangeAndNoMore)
{
    seedRandom(7);
    std::set<int> seen;
    // Each value is expected about 100 times in 5000 draws, so a missing one means a wrong range,
    // not bad luck.
    for (int i = 0; i < 5000; ++i) {
        const int v = randomBelow(50);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 50);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_EQ(randomBelow(0), 0);
    EXPECT_EQ(randomBelow(-5), 0);
    EXPECT_EQ(randomBelow(1), 0);
}

TEST(Random, RealsStayBelowOne)
{
    seedRandom(11);
    double lo = 1, hi = 0;
    for (int i = 0; i < 10000; ++i) {
        const double v = randomFraction();
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, 0.01);
    EXPECT_GT(hi, 0.99);
}

TEST(Random, SameSeedSameSequence)
{
    seedRandom(42);
    const int a = randomBelow(1000000);
    const double b = randomFraction();
    seedRandom(42);
    EXPECT_EQ(randomBelow(1000000), a);
    EXPECT_EQ(randomFraction(), b);
}

TEST(Random, WholeNumbersBetweenTwoBoundsTakeBoth)
{
    seedRandom(5);
    const struct {
        const char* row;
        std::int64_t low, high;
    } cases[] = {
        {"a few values", 3, 6},       {"the random delay's least range", 3000, 6000},
        {"negative bounds", -10, -7}, {"one value", 8, 8},
        {"high below low", 9, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        std::set<std::int64_t> seen;
        // The widest row has 3001 values, about 13 draws for each; fewer rounds could leave some
        // unseen and fail the count below.
        for (int i = 0; i < 40000; ++i) {
            const std::int64_t v = randomBetween(c.low, c.high);
            ASSERT_GE(v, c.low);
            ASSERT_LE(v, std::max(c.low, c.high));
            seen.insert(v);
        }
        // Both bounds count: 3 to 6 is 6 - 3 + 1 = 4 values. With high below low, 9 and 2, the sum
        // is -6 and max makes it 1, for low alone.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(std::max<std::int64_t>(c.high - c.low + 1, 1)));
    }
}

TEST(Random, AReplacedSourceDecidesTheDraws)
{
    // The wanted values match the high 64 bits of bits * count, added to low: half the range times
    // 10 values gives 5. For 3001 values a draw of 0 is rejected to keep the odds even, so that
    // row takes two draws. The whole range has 2^64 values, one for each draw, and nothing is
    // rejected.
    const struct {
        const char* row;
        std::vector<std::uint64_t> bits;
        std::int64_t low, high;
        std::int64_t want;
    } cases[] = {
        {"all bits low: the lower bound", {1ULL << 40}, 3000, 6000, 3000},
        {"all bits high: the upper bound", {UINT64_MAX}, 3000, 6000, 6000},
        {"the middle", {(1ULL << 63) + (1ULL << 40)}, 0, 9, 5},
        {"a draw that would favour the lower bound is thrown away", {0, UINT64_MAX}, 3000, 6000, 6000},
        {"the whole 64-bit range", {0}, INT64_MIN, INT64_MAX, INT64_MIN},
        {"the whole 64-bit range, top", {UINT64_MAX}, INT64_MIN, INT64_MAX, INT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        std::size_t next = 0;
        // Taking too many draws makes at() throw; taking too few is caught by the count below.
        const ScopedRandomSource source([&] { return c.bits.at(next++); });
        EXPECT_EQ(randomBetween(c.low, c.high), c.want);
        EXPECT_EQ(next, c.bits.size()) << "draws taken";
    }
    seedRandom(42);
    const std::int64_t seeded = randomBetween(0, 1000000);
    {
        const ScopedRandomSource outer([] { return std::uint64_t{0}; });
        {
            const ScopedRandomSource inner([] { return UINT64_MAX; });
            EXPECT_EQ(randomBelow(10), 9);
        }
        EXPECT_EQ(randomFraction(), 0.0) << "the inner guard gives back the outer source";
    }
    // The same seed gives the same number only if both guards are gone and the draw comes from the
    // seeded generator again.
    seedRandom(42);
    EXPECT_EQ(randomBetween(0, 1000000), seeded) << "the program's generator is back";
}

TEST(Random, WholeNumbersComeAsTheStandardDistributionGivesThem)
{
    // The motion drew through std::uniform_int_distribution before; a seed
    // still gives the same runs, one value ranges included.
    std::mt19937_64 standard(12345);
    seedRandom(12345);
    for (int i = 0; i < 100000; ++i) {
        // n runs from 1 to 1 + 999 * 37 = 36964. When n is 1 the result is 0 either way, but a
        // difference in how many draws it takes would shift the later comparisons.
        const int n = 1 + (i % 1000) * 37;
        ASSERT_EQ(randomBelow(n), std::uniform_int_distribution<int>(0, n - 1)(standard)) << i;
    }
}

}  // namespace
