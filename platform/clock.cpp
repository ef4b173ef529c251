#include "platform/clock.h"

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

}  // namespace platform
