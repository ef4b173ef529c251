#include "common/time_text.h"

#include <cmath>
#include <cstdio>

namespace common {
namespace {

struct TimeFields {
    int hour, minute, second, millisecond;
};

TimeFields TimeOfDay(platform::TDateTime value)
{
    const std::int64_t ms = std::llabs(RoundToMs(value)) % platform::MsPerDayWhole;
    return {static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
            static_cast<int>(ms % 1000)};
}

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(std::int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

}  // namespace

std::int64_t RoundToMs(platform::TDateTime value)
{
    // nearbyint rounds ties to even in the default rounding mode.
    return static_cast<std::int64_t>(std::nearbyint(value * platform::MsPerDay));
}

std::string DateTimeText(platform::TDateTime value)
{
    const std::int64_t totalMs = RoundToMs(value);
    // Days since 1899-12-30; 25569 of them lie before 1970-01-01.
    const std::int64_t days = (totalMs >= 0 ? totalMs : -totalMs) / platform::MsPerDayWhole * (totalMs >= 0 ? 1 : -1);
    int y = 0, m = 0, d = 0;
    CivilFromDays(days - 25569, y, m, d);
    const TimeFields t = TimeOfDay(value);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", d, m, y, t.hour, t.minute, t.second);
    return buf;
}

std::string NowText() { return DateTimeText(platform::WallNow()); }

}  // namespace common
