/*
 * Feeds StrToInt64 text it must refuse and compares the whole error message, above all how much of
 * the input it quotes. Long input is cut to 64 characters plus an ellipsis, so even ten megabytes
 * give a short message.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/convert.h"

namespace {

std::string MessageFor(const std::string& text)
{
    try {
        platform::StrToInt64(text);
    } catch (const platform::EConvertError& error) {
        return error.what();
    }
    // No expected message equals this text, so an input that converts by mistake fails the
    // comparison.
    return "(converted)";
}

TEST(ConversionError, QuotesAtMostTheFirstSixtyFourCharacters)
{
    const std::string digits64(64, '9');
    const std::string cyrillic64 = [] {
        std::string text;
        for (int i = 0; i < 64; ++i)
            text += "ж";
        return text;
    }();
    struct Case {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"99999999999999999999", "99999999999999999999"},
        {digits64, digits64},
        {digits64 + "9", digits64 + "…"},
        {std::string(10 * 1024 * 1024, '5'), std::string(64, '5') + "…"},
        // Characters, not bytes: a letter is never cut in half.
        {cyrillic64, cyrillic64},
        {cyrillic64 + "ж", cyrillic64 + "…"},
        {"1" + cyrillic64, "1" + cyrillic64.substr(0, 63 * 2) + "…"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageFor(c.text), "'" + c.quoted + "' is not a valid integer value") << c.text.substr(0, 80);
}

}  // namespace
