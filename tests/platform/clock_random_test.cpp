#include <gtest/gtest.h>

#include <chrono>
#include <set>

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
    now += std::chrono::microseconds(499);
    EXPECT_DOUBLE_EQ((std::chrono::duration<double, std::milli>(steadyNow() - start).count()), 0.499);
}

TEST(Random, WholeNumbersCoverTheirRangeAndNoMore)
{
    seedRandom(7);
    std::set<int> seen;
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

}  // namespace
