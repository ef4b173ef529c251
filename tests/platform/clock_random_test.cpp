#include <gtest/gtest.h>

#include <set>

#include "platform/clock.h"
#include "platform/random.h"

namespace {

using namespace platform;

struct ClockSourcesTest : testing::Test {
    double steadyMs = 1000;
    TDateTime wall = 46000.5;
    void SetUp() override
    {
        SetClockSourcesForTest({[this] { return steadyMs; }, [this] { return wall; }});
    }
    void TearDown() override { SetClockSourcesForTest(SystemClockSources()); }
};

TEST_F(ClockSourcesTest, IntervalsFollowTheSteadyClockWhenTheWallClockJumps)
{
    const TDateTime start = Now();
    EXPECT_DOUBLE_EQ(start, 46000.5);

    steadyMs += 350;
    wall += 1.0 / 24;  // daylight saving: an hour forward
    EXPECT_NEAR((Now() - start) * MsPerDay, 350, 1e-3);
    EXPECT_DOUBLE_EQ(WallNow(), 46000.5 + 1.0 / 24) << "texts for files use the real wall clock";

    steadyMs += 100;
    wall -= 2.0 / 24;
    EXPECT_NEAR((Now() - start) * MsPerDay, 450, 1e-3);
}

TEST(TestClock, ReplacesBothClocksUntilCleared)
{
    SetClockForTest([] { return 123.25; });
    EXPECT_EQ(Now(), 123.25);
    EXPECT_EQ(WallNow(), 123.25);
    SetClockForTest({});
    EXPECT_GT(Now(), 40000.0);
}

TEST(Clock, MillisecondSpan)
{
    EXPECT_DOUBLE_EQ(MsSpan(86400000), 1.0);
    EXPECT_DOUBLE_EQ(MsSpan(5000), 1.0 / 17280);
}

TEST(Random, WholeNumbersCoverTheirRangeAndNoMore)
{
    SeedRandom(7);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        const int v = RandomBelow(50);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 50);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_EQ(RandomBelow(0), 0);
    EXPECT_EQ(RandomBelow(-5), 0);
    EXPECT_EQ(RandomBelow(1), 0);
}

TEST(Random, RealsStayBelowOne)
{
    SeedRandom(11);
    double lo = 1, hi = 0;
    for (int i = 0; i < 10000; ++i) {
        const double v = RandomFraction();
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
    SeedRandom(42);
    const int a = RandomBelow(1000000);
    const double b = RandomFraction();
    SeedRandom(42);
    EXPECT_EQ(RandomBelow(1000000), a);
    EXPECT_EQ(RandomFraction(), b);
}

}  // namespace
