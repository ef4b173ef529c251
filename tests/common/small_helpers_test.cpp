/*
 * Table tests for two text helpers: one strips outer spaces but keeps tabs, the other reads a list
 * line and answers a bad index with an empty string.
 */
#include <gtest/gtest.h>

#include <climits>

#include "common/small_helpers.h"

namespace {

using namespace common;

TEST(SmallHelpers, TrimBlanksRemovesOnlyOuterBlanks)
{
    // Stripping stops at the first character that is not a space: " \t x \t " loses one space at
    // each end.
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
    // Index 1 is a stored empty line and looks the same as an index outside the list.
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

}  // namespace
