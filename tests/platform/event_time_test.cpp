/*
 * Checks how a 32-bit millisecond stamp is placed on the steady clock. steadyOfStamp picks the
 * moment near now that the stamp can mean, or gives nothing when that moment is in the future,
 * before the caller's limit or too old. momentOfStamp builds on the same rules, but takes now from
 * steadyNow and falls back to it, so its test needs a clock guard.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "platform/clock.h"
#include "platform/event_time.h"

namespace {

using namespace platform;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// The stamp's counter starts again from 0 after 2^32 ms, about 49.7 days.
constexpr std::int64_t Cycle = std::int64_t{1} << 32;

SteadyTime atUs(std::int64_t us) { return SteadyTime(microseconds(us)); }

struct StampCase {
    const char* name;
    std::uint32_t stampMs;
    SteadyTime now;
    // The earliest moment accepted; a stamp exactly on it still counts.
    SteadyTime notBefore;
    std::optional<SteadyTime> expected;
};

void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }

class StampMapping : public testing::TestWithParam<StampCase> {};

TEST_P(StampMapping, GivesThePlausibleMomentOrNothing)
{
    const StampCase& c = GetParam();
    EXPECT_EQ(steadyOfStamp(c.stampMs, c.now, c.notBefore), c.expected);
}

// Now is 5000.4 ms past the clock's start, unless a row says otherwise.
const SteadyTime Now = atUs(5'000'400);
const SteadyTime Start = atUs(1'000'000);
// Now a little after the 32-bit millisecond counter wrapped, 3 cycles in.
const SteadyTime AfterWrap = SteadyTime(milliseconds(3 * Cycle + 20)) + microseconds(700);

// Now is 5000.4 ms: stamp 5001 is 0.6 ms ahead and becomes Now, 5002 is 1.6 ms ahead and is
// refused. At 14000.5 ms, stamp 4000 is 10000.5 ms old and refused, while 4001 is 9999.5 ms old
// and passes. 0xFFFFFFF0 is 16 below a full cycle, so just after the third wrap it means 3 * Cycle
// - 16. Stamp 0 is refused even where 0 ms would be plausible.
INSTANTIATE_TEST_SUITE_P(
    EventTime, StampMapping,
    testing::Values(
        StampCase{"a_stamp_of_now", 5000, Now, Start, atUs(5'000'000)},
        StampCase{"a_stamp_from_before", 4870, Now, Start, atUs(4'870'000)},
        StampCase{"the_round_start_itself", 1000, Now, Start, atUs(1'000'000)},
        StampCase{"less_than_a_ms_ahead_is_now", 5001, Now, Start, Now},
        StampCase{"a_ms_ahead_is_the_future", 5002, Now, Start, std::nullopt},
        StampCase{"far_in_the_future", 900'000, Now, Start, std::nullopt},
        StampCase{"before_the_round", 999, Now, Start, std::nullopt},
        StampCase{"older_than_the_bound", 4'000, atUs(14'000'500), atUs(0), std::nullopt},
        StampCase{"just_within_the_bound", 4'001, atUs(14'000'500), atUs(0), atUs(4'001'000)},
        StampCase{"zero_carries_no_time", 0, atUs(400), atUs(0), std::nullopt},
        StampCase{"stamped_before_the_wrap", 0xFFFF'FFF0u, AfterWrap, atUs(0),
                  SteadyTime(milliseconds(3 * Cycle - 16))},
        StampCase{"stamped_after_the_wrap", 12, AfterWrap, atUs(0), SteadyTime(milliseconds(3 * Cycle + 12))},
        StampCase{"a_full_cycle_old_is_not_now", 20, AfterWrap, SteadyTime(milliseconds(3 * Cycle)),
                  SteadyTime(milliseconds(3 * Cycle + 20))},
        StampCase{"another_clock_far_behind", 5000, SteadyTime(milliseconds(2 * Cycle / 3)), atUs(0), std::nullopt}),
    [](const testing::TestParamInfo<StampCase>& info) { return std::string(info.param.name); });

TEST(EventTime, AnImplausibleStampFallsBackToTheMomentOfHandling)
{
    SteadyTime now = Now;
    const ScopedSteadyClock clock([&now] { return now; });

    const StampedMoment stamped = momentOfStamp(4990, Start);
    EXPECT_TRUE(stamped.fromStamp);
    EXPECT_EQ(stamped.at, atUs(4'990'000));

    // One stamp for each refusal: in the future, before Start at 1000 ms, and zero.
    for (const std::uint32_t stamp : {900'000u, 999u, 0u}) {
        SCOPED_TRACE(stamp);
        const StampedMoment handled = momentOfStamp(stamp, Start);
        EXPECT_FALSE(handled.fromStamp);
        EXPECT_EQ(handled.at, Now);
    }
}

}  // namespace
