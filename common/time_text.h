#pragma once
// Date-time texts. The time fields come from the value's time of day,
// rounded to the nearest millisecond; a negative value gives the fields of
// its magnitude.

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace common {

// "dd.mm.yyyy hh:nn:ss"
std::string DateTimeText(platform::TDateTime value);
// The current wall-clock moment as DateTimeText.
std::string NowText();

// A date-time value as a whole count of milliseconds, rounded to nearest
// with ties to even.
std::int64_t RoundToMs(platform::TDateTime value);

}  // namespace common
