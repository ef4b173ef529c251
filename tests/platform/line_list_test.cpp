/*
 * Checks that TStringList splits a text into lines and joins them back with CR LF after each one,
 * the last included.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/line_list.h"

namespace {

using Lines = std::vector<std::string>;

TEST(LineList, SplitsAtEveryKindOfLineEnd)
{
    struct Case {
        std::string text;
        Lines lines;
    };
    // CR LF is one end but LF CR is two, with an empty line between them. The lengths 7 and 2 keep
    // the bytes after NUL in the string, which a plain literal would lose.
    const Case cases[] = {
        {"", {}},
        {"\r\n", {""}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\n\n", {"", ""}},
        {"a\r\n\r\n", {"a", ""}},
        {std::string("ab\0c\r\nd", 7), {"ab"}},
        {std::string("\0a", 2), {}},
    };
    for (const Case& c : cases) {
        platform::TStringList list;
        // A line already in the list must be gone after SetText.
        list.Add("old");
        list.SetText(c.text);
        EXPECT_EQ(list.Lines(), c.lines) << testing::PrintToString(c.text);
    }
}

TEST(LineList, JoinsEveryLineWithCrLf)
{
    platform::TStringList list;
    EXPECT_EQ(list.Text(), "");
    list.Add("a");
    list.Add("");
    list.Add("б");
    EXPECT_EQ(list.Text(), "a\r\n\r\nб\r\n");
    ASSERT_EQ(list.Count(), 3);
    list[1] = "x";
    EXPECT_EQ(list[1], "x");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
