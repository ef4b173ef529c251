#include <gtest/gtest.h>

#include <climits>

#include "common/small_helpers.h"

namespace {

using namespace common;

TEST(SmallHelpers, TrimBlanksRemovesOnlyOuterBlanks)
{
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"", ""},
        {"     ", ""},
        {"  Вася  ", "Вася"},
        {"Иван петров       ", "Иван петров"},
        {" a  b ", "a  b"},
        {"\tтаб\t", "\tтаб\t"},
        {" \t x \t ", "\t x \t"},
        {"x", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << '"' << c.text << '"';
}

TEST(SmallHelpers, LineAtGivesEmptyOutsideTheList)
{
    platform::TStringList lines;
    for (const char* line : {"первая", "", "третья"})
        lines.Add(line);
    const struct {
        int index;
        const char* line;
    } cases[] = {
        {-1, ""}, {0, "первая"}, {1, ""}, {2, "третья"}, {3, ""}, {INT_MIN, ""}, {INT_MAX, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineAt(lines, c.index), c.line) << c.index;
    EXPECT_EQ(LineAt(platform::TStringList(), 0), "");
}

TEST(SmallHelpers, MaxAndMinOfInts)
{
    const struct {
        std::vector<std::int32_t> values;
        std::int32_t max, min;
    } cases[] = {
        {{7}, 7, 7},
        {{200, 703}, 703, 200},
        {{703, 200}, 703, 200},
        {{-5, -1, -9}, -1, -9},
        {{INT32_MIN, 0, INT32_MAX}, INT32_MAX, INT32_MIN},
        {{3, 3, 3}, 3, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaxOfInts(c.values), c.max);
        EXPECT_EQ(MinOfInts(c.values), c.min);
    }
    EXPECT_EQ(MaxOfInts({200, 150}), 200);
}

}  // namespace
