#include "platform/clock.h"

#include <ctime>
#include <optional>
#include <utility>

namespace platform {
namespace {

std::function<SteadyTime()>& SteadySource()
{
    // Process-wide: the program has one steady clock.
    static std::function<SteadyTime()> source = [] { return SteadyClock::now(); };
    return source;
}

}  // namespace

SteadyTime SteadyNow() { return SteadySource()(); }

ScopedSteadyClock::ScopedSteadyClock(std::function<SteadyTime()> source)
    : m_replaced(std::exchange(SteadySource(), std::move(source)))
{
}

ScopedSteadyClock::~ScopedSteadyClock() { SteadySource() = std::move(m_replaced); }

// The date-time block that goes away.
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

double SteadyNowMs() { return std::chrono::duration<double, std::milli>(SteadyNow().time_since_epoch()).count(); }

struct Anchor {
    double steadyMs;
    TDateTime wall;
};

struct DateTimeClock {
    std::function<TDateTime()> testClock;
    ClockSources sources = SystemClockSources();
    std::optional<Anchor> anchor;
};

DateTimeClock& OldClock()
{
    static DateTimeClock state;
    return state;
}

}  // namespace

ClockSources SystemClockSources() { return {SteadyNowMs, SystemLocalNow}; }

TDateTime Now()
{
    DateTimeClock& c = OldClock();
    if (c.testClock)
        return c.testClock();
    if (!c.anchor)
        c.anchor = Anchor{c.sources.steadyMs(), c.sources.localWall()};
    return c.anchor->wall + (c.sources.steadyMs() - c.anchor->steadyMs) / MsPerDay;
}

TDateTime WallNow()
{
    DateTimeClock& c = OldClock();
    if (c.testClock)
        return c.testClock();
    return c.sources.localWall();
}

void SetClockForTest(std::function<TDateTime()> clock) { OldClock().testClock = std::move(clock); }

void SetClockSourcesForTest(ClockSources sources)
{
    OldClock().sources = std::move(sources);
    OldClock().anchor.reset();
}

}  // namespace platform
