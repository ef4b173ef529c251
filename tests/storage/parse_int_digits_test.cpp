/*
 * Checks how a number is picked out of free text and then cut to 32 bits. parseIntDigits keeps the
 * digits and a minus that comes before them, drops the other characters and converts the rest as a
 * 64-bit value, throwing InvalidInteger when it does not fit. lowBits32 is tested apart from it,
 * on values that no longer fit 32 bits.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "storage/parse_int_digits.h"

namespace {

TEST(ParseIntDigits, KeepsDigitsAndALeadingMinus)
{
    struct Case {
        std::string text;
        std::int64_t value;
    };
    // A minus counts while no digit and no other minus has been kept, so "x -4" is -4, "5-5" is 55
    // and "--7" is -7. Text without digits is 0 and no error. Leading zeros do not count towards
    // the size, so a 25-digit 42 is still 42.
    const Case cases[] = {
        {"600", 600},
        {" 600 ", 600},
        {"1 200 px", 1200},
        {"12,5", 125},
        {"-300", -300},
        {"5-5", 55},
        {"--7", -7},
        {"+8", 8},
        {"007", 7},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"x -4", -4},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"0000000000000000000000042", 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        EXPECT_EQ(storage::parseIntDigits(c.text), c.value);
    }
}

TEST(ParseIntDigits, BeyondSixtyFourBitsIsTheConversionErrorWithTheKeptDigits)
{
    struct Case {
        std::string text;
        std::string message;
    };
    // The message quotes the kept characters, not the text as given: the spaces of the second case
    // and the letters of the third are gone from it.
    const Case cases[] = {
        {"9223372036854775808", "'9223372036854775808' is not a valid integer value"},
        {"-9 223 372 036 854 775 809", "'-9223372036854775809' is not a valid integer value"},
        {"ms 99999999999999999999 px", "'99999999999999999999' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        try {
            storage::parseIntDigits(c.text);
            // Reached when nothing was thrown; without it a value that converts by mistake would
            // pass unnoticed.
            ADD_FAILURE() << c.text;
        } catch (const platform::InvalidInteger& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(ParseIntDigits, LowThirtyTwoBitsOfLargeValues)
{
    // 2^32 + 600 keeps 600 in its low half. Bit 31 becomes the sign, so 0xFFFFFFFF is -1 and 2^31
    // is INT32_MIN.
    EXPECT_EQ(storage::lowBits32((std::int64_t{1} << 32) + 600), 600);
    EXPECT_EQ(storage::lowBits32(0xFFFFFFFFLL), -1);
    EXPECT_EQ(storage::lowBits32(-300), -300);
    EXPECT_EQ(storage::lowBits32(2147483648LL), INT32_MIN);
}

}  // namespace
