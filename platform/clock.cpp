/*
 * Routes readings of steady time through one replaceable function held in a process-wide static,
 * which a guard swaps out and later puts back.
 */
#include "platform/clock.h"

#include <utility>

namespace platform {
namespace {

std::function<SteadyTime()>& steadySource()
{
    // Process-wide: the program has one steady clock.
    static std::function<SteadyTime()> source = [] { return SteadyClock::now(); };
    return source;
}

}  // namespace

SteadyTime steadyNow() { return steadySource()(); }

// Guards must end in reverse order of creation, or a source already replaced returns too early.
ScopedSteadyClock::ScopedSteadyClock(std::function<SteadyTime()> source)
    : m_replaced(std::exchange(steadySource(), std::move(source)))
{
}

ScopedSteadyClock::~ScopedSteadyClock() { steadySource() = std::move(m_replaced); }

}  // namespace platform
