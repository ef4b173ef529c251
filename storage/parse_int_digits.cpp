/*
 * Filters text down to a signed digit string before converting it, and cuts wide values to 32
 * bits.
 */
#include "storage/parse_int_digits.h"

namespace storage {

std::int64_t parseIntDigits(const std::string& text)
{
    std::string kept;
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || (c == '-' && kept.empty()))
            kept += c;
    }
    // A lone minus has no digits to convert.
    if (kept.empty() || kept == "-")
        return 0;
    return platform::parseInt64(kept);
}

std::int32_t lowBits32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

}  // namespace storage
