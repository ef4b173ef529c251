/*
 * Checks both directions between integers and text: zeroPadded writes a number to a least width,
 * and parseInt64 refuses bad text with a message that quotes only its beginning. Table rows hold
 * the edge cases, such as the smallest 64-bit value and input of many megabytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/integer_text.h"

namespace {

std::string messageFor(const std::string& text)
{
    try {
        platform::parseInt64(text);
    } catch (const platform::InvalidInteger& error) {
        return error.what();
    }
    return "(converted)";
}

TEST(ZeroPadded, LeadingZerosUpToTheWidthAfterTheSign)
{
    // The width includes the sign: -5 in 4 is a minus and three digits. Longer numbers are never
    // cut. INT64_MIN has 19 digits, so width 21 adds one zero after the minus; its positive value
    // does not fit in 64 signed bits.
    const struct {
        std::int64_t value;
        std::size_t width;
        const char* text;
    } cases[] = {
        {7, 3, "007"},     {350, 3, "350"}, {1234, 3, "1234"},
        {0, 2, "00"},      {-5, 4, "-005"}, {-1234, 3, "-1234"},
        {2024, 4, "2024"}, {5, 0, "5"},     {INT64_MIN, 21, "-09223372036854775808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.width));
        EXPECT_EQ(platform::zeroPadded(c.value, c.width), c.text);
    }
}

TEST(InvalidInteger, QuotesAtMostTheFirstSixtyFourCharacters)
{
    const std::string digits64(64, '9');
    const std::string cyrillic64 = [] {
        std::string text;
        for (int i = 0; i < 64; ++i)
            text += "ж";
        return text;
    }();
    struct Case {
        const char* name;
        std::string text;
        std::string quoted;
    };
    // In the last row the digit takes one of the 64 places, so 63 letters of two bytes each
    // remain. A cut at 64 or 128 bytes would split a letter or keep a different number of them.
    const Case cases[] = {
        {"twenty digits", "99999999999999999999", "99999999999999999999"},
        {"sixty-four digits", digits64, digits64},
        {"sixty-five digits", digits64 + "9", digits64 + "…"},
        {"ten megabytes", std::string(10 * 1024 * 1024, '5'), std::string(64, '5') + "…"},
        // Characters, not bytes: a letter is never cut in half.
        {"sixty-four letters", cyrillic64, cyrillic64},
        {"sixty-five letters", cyrillic64 + "ж", cyrillic64 + "…"},
        {"a digit and sixty-four letters", "1" + cyrillic64, "1" + cyrillic64.substr(0, 63 * 2) + "…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageFor(c.text), "'" + c.quoted + "' is not a valid integer value");
    }
}

}  // namespace
