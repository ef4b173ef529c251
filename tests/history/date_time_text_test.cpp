/*
 * Checks that a local time becomes day.month.year and a 24-hour clock text, with its milliseconds
 * dropped.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "history/date_time_text.h"

namespace {

using namespace std::chrono;

const history::LocalTime Feb1st2024 = local_days{2024y / February / 1};

TEST(DateTimeText, DayMonthYearHoursMinutesSeconds)
{
    // Rounding to milliseconds comes before the cut to seconds, so 23:59:59.9996 turns into the
    // next day's midnight, date included, while 23:59:59.999 stays 23:59:59.
    const struct {
        const char* what;
        history::LocalTime value;
        const char* text;
    } cases[] = {
        {"milliseconds left out", Feb1st2024 + 10h + 15min + 7s + 400ms, "01.02.2024 10:15:07"},
        {"the day's last millisecond", Feb1st2024 + 24h - 1ms, "01.02.2024 23:59:59"},
        {"rounded to the nearest millisecond first", Feb1st2024 + 24h - 400us, "02.02.2024 00:00:00"},
        {"half a millisecond rounds to the even one", Feb1st2024 + 24h - 500us, "02.02.2024 00:00:00"},
        {"the first of January 1900", local_days{1900y / January / 1}, "01.01.1900 00:00:00"},
        {"the first of January 1970", local_days{1970y / January / 1}, "01.01.1970 00:00:00"},
        {"a leap day", local_days{2000y / February / 29} + 23h, "29.02.2000 23:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(history::dateTimeText(c.value), c.text);
    }
}

}  // namespace
