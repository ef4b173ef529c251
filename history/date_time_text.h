#pragma once
// The moment a name was given, as the history file's name line holds it:
// the local wall-clock date and time "dd.mm.yyyy hh:nn:ss".

#include <chrono>
#include <string>

namespace history {

using WallTime = std::chrono::system_clock::time_point;
using LocalTime = std::chrono::local_time<std::chrono::system_clock::duration>;

// The wall-clock moment in the system's local time zone.
LocalTime toLocalTime(WallTime moment);

// "dd.mm.yyyy hh:nn:ss" of the moment rounded to the nearest millisecond
// (ties to even): 23:59:59.9996 is already the next day.
std::string dateTimeText(LocalTime moment);

}  // namespace history
