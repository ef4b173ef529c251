/*
 * Shifts a system-clock moment by the zone's UTC offset and prints the result as fixed-width text;
 * the printing knows nothing of zones, so the shift has to come first.
 */
#include "history/date_time_text.h"

#include <ctime>

#include "platform/integer_text.h"

namespace history {

LocalTime toLocalTime(WallTime moment)
{
    // Floored, not cut toward zero, so a moment half a second before 1970 becomes -1 and not 0.
    // Only the offset is looked up by whole seconds; the fraction stays in moment.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(moment));
    std::tm local{};
    localtime_r(&seconds, &local);
    return LocalTime(moment.time_since_epoch() + std::chrono::seconds(local.tm_gmtoff));
}

std::string dateTimeText(LocalTime moment)
{
    using namespace std::chrono;
    const auto ms = round<milliseconds>(moment);
    const local_days day = floor<days>(ms);
    const year_month_day date(day);
    const hh_mm_ss time(floor<seconds>(ms - day));
    using platform::zeroPadded;
    return zeroPadded(static_cast<unsigned>(date.day()), 2) + "." + zeroPadded(static_cast<unsigned>(date.month()), 2)
           + "." + zeroPadded(static_cast<int>(date.year()), 4) + " " + zeroPadded(time.hours().count(), 2) + ":"
           + zeroPadded(time.minutes().count(), 2) + ":" + zeroPadded(time.seconds().count(), 2);
}

}  // namespace history
