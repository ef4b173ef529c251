#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <optional>

namespace platform {
namespace {

// Days from 1899-12-30 to 1970-01-01.
constexpr double UnixEpochDays = 25569.0;

TDateTime SystemLocalNow()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto secs = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const auto ms = std::chrono::duration<double, std::milli>(sinceEpoch - secs).count();
    const std::time_t t = static_cast<std::time_t>(secs.count());
    std::tm local{};
    localtime_r(&t, &local);
    const double localSeconds = static_cast<double>(t) + static_cast<double>(local.tm_gmtoff);
    return UnixEpochDays + (localSeconds * 1000.0 + ms) / MsPerDay;
}

double SystemSteadyMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Anchor {
    double steadyMs;
    TDateTime wall;
};

struct ClockUnitState {
    std::function<TDateTime()> testClock;
    ClockSources sources = SystemClockSources();
    std::optional<Anchor> anchor;
};

ClockUnitState& Clock()
{
    static ClockUnitState state;
    return state;
}

}  // namespace

ClockSources SystemClockSources() { return {SystemSteadyMs, SystemLocalNow}; }

TDateTime Now()
{
    ClockUnitState& c = Clock();
    if (c.testClock)
        return c.testClock();
    if (!c.anchor)
        c.anchor = Anchor{c.sources.steadyMs(), c.sources.localWall()};
    return c.anchor->wall + (c.sources.steadyMs() - c.anchor->steadyMs) / MsPerDay;
}

TDateTime WallNow()
{
    ClockUnitState& c = Clock();
    if (c.testClock)
        return c.testClock();
    return c.sources.localWall();
}

void SetClockForTest(std::function<TDateTime()> clock) { Clock().testClock = std::move(clock); }

void SetClockSourcesForTest(ClockSources sources)
{
    Clock().sources = std::move(sources);
    Clock().anchor.reset();
}

}  // namespace platform
