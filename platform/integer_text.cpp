/*
 * Converts between decimal text and signed 64-bit integers. Parsing gathers an unsigned magnitude
 * digit by digit and applies the sign last; each rejection goes through one lambda that throws
 * with a shortened quote of the text.
 */
#include "platform/integer_text.h"

#include <limits>

namespace platform {

std::string quotedPart(const std::string& text)
{
    std::size_t characters = 0;
    // The count rises only on bytes that start a character, so the cut falls just before the 65th
    // and never splits one.
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A character starts at every byte that is not a continuation byte.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters++ == QuotedCharacters)
            return text.substr(0, at) + "…";
    }
    return text;
}

std::int64_t parseInt64(const std::string& text)
{
    const auto fail = [&]() -> std::int64_t {
        throw InvalidInteger("'" + quotedPart(text) + "' is not a valid integer value");
    };
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    if (text.size() == first)
        return fail();
    // Accumulate the magnitude; the negative side reaches one further.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : std::numeric_limits<std::int64_t>::max();
    std::uint64_t magnitude = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return fail();
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so magnitude cannot wrap: at 922337203685477580 a positive
        // text may still add 7, but 8 lowers the quotient to 922337203685477579 and fails.
        if (magnitude > (limit - digit) / 10)
            return fail();
        magnitude = magnitude * 10 + digit;
    }
    // Negating while unsigned keeps -2^63 reachable; its magnitude does not fit in int64_t.
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::string zeroPadded(std::int64_t value, std::size_t width)
{
    std::string text = std::to_string(value);
    if (text.size() < width)
        text.insert(value < 0 ? 1 : 0, width - text.size(), '0');
    return text;
}

}  // namespace platform
