#pragma once
// Decimal text to a signed 64-bit integer, strictly: a text that is not one
// is an error whose message the error box shows as it is. And back, with
// leading zeros to a fixed width.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// The most characters of the offending text an error message quotes: a
// whole ten-megabyte value would freeze the error box for a minute.
constexpr std::size_t QuotedCharacters = 64;

// The first QuotedCharacters characters of UTF-8 text, then "…" when some were left out.
std::string quotedPart(const std::string& text);

// A text that is no signed 64-bit decimal, or one beyond 64 bits.
class InvalidInteger : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An optional minus, then one or more decimal digits; leading zeros allowed.
// Anything else, or a value beyond 64 bits, throws InvalidInteger with the
// message "'<text>' is not a valid integer value", the text cut after
// QuotedCharacters characters and ended by "…" when it is longer.
std::int64_t parseInt64(const std::string& text);

// The value in decimal, with zeros after the minus, if any, until the text
// is width characters long: zeroPadded(7, 3) is "007", zeroPadded(-5, 4)
// "-005". A longer value keeps all its digits.
std::string zeroPadded(std::int64_t value, std::size_t width);

}  // namespace platform
