#pragma once
// The program's one steady clock. Every interval (the recolour delay, the
// reaction) is measured on it, so a change of the wall clock never
// distorts one; tests put their own source behind it for a while.
// Date-time texts take std::chrono::system_clock at the moment they are
// written, never this clock.

#include <chrono>
#include <cstdint>
#include <functional>

namespace platform {

using SteadyClock = std::chrono::steady_clock;
using SteadyTime = SteadyClock::time_point;

// Now on the steady clock, or on the source a ScopedSteadyClock has put in its place.
SteadyTime SteadyNow();

// Puts another source behind SteadyNow() for its lifetime; the source it
// replaced comes back when it ends. Guards nest.
class ScopedSteadyClock {
public:
    explicit ScopedSteadyClock(std::function<SteadyTime()> source);
    ~ScopedSteadyClock();
    ScopedSteadyClock(const ScopedSteadyClock&) = delete;
    ScopedSteadyClock& operator=(const ScopedSteadyClock&) = delete;

private:
    std::function<SteadyTime()> m_replaced;
};

// Going away: a date-time as a double counting days since 30 December 1899,
// kept only for the key sequence and the date-time texts until they move to
// the clocks above. Nothing new uses it.
using TDateTime = double;

inline constexpr std::int64_t MsPerDayWhole = 86400000;
inline constexpr double MsPerDay = MsPerDayWhole;

// Local date-time that advances with SteadyNow(), anchored to the wall clock
// at the first reading.
TDateTime Now();
// The real local wall clock.
TDateTime WallNow();
constexpr TDateTime MsSpan(double ms) { return ms / 24 / 60 / 60 / 1000; }
void SetClockForTest(std::function<TDateTime()> clock);
struct ClockSources {
    std::function<double()> steadyMs;
    std::function<TDateTime()> localWall;
};
void SetClockSourcesForTest(ClockSources sources);
ClockSources SystemClockSources();

}  // namespace platform
