#pragma once
// Moments stamped by the display server or the compositor, taken onto the
// program's steady clock. X11 servers stamp events (and their SERVERTIME
// counter) with CLOCK_MONOTONIC in milliseconds, truncated to 32 bits;
// Wayland compositors stamp input the same way. std::chrono::steady_clock
// is CLOCK_MONOTONIC on Linux, so the stamp only needs unwrapping and
// checking: a platform with another clock fails the checks.

#include <cstdint>
#include <optional>

#include "platform/clock.h"

namespace platform {

// Older stamps are not taken: no event waits that long to be handled.
inline constexpr std::chrono::seconds MaxStampAge{10};

// The steady moment of a 32-bit millisecond stamp of the monotonic clock,
// unwrapped against `now`, or nothing when it is implausible: ahead of
// `now` by a millisecond or more, older than MaxStampAge, or before
// `notBefore`. Zero is no stamp (synthetic events carry it). A stamp ahead by less than a millisecond is taken as
// `now`.
std::optional<SteadyTime> steadyOfStamp(std::uint32_t stampMs, SteadyTime now, SteadyTime notBefore);

// A moment read from a stamp, or the moment of reading when the stamp was
// not plausible.
struct StampedMoment {
    SteadyTime at;
    bool fromStamp = false;
};

// SteadyOfStamp at SteadyNow(), falling back to that reading.
StampedMoment momentOfStamp(std::uint32_t stampMs, SteadyTime notBefore);

}  // namespace platform
