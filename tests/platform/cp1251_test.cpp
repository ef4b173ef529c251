/*
 * Compares the program's CP1251 conversions with iconv, byte by byte and in both directions, then
 * checks a string of all 256 bytes and text that the code page can't hold. iconv serves as the
 * independent reference, except for the one byte it refuses.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <optional>
#include <string>

#include "platform/cp1251.h"

namespace {

// glibc's own conversion; nullopt when it refuses the input.
std::optional<std::string> convertWithIconv(const char* from, const char* to, const std::string& input)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string in = input;
    // A CP1251 character takes at most three bytes in UTF-8, so four for each input byte leave
    // room, and a failure below means refused input rather than a full buffer.
    std::string out(input.size() * 4 + 8, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1))
        return std::nullopt;
    // outLeft counts the bytes iconv did not write; without this cut the result would end in zero
    // bytes and never match.
    out.resize(out.size() - outLeft);
    return out;
}

TEST(Cp1251, EveryByteDecodesAsIconvDoesAndEncodesBack)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string byte(1, static_cast<char>(b));
        const std::string ours = platform::cp1251ToUtf8(byte);
        const auto theirs = convertWithIconv("CP1251", "UTF-8", byte);
        if (b == 0x98) {
            // Unassigned in the code page: glibc refuses it, we keep it as U+0098.
            EXPECT_FALSE(theirs.has_value());
            EXPECT_EQ(ours, "\xC2\x98");
        } else {
            ASSERT_TRUE(theirs.has_value());
            EXPECT_EQ(ours, *theirs);
            EXPECT_EQ(convertWithIconv("UTF-8", "CP1251", ours), byte);
        }
        EXPECT_EQ(platform::utf8ToCp1251(ours), byte);
    }
}

TEST(Cp1251, AllBytesTogetherSurviveTheRoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(platform::utf8ToCp1251(platform::cp1251ToUtf8(all)), all);
}

TEST(Cp1251, TextWithoutAFormBecomesQuestionMarks)
{
    struct Case {
        const char* utf8;
        const char* bytes;
    };
    // A valid character without a form gives one mark however many bytes it has: the four bytes of
    // the emoji become one. In broken input each bad byte gets its own mark, so the three bytes of
    // a surrogate half become three, and the good byte after a lone lead byte is kept.
    const Case cases[] = {
        {"Ёлка ёж", "\xA8\xEB\xEA\xE0 \xB8\xE6"},
        {"€ №", "\x88 \xB9"},
        {"日本", "??"},
        {"a😀b", "a?b"},
        {"ä", "?"},
        {"x\xC3", "x?"},          // cut short
        {"\xD0\x41", "?A"},       // lead byte without its follower
        {"\xC0\xAF", "??"},       // overlong slash
        {"\xED\xA0\x80", "???"},  // a surrogate half
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::utf8ToCp1251(c.utf8), c.bytes) << c.utf8;
}

}  // namespace
