#include "history/date_time_text.h"

#include <cstdio>
#include <ctime>

namespace history {

LocalTime toLocalTime(WallTime moment)
{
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
    char text[48];
    std::snprintf(text, sizeof text, "%02u.%02u.%04d %02ld:%02ld:%02ld", static_cast<unsigned>(date.day()),
                  static_cast<unsigned>(date.month()), static_cast<int>(date.year()),
                  static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                  static_cast<long>(time.seconds().count()));
    return text;
}

}  // namespace history
