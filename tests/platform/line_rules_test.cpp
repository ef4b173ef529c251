/*
 * Checks three text rules: splitLines cuts a text at its line ends, joinLines puts CR LF after
 * each line, and isBidiControl picks out the characters that steer text direction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/line_rules.h"

namespace {

using Lines = std::vector<std::string>;

TEST(LineRules, SplitsAtEveryKindOfLineEnd)
{
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
    // In "a\r\r\nb" the first CR ends "a" and the CR LF after it ends an empty line, which gives
    // three lines. An end after the last line adds none: "a\r\nb\r\n" and "a\r\nb" split alike.
    const Case cases[] = {
        {"empty text", "", {}},
        {"one line end", "\r\n", {""}},
        {"last line without an end", "a", {"a"}},
        {"CR LF after every line", "a\r\nb\r\n", {"a", "b"}},
        {"CR LF between lines", "a\r\nb", {"a", "b"}},
        {"lone CR and lone LF", "a\rb\nc", {"a", "b", "c"}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"CR before CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"two lone LFs", "\n\n", {"", ""}},
        {"empty last line", "a\r\n\r\n", {"a", ""}},
        {"NUL ends the text", std::string("ab\0c\r\nd", 7), {"ab"}},
        {"NUL first", std::string("\0a", 2), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::splitLines(c.text), c.lines) << testing::PrintToString(c.text);
    }
}

TEST(LineRules, JoinsEveryLineWithCrLf)
{
    EXPECT_EQ(platform::joinLines({}), "");
    EXPECT_EQ(platform::joinLines({"a", "", "б"}), "a\r\n\r\nб\r\n");
    // A joined text splits back into the same lines, since the empty one in the middle still has
    // its own CR LF.
    EXPECT_EQ(platform::splitLines(platform::joinLines({"a", "", "б"})), (Lines{"a", "", "б"}));
}

// Unicode's Bidi_Control, and the neighbours of each range that are not.
TEST(LineRules, BidirectionalControls)
{
    // The range U+202A to U+202E, for example, is tried at both ends and at U+2029 and U+202F just
    // outside, where a bound wrong by one would show.
    const struct {
        char32_t ch;
        bool control;
    } cases[] = {
        {U'\u061B', false}, {U'\u061C', true},  {U'\u200D', false}, {U'\u200E', true},  {U'\u200F', true},
        {U'\u2010', false}, {U'\u2029', false}, {U'\u202A', true},  {U'\u202E', true},  {U'\u202F', false},
        {U'\u2065', false}, {U'\u2066', true},  {U'\u2069', true},  {U'\u206A', false}, {U'a', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::isBidiControl(c.ch), c.control) << std::hex << static_cast<unsigned>(c.ch);
}

}  // namespace
