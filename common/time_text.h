#pragma once
// A span of the program's clock in whole milliseconds.

#include <cstdint>

#include "platform/clock.h"

namespace common {

// A date-time value as a whole count of milliseconds, rounded to nearest
// with ties to even.
std::int64_t RoundToMs(platform::TDateTime value);

}  // namespace common
