/*
 * Pins down how key texts such as "ms=" are looked up and replaced in a list of lines held in
 * memory. Each test runs a table of small lists through one function and compares the value, index
 * or whole list that comes back. A key is a plain piece of text that may stand anywhere in a line,
 * its case counts, and the last line holding it wins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/key_value.h"
#include "support/storage_fixture.h"

namespace {

using storage_test::Lines;
using storage_test::listOf;

TEST(KeyValue, LastLineHoldingTheKeyGivesTheRestOfTheLine)
{
    struct Case {
        Lines lines;
        std::string key;
        std::string value;
    };
    // The value starts right after the key's first place in the line and runs to the line's end,
    // so "ms=350 ms=200" gives "350 ms=200". A key with nothing after it gives an empty value, not
    // the default.
    const Case cases[] = {
        {{"dlinax=600", "dlinax=800"}, "dlinax=", "800"},
        {{"xdlinax=5"}, "dlinax=", "5"},
        {{"ms=350 ms=200"}, "ms=", "350 ms=200"},
        {{"x ms=250 y"}, "ms=", "250 y"},
        {{"ms="}, "ms=", ""},
        {{"MS=350"}, "ms=", "default"},
        {{}, "ms=", "default"},
        {{"a", "b"}, "", "default"},
    };
    for (const Case& c : cases) {
        const Lines list = listOf(c.lines);
        EXPECT_EQ(storage::keyValueGet(list, c.key, "default"), c.value) << testing::PrintToString(c.lines);
        EXPECT_EQ(storage::keyValueLine(list, c.key, "default"), c.key + c.value);
    }
}

TEST(KeyValue, FindKeyLineFallsBackToTheStartWithinTheList)
{
    struct Case {
        Lines lines;
        std::string key;
        std::int32_t start;
        std::int32_t index;
    };
    // A line holding the key beats the start index: with "ms=1" at 0 and start 1 the answer is 0.
    // Without such a line the start is cut to the last index, so 5 in a list of two gives 1, and
    // an empty list gives -1.
    const Case cases[] = {
        {{}, "ms=", -1, -1},
        {{}, "ms=", 0, -1},
        {{"a", "b"}, "ms=", 5, 1},
        {{"a", "b"}, "ms=", 0, 0},
        {{"ms=1", "a", "ms=2", "b"}, "ms=", -1, 2},
        {{"ms=1", "a"}, "ms=", 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(storage::findKeyLine(listOf(c.lines), c.key, c.start), c.index) << testing::PrintToString(c.lines);
}

TEST(KeyValue, SetReplacesTheLastHoldingLineAsAWhole)
{
    struct Case {
        Lines before;
        Lines after;
    };
    // Text around the key is lost in the replacement: "x dlinax=5 y" becomes "dlinax=1000".
    const Case cases[] = {
        {{"dlinax=600", "dlinax=800"}, {"dlinax=600", "dlinax=1000"}},
        {{"x dlinax=5 y", "z"}, {"dlinax=1000", "z"}},
        // Without the key the last line is the one replaced, and an empty list gains the line.
        {{"a", "b"}, {"a", "dlinax=1000"}},
        {{}, {"dlinax=1000"}},
    };
    for (const Case& c : cases) {
        Lines list = listOf(c.before);
        storage::keyValueSet(list, "dlinax=", "1000");
        EXPECT_EQ(list, c.after) << testing::PrintToString(c.before);
    }
}

TEST(KeyValue, PutKeyLineAddsEmptyLinesUpToTheIndex)
{
    Lines list = listOf({"a"});
    // Index 3 in a list of one line needs two empty lines at 1 and 2 before the new line can stand
    // at 3.
    storage::putKeyLine(list, 3, "tim=", "7000");
    EXPECT_EQ(list, (Lines{"a", "", "", "tim=7000"}));
    storage::putKeyLine(list, 0, "ms=", "1");
    EXPECT_EQ(list[0], "ms=1");
}

}  // namespace
