/*
 * Checks date and time formatting for fixed day numbers, and for the current time under a
 * substituted clock.
 */
#include <gtest/gtest.h>

#include "common/time_text.h"

namespace {

using namespace common;
using platform::MsSpan;

// 1 February 2024 is day 45323 after 30 December 1899.
constexpr double Feb1st2024 = 45323.0;

TEST(TimeText, DateTimeTextPattern)
{
    // Milliseconds are rounded to whole ones first, then dropped: 1 ms before midnight stays
    // 23:59:59, while 0.4 ms before it becomes the next day.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {Feb1st2024 + MsSpan(10 * 3600000.0 + 15 * 60000 + 7 * 1000 + 400), "01.02.2024 10:15:07"},
        {Feb1st2024 + MsSpan(86400000.0 - 1), "01.02.2024 23:59:59"},
        {Feb1st2024 + MsSpan(86400000.0 - 0.4), "02.02.2024 00:00:00"},
        {2.0, "01.01.1900 00:00:00"},
        {25569.0, "01.01.1970 00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateTimeText(c.value), c.text);
}

TEST(TimeText, NowTextUsesTheWallClock)
{
    platform::SetClockForTest([] { return Feb1st2024 + 0.5; });
    EXPECT_EQ(NowText(), "01.02.2024 12:00:00");
    // An empty function removes the substituted clock for later tests.
    platform::SetClockForTest({});
}

}  // namespace
