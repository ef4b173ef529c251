/*
 * Checks three functions that prepare text for a terminal. visibleControls replaces control
 * characters by readable escapes, terminalColumns measures a text in screen columns and not in
 * bytes or letters, and cutToColumns shortens a text to a column limit with an ellipsis.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal_text.h"

namespace {

TEST(VisibleControls, ControlCharactersBecomeEscapesAndTheRestStays)
{
    // ESC gets the short form \e, other controls their hex code. A C1 control is two bytes in
    // UTF-8 but shows as one code point: C2 9B becomes \x9b. Backslashes are doubled, so a text
    // that spells out \e can be told from a real ESC.
    const struct {
        const char* what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain Cyrillic and Latin", "Вася, \"Быстрый\" Q", "Вася, \"Быстрый\" Q"},
        {"an escape sequence that would clear the screen", "a\x1b[2Jb", "a\\e[2Jb"},
        {"a title change ended by BEL", "\x1b]0;x\x07", "\\e]0;x\\x07"},
        {"backspace, tab, CR, LF", "\b\t\r\n", "\\x08\\x09\\x0d\\x0a"},
        {"NUL inside", std::string("a\0b", 3), "a\\x00b"},
        {"DEL", "x\x7f", "x\\x7f"},
        {"C1 controls, the CSI among them",
         "\xc2\x9b"
         "1m\xc2\x98",
         "\\x9b1m\\x98"},
        {"a backslash cannot fake an escape", "\\e\\x07", "\\\\e\\\\x07"},
        {"a byte that is not UTF-8", "a\xff\xd0", "a\\xff\\xd0"},
        {"characters past U+009F stay", "\xc2\xa0\xe2\x80\xa6", "\xc2\xa0\xe2\x80\xa6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::visibleControls(c.text), c.shown);
    }
}

TEST(TerminalColumns, WideCharactersTakeTwoAndCombiningOnesNone)
{
    const struct {
        const char* what;
        std::string text;
        std::size_t columns;
    } cases[] = {
        {"empty", "", 0},
        {"ASCII", "Player", 6},
        {"Cyrillic, two bytes a letter", "Игрок", 5},
        {"an e with a combining acute", "e\xcc\x81", 1},
        {"CJK, two columns each", "\xe5\x90\x8d\xe5\x89\x8d", 4},
        {"the ellipsis", "…", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::terminalColumns(c.text), c.columns);
    }
}

TEST(CutToColumns, LongTextEndsInAnEllipsisWithinTheColumns)
{
    // "Машенька" has 8 letters for 7 columns, so 6 letters and the one-column ellipsis remain. In
    // the wide case, 4 columns leave 3 before the ellipsis; "ab" takes 2 and the next character
    // needs 2 more, so the result stays one column short of the limit.
    const struct {
        const char* what;
        std::string text;
        std::size_t columns;
        std::string cut;
    } cases[] = {
        {"fits exactly", "Маша", 4, "Маша"},
        {"one too many", "Машенька", 7, "Машень…"},
        {"a wide character that would pass the edge", "ab\xe5\x90\x8d\xe5\x89\x8d", 4, "ab…"},
        {"a combining mark stays with its letter", "abe\xcc\x81xyz", 4, "abe\xcc\x81…"},
        {"no room at all", "abc", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cut = platform::cutToColumns(c.text, c.columns);
        EXPECT_EQ(cut, c.cut);
        EXPECT_LE(platform::terminalColumns(cut), c.columns);
    }
}

}  // namespace
