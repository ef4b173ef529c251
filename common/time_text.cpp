#include "common/time_text.h"

#include <cmath>

namespace common {

std::int64_t RoundToMs(platform::TDateTime value)
{
    // nearbyint rounds ties to even in the default rounding mode.
    return static_cast<std::int64_t>(std::nearbyint(value * platform::MsPerDay));
}

}  // namespace common
