#pragma once
// The lenient number reading every stored or typed value goes through.

#include <cstdint>
#include <string>

#include "platform/integer_text.h"

namespace storage {

// Keeps the digits and a minus in the first place, then converts: "1 200 px"
// gives 1200, "5-5" 55, "--7" -7, a text without digits 0. A value beyond
// 64 bits throws platform::InvalidInteger naming the kept text.
std::int64_t parseIntDigits(const std::string& text);

// The low 32 bits of a value, as a parameter keeps it: 2^32 + 600 gives 600.
std::int32_t lowBits32(std::int64_t value);

}  // namespace storage
