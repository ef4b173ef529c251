#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace platform {
namespace {

std::function<TDateTime()> g_testClock;

// Days from 1899-12-30 to 1970-01-01.
constexpr double UnixEpochDays = 25569.0;

TDateTime LocalFromSystem(std::chrono::system_clock::time_point tp)
{
    const auto sinceEpoch = tp.time_since_epoch();
    const auto secs = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - secs).count();
    const std::time_t t = static_cast<std::time_t>(secs.count());
    std::tm local{};
    localtime_r(&t, &local);
    const double localSeconds = static_cast<double>(t) + static_cast<double>(local.tm_gmtoff);
    return UnixEpochDays + (localSeconds * 1000.0 + static_cast<double>(ms)) / MsPerDay;
}

struct Anchor {
    std::chrono::steady_clock::time_point steady;
    TDateTime wall;
};

const Anchor& StartAnchor()
{
    static const Anchor anchor{std::chrono::steady_clock::now(),
                               LocalFromSystem(std::chrono::system_clock::now())};
    return anchor;
}

}  // namespace

TDateTime Now()
{
    if (g_testClock)
        return g_testClock();
    const Anchor& a = StartAnchor();
    const auto elapsed = std::chrono::steady_clock::now() - a.steady;
    const double elapsedMs = std::chrono::duration<double, std::milli>(elapsed).count();
    return a.wall + elapsedMs / MsPerDay;
}

TDateTime WallNow()
{
    if (g_testClock)
        return g_testClock();
    return LocalFromSystem(std::chrono::system_clock::now());
}

void SetTestClock(std::function<TDateTime()> clock) { g_testClock = std::move(clock); }

}  // namespace platform
