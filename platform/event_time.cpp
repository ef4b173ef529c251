#include "platform/event_time.h"

namespace platform {

std::optional<SteadyTime> steadyOfStamp(std::uint32_t stampMs, SteadyTime now, SteadyTime notBefore)
{
    using std::chrono::milliseconds;
    if (stampMs == 0)
        return std::nullopt;
    const std::int64_t nowMs = std::chrono::floor<milliseconds>(now.time_since_epoch()).count();
    // How far back the stamp lies within the 32-bit cycle that ends now; a
    // negative age is a stamp ahead of now.
    const auto age = static_cast<std::int32_t>(static_cast<std::uint32_t>(nowMs) - stampMs);
    SteadyTime at{milliseconds(nowMs - age)};
    if (at >= now + milliseconds(1) || at < now - MaxStampAge || at < notBefore)
        return std::nullopt;
    // The stamp is truncated to whole milliseconds; the present is the
    // latest it can mean.
    if (at > now)
        at = now;
    return at;
}

StampedMoment momentOfStamp(std::uint32_t stampMs, SteadyTime notBefore)
{
    const SteadyTime now = steadyNow();
    if (const std::optional<SteadyTime> at = steadyOfStamp(stampMs, now, notBefore))
        return {*at, true};
    return {now, false};
}

}  // namespace platform
