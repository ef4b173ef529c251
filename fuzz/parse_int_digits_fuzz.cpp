// ParseIntDigits on any text: a number or the conversion error, nothing
// else; the error quotes at most the first 64 characters of the digits.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/integer_text.h"
#include "storage/parse_int_digits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string kept;
    for (char c : text)
        if ((c >= '0' && c <= '9') || (c == '-' && kept.empty()))
            kept += c;
    try {
        const std::int64_t value = storage::parseIntDigits(text);
        // Up to 18 digits always fit, and then the value is what they say.
        const std::size_t digits = kept.size() - (!kept.empty() && kept[0] == '-');
        if (digits > 0 && digits <= 18 && std::strtoll(kept.c_str(), nullptr, 10) != value)
            std::abort();
        if (storage::lowBits32(value) != static_cast<std::int32_t>(static_cast<std::uint32_t>(value)))
            std::abort();
    } catch (const platform::InvalidInteger& error) {
        if (kept.size() < 19)
            std::abort();
        const std::string quoted =
            kept.size() <= platform::QuotedCharacters ? kept : kept.substr(0, platform::QuotedCharacters) + "…";
        if (error.what() != "'" + quoted + "' is not a valid integer value")
            std::abort();
    }
    return 0;
}
