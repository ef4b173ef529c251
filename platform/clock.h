#pragma once
// The program's one steady clock. Every interval (the recolour delay, the
// reaction) is measured on it, so a change of the wall clock never
// distorts one; tests put their own source behind it for a while.
// Date-time texts take std::chrono::system_clock at the moment they are
// written, never this clock.

#include <chrono>
#include <functional>

namespace platform {

using SteadyClock = std::chrono::steady_clock;
using SteadyTime = SteadyClock::time_point;

// Now on the steady clock, or on the source a ScopedSteadyClock has put in its place.
SteadyTime steadyNow();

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

}  // namespace platform
