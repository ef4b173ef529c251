#pragma once
// Number conversion with the desktop library's error: a text that is not a
// signed 64-bit decimal raises EConvertError.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An optional minus, then one or more decimal digits; leading zeros allowed.
// Anything else, or a value beyond 64 bits, raises EConvertError with the
// message "'<text>' is not a valid integer value".
std::int64_t StrToInt64(const std::string& text);

}  // namespace platform
