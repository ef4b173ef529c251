#pragma once
// The program's one clock. A date-time is a double counting days since
// 30 December 1899, the time of day as the fraction.

#include <cstdint>
#include <functional>

namespace platform {

using TDateTime = double;

inline constexpr std::int64_t MsPerDayWhole = 86400000;
inline constexpr double MsPerDay = MsPerDayWhole;

// Local date-time on a steady clock anchored to the wall clock at the first
// reading, so an interval between two readings survives wall-clock changes.
TDateTime Now();

// The real local wall clock, for date-time texts written to files.
TDateTime WallNow();

// A millisecond count as a date-time span.
constexpr TDateTime MsSpan(double ms) { return ms / 24 / 60 / 60 / 1000; }

// Tests replace both clocks with one function; an empty function restores them.
void SetClockForTest(std::function<TDateTime()> clock);

// The raw sources behind Now() and WallNow(): a steady count in milliseconds
// and the local wall clock. Tests replace them to change the wall clock under
// a running program; SetClockSourcesForTest also re-anchors Now() at the next reading.
struct ClockSources {
    std::function<double()> steadyMs;
    std::function<TDateTime()> localWall;
};
void SetClockSourcesForTest(ClockSources sources);
ClockSources SystemClockSources();

}  // namespace platform
