/*
 * Checks masked text entry from three sides: how a mask string is parsed into positions, how a
 * text model fills those positions, and how the line edit behaves when it is sent keys, pastes,
 * composed input, menu actions and drops. The model tests set a mask first, feed characters in by
 * paste, type or setText, and then compare the reported text, where an empty position is a space,
 * with the displayed text, where it is the mask's blank character. The widget tests share a
 * fixture that sets up the name mask and compare value() with the text held by the base line edit.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <utility>

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "platform/qt_text.h"
#include "support/modal_input.h"
#include "ui/masked_line_edit.h"

namespace {

using namespace platform;
using ui::MaskedLineEdit;

// One capital and seventeen small letters, all optional: > sets upper case for the first c, and <
// sets lower case for the rest. The case belongs to the position, not to the key pressed, so "иВАН
// пЕТРОВ" becomes "Иван петров".
const std::string NameMask = ">c<ccccccccccccccccc";

// The reported text keeps a space for each unfilled position, so expected values are padded to the
// mask's full length: "Вася" needs blanks(14) to reach 18.
std::string blanks(std::size_t n) { return std::string(n, ' '); }

// displayText() is UTF-32; going through QString turns it into a std::string that compares with
// the literals in the tables.
std::string display(const MaskedText& t)
{
    const std::u32string d = t.displayText();
    return fromQt(QString::fromUcs4(d.data(), static_cast<qsizetype>(d.size())));
}

// The mask string has 20 characters but gives 18 positions, because the case switches > and < take
// up none.
TEST(EditMask, NameMaskHasEighteenOptionalPositions)
{
    const EditMask mask(NameMask);
    // Asserted rather than expected, since positions 1 and 17 are indexed below.
    ASSERT_EQ(mask.positions().size(), 18u);
    EXPECT_EQ(mask.positions()[0].letterCase, MaskCase::Upper);
    for (const MaskPosition& p : mask.positions()) {
        EXPECT_EQ(p.slot, MaskSlot::AnyChar);
        EXPECT_FALSE(p.required);
    }
    EXPECT_EQ(mask.positions()[1].letterCase, MaskCase::Lower);
    EXPECT_EQ(mask.positions()[17].letterCase, MaskCase::Lower);
    EXPECT_TRUE(mask.keepsLiterals());
    EXPECT_EQ(mask.blankChar(), U'_');
}

TEST(EditMask, Fields)
{
    // Semicolons split off two further fields: whether literals are kept in the reported text,
    // where "0" turns it off, and the blank character. A field left out or empty falls back to
    // keeping literals and to '_', so "99;;#" keeps them and shows '#'. In "9\;9;0;ж" the escaped
    // semicolon is a literal, not a separator, which makes three positions. An empty string means
    // no mask at all.
    const struct {
        const char* mask;
        bool masked, keeps;
        char32_t blank;
        std::size_t positions;
    } cases[] = {
        {"", false, true, U'_', 0},      {"99", true, true, U'_', 2},         {"99;0", true, false, U'_', 2},
        {"99;1;*", true, true, U'*', 2}, {"99;0; ", true, false, U' ', 2},    {"99;;#", true, true, U'#', 2},
        {"99;1;", true, true, U'_', 2},  {"9\\;9;0;ж", true, false, U'ж', 3},
    };
    for (const auto& c : cases) {
        const EditMask mask(c.mask);
        EXPECT_EQ(mask.isMasked(), c.masked) << c.mask;
        EXPECT_EQ(mask.keepsLiterals(), c.keeps) << c.mask;
        EXPECT_EQ(mask.blankChar(), c.blank) << c.mask;
        EXPECT_EQ(mask.positions().size(), c.positions) << c.mask;
    }
}

// Typed keys against the reported text and what the box shows.
TEST(MaskedText, TypingTable)
{
    // A refused character is skipped and uses up no position: "12a3" in "000-00" gives "123-  ".
    // Literals are stepped over while typing, and ";0" drops them from the text but not from the
    // display. Required L and C differ from optional l and c in refusing a space, or not: "LL"
    // turns " a" into "a ", while "CC" and "ll" keep the space. "<>" switches case rules off,
    // whereas "><" leaves lower case in force. An unescaped '_' is a literal space, and ß passes
    // an upper-case position unchanged.
    const struct {
        const char* mask;
        const char* typed;
        std::string text;
        const char* shown;
    } cases[] = {
        {">c<ccccccccccccccccc", "", blanks(18), "__________________"},
        {">c<ccccccccccccccccc", "вАСЯ", "Вася" + blanks(14), "Вася______________"},
        {">c<ccccccccccccccccc", "jOHN", "John" + blanks(14), "John______________"},
        {">c<ccccccccccccccccc", " вася", " вася" + blanks(13), " вася_____________"},
        {">c<ccccccccccccccccc", "иВАН пЕТРОВ", "Иван петров" + blanks(7), "Иван петров_______"},
        {">c<ccccccccccccccccc", "абвгдеёжзийклмнопрст", "Абвгдеёжзийклмнопр", "Абвгдеёжзийклмнопр"},
        {">c<ccccccccccccccccc", "ß1-Ё", "ß1-ё" + blanks(14), "ß1-ё______________"},
        {"000-00", "12345", "123-45", "123-45"},
        {"000-00", "12a3", "123-  ", "123-__"},
        {"000-00;0", "12345", "12345", "123-45"},
        {"000-00;0;*", "1", "1    ", "1**-**"},
        {"LL\\-aa", "ab1cd", "ab-1c", "ab-1c"},
        {"LL\\-aa", "a-b", "ab-  ", "ab-__"},
        {"LL", " a", "a ", "a_"},
        {"ll", " a", " a", " a"},
        {"CC", " x", " x", " x"},
        {"<>Ll", "aB", "aB", "aB"},
        {"<L>l", "Ab", "aB", "aB"},
        {"><ll", "AB", "ab", "ab"},
        {"#99", "-12", "-12", "-12"},
        {"#99", "+x1", "+1 ", "+1_"},
        {"a_a", "12", "1 2", "1 2"},
        {"\\L\\\\9", "5", "L\\5", "L\\5"},
        {"99ч", "12", "12ч", "12ч"},
        {"AA", "ж7", "ж7", "ж7"},
    };
    for (const auto& c : cases) {
        MaskedText t;
        t.setMask(c.mask);
        t.paste(std::string(c.typed));
        EXPECT_EQ(t.text(), c.text) << c.mask << " / " << c.typed;
        EXPECT_EQ(display(t), c.shown) << c.mask << " / " << c.typed;
    }
}

TEST(MaskedText, LineBreaksTabsAndNulArriveAsBlanks)
{
    MaskedText t;
    t.setMask(NameMask);
    // The length is given because the text holds a NUL, at which a constructor taking only the
    // pointer would stop. CR and LF turn into one blank each, so two spaces follow "Аня".
    t.paste(std::u32string(U"аня\r\nи\tоля\0!", 12));
    EXPECT_EQ(t.text(), "Аня  и оля !" + blanks(6));

    MaskedText digits;
    digits.setMask("0000");
    // The line break and the tab turn into blanks, which these positions refuse, so the digits
    // close up to "123" and the fourth position stays empty.
    digits.paste(std::u32string(U"1\n2\t3", 5));
    EXPECT_EQ(digits.text(), "123 ") << "a required digit takes no blank";
}

// A name from the clipboard may carry what a terminal acts on: every
// control character becomes a blank, pasted or assigned.
TEST(MaskedText, ControlCharactersArriveAsBlanks)
{
    // A control character uses up its position, which also decides the case of what follows: after
    // a leading ESC the upper-case position is gone, so "юля" stays small. The last row guards the
    // range from the other side: U+00A0 comes right after the last C1 control and must be kept.
    const struct {
        const char* what;
        std::u32string typed;
        std::string text;
    } cases[] = {
        {"ESC and BEL of a title sequence", U"\x1b]0;ой\x07да", " ]0;ой да" + blanks(9)},
        {"BS", U"ан\bя", "Ан я" + blanks(14)},
        {"DEL",
         U"ян\x7f"
         U"а",
         "Ян а" + blanks(14)},
        {"C1: CSI and NEL",
         U"ив\u009b"
         U"ан\u0085",
         "Ив ан " + blanks(12)},
        {"the first and last C1",
         U"\u0080"
         U"ок\u009f",
         " ок " + blanks(14)},
        {"VT, FF and ESC at the start",
         U"\x0b\x0c\x1b"
         U"юля",
         "   юля" + blanks(12)},
        {"line and paragraph separators", U"о\u2028ля\u2029", "О ля " + blanks(13)},
        {"marks, embeddings, overrides and isolates that turn the text around",
         U"\u202Eан\u2066я\u2069\u200F\u061C"
         U"ю",
         " ан я   ю" + blanks(9)},
        {"no controls: the letters after DEL and C1 stay",
         U"\u00a0"
         U"ё\u00ff",
         "\u00a0ё\u00ff" + blanks(15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both ways in run on fresh objects, so neither result can lean on the other. setText
        // takes a std::string, hence the conversion from UTF-32.
        MaskedText pasted;
        pasted.setMask(NameMask);
        pasted.paste(c.typed);
        EXPECT_EQ(pasted.text(), c.text);
        MaskedText assigned;
        assigned.setMask(NameMask);
        assigned.setText(fromQt(QString::fromUcs4(c.typed.data(), static_cast<qsizetype>(c.typed.size()))));
        EXPECT_EQ(assigned.text(), c.text);
    }
}

TEST(MaskedText, CharactersBeyondTheBasicPlaneFillOnePosition)
{
    MaskedText t;
    // Two positions for two characters. The emoji is one code point but two UTF-16 units, so
    // counting units would leave no position for the x.
    t.setMask("cc;1;_");
    t.paste(std::string("😀x"));
    EXPECT_EQ(t.text(), "😀x");
}

TEST(MaskedText, BackspaceDeleteAndRangesEmptyPositions)
{
    MaskedText t;
    t.setMask("000-00");
    t.paste(std::string("1234"));
    // Indexes count the literal too: 1, 2 and 3 fill 0 to 2, the dash is 3, and 4 lands at index
    // 4, leaving the cursor at 5.
    EXPECT_EQ(t.cursor(), 5);
    t.backspace();
    EXPECT_EQ(t.text(), "123-  ");
    // Emptying a position moves nothing after it to the left, so the dash keeps its place. The
    // cursor ends on the emptied position, where the next paste puts the 9.
    t.backspace();
    EXPECT_EQ(t.text(), "12 -  ") << "the literal is stepped over";
    EXPECT_EQ(t.cursor(), 2);
    t.paste(std::string("9"));
    EXPECT_EQ(t.text(), "129-  ");

    t.setCursor(0);
    t.deleteAtCursor();
    EXPECT_EQ(t.text(), " 29-  ");
    EXPECT_EQ(t.cursor(), 0);
    t.type(U'7');
    EXPECT_EQ(t.text(), "729-  ") << "typing overwrites";

    // The literal at index 3 lies inside the range and survives; the cursor goes to the start of
    // the range.
    t.clearRange(1, 5);
    EXPECT_EQ(t.text(), "7  -  ");
    EXPECT_EQ(t.cursor(), 1);

    t.setCursor(0);
    t.backspace();
    EXPECT_EQ(t.text(), "7  -  ") << "nothing before the first position";
    // Index 6 is one past the last position, a place the cursor may stand but where type() has
    // nothing to fill and returns false.
    t.setCursor(6);
    EXPECT_FALSE(t.type(U'1')) << "no position left";
}

TEST(MaskedText, AssignedText)
{
    // Assigned text is laid out by position, unlike pasted text: in "1x3-45" the refused x leaves
    // its own position blank, giving "1 3-45", where a paste would move the 3 up. A leading "!"
    // fills from the right, so "12" in "!999" becomes " 12". With ";0" the assigned text carries
    // no literals, and "12345" is spread around the dash.
    const struct {
        const char* mask;
        const char* assigned;
        std::string text;
    } cases[] = {
        {"000-00", "123-45", "123-45"},
        {"000-00", "12", "12 -  "},
        {"000-00", "1x3-45", "1 3-45"},
        {"000-00;0", "12345", "12345"},
        {"!999", "12", " 12"},
        {"!999;0", "7", "  7"},
        {">c<ccccccccccccccccc", "пЕТЯ", "Петя" + blanks(14)},
        {">c<ccccccccccccccccc", "два\nслова", "Два слова" + blanks(9)},
    };
    for (const auto& c : cases) {
        MaskedText t;
        t.setMask(c.mask);
        t.setText(c.assigned);
        EXPECT_EQ(t.text(), c.text) << c.mask << " / " << c.assigned;
        MaskedText again;
        again.setMask(c.mask);
        again.setText(t.text());
        EXPECT_EQ(again.text(), t.text()) << "the reported text assigns back unchanged: " << c.mask;
    }
}

// The box, driven by key presses, pastes and composed input.
struct MaskEditTest : testing::Test {
    MaskedLineEdit edit;
    void SetUp() override
    {
        edit.setEditMask(NameMask);
        edit.setFocus();
    }
    // The qualified call reads the base class's own text, in which empty positions hold the
    // underscore; value() reports them as spaces.
    QString shown() const { return edit.QLineEdit::text(); }
};

TEST_F(MaskEditTest, ShowsBlanksAndTypesWithCaseRules)
{
    EXPECT_EQ(shown(), QString(18, QLatin1Char('_')));
    EXPECT_EQ(edit.value(), blanks(18));
    testsupport::typeText(&edit, QStringLiteral("вАСЯ"));
    EXPECT_EQ(edit.value(), "Вася" + blanks(14));
    EXPECT_EQ(shown(), QStringLiteral("Вася______________"));
    EXPECT_EQ(edit.cursorPosition(), 4);

    // Backspace empties index 3, and the next letters fill 3 to 5: "Вас" and "яна".
    QTest::keyClick(&edit, Qt::Key_Backspace);
    testsupport::typeText(&edit, QStringLiteral("ЯНА"));
    EXPECT_EQ(edit.value(), "Васяна" + blanks(12));

    // Delete at Home leaves a gap instead of pulling the text left. The small щ typed into it
    // comes out as a capital, because index 0 is the upper-case position.
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.value(), " асяна" + blanks(12));
    testsupport::typeText(&edit, QStringLiteral("щ"));
    EXPECT_EQ(edit.value(), "Щасяна" + blanks(12));
}

// A screen reader reads what was typed, not the blanks still to fill (Orca
// read eighteen as «18 underline characters»), and a selection within it.
TEST_F(MaskEditTest, AScreenReaderReadsTheTextWithoutTheBlanks)
{
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(&edit);
    ASSERT_NE(box, nullptr);
    QAccessibleTextInterface* text = box->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(box->role(), QAccessible::EditableText);
    EXPECT_TRUE(box->state().editable);
    // The box shows eighteen underscores at this point, yet none of them counts as text.
    EXPECT_EQ(text->characterCount(), 0);
    edit.selectAll();
    EXPECT_EQ(text->selectionCount(), 0) << "only blanks are selected";

    testsupport::typeText(&edit, QStringLiteral("вася"));
    EXPECT_EQ(text->characterCount(), 4);
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("Вася"));
    EXPECT_EQ(box->text(QAccessible::Value), QStringLiteral("Вася"));
    EXPECT_EQ(text->cursorPosition(), 4);
    // The selection in the box covers all 18 positions but is reported cut to the four filled
    // ones. Starting from -1 shows whether selection() really wrote both ends.
    edit.selectAll();
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(text->selectionCount(), 1);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 4));
}

TEST_F(MaskEditTest, TakesNoMoreThanItsPositions)
{
    // Twenty-two letters for eighteen positions: the last four are dropped, and the cursor does
    // not wrap or overwrite.
    testsupport::typeText(&edit, QStringLiteral("абвгдеёжзийклмнопрстуф"));
    EXPECT_EQ(edit.value(), "Абвгдеёжзийклмнопр");
    EXPECT_EQ(shown().size(), 18);
}

TEST_F(MaskEditTest, TypingOverASelectionEmptiesItFirst)
{
    testsupport::typeText(&edit, QStringLiteral("мария"));
    edit.selectAll();
    testsupport::typeText(&edit, QStringLiteral("о"));
    // Overwriting only the first letter would have left "Оария"; the capital shows that typing
    // restarted at index 0.
    EXPECT_EQ(edit.value(), "О" + blanks(17));
}

TEST_F(MaskEditTest, PasteIsTypedCharacterByCharacter)
{
    // CR, LF and tab take one position each, which makes 13 characters with the letters and leaves
    // five blanks.
    QGuiApplication::clipboard()->setText(QStringLiteral("анна\r\nмария\tи"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.value(), "Анна  мария и" + blanks(5));
    EXPECT_EQ(shown(), QStringLiteral("Анна  мария и_____"));
}

TEST_F(MaskEditTest, ComposedInputIsTypedWithBlanksForControls)
{
    // An input method commits a whole string in one event without key presses, so it needs its own
    // way into the mask's rules.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("ёж\nик"));
    QCoreApplication::sendEvent(&edit, &composed);
    EXPECT_EQ(edit.value(), "Ёж ик" + blanks(13));
}

// Whichever way a text with control characters reaches the name box, they
// arrive as blanks or not at all.
TEST_F(MaskEditTest, PastedComposedAndDroppedControlsArriveAsBlanks)
{
    const char32_t hostile[] = U"\x1b[2Jан\x07\b\x7fя\u009bx";
    // std::size counts the terminating NUL of the literal; without the subtraction it would be
    // pasted as one more control character.
    const QString text = QString::fromUcs4(hostile, static_cast<qsizetype>(std::size(hostile) - 1));
    // ESC takes the upper-case position, so J is lowered like the letters after it. BEL, BS and
    // DEL make the three spaces before я, and U+009B the one before x: 12 characters in all.
    const std::string expected = " [2jан   я x" + blanks(6);
    // Opens the line edit's own menu and triggers its Paste action. The text is matched by a part
    // because it may also carry a mnemonic mark and the shortcut.
    const auto contextMenuPaste = [](MaskedLineEdit& e) {
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2), e.mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(&e, &menuEvent);
        QMenu* menu = e.findChild<QMenu*>();
        // Leaves only this lambda on failure; the loop below goes on to compare the value.
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->text().contains(QStringLiteral("Paste")))
                action->trigger();
        menu->close();
    };
    // Pasted and composed controls turn into blanks, but as keys they are ignored and take no
    // position. Typed key by key, "[" therefore lands in the first position, and the result has
    // seven characters instead of twelve.
    const struct {
        const char* what;
        std::function<void(MaskedLineEdit&)> give;
        std::string value;
    } cases[] = {
        {"Ctrl+V", [](MaskedLineEdit& e) { QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier); }, expected},
        {"Shift+Insert", [](MaskedLineEdit& e) { QTest::keyClick(&e, Qt::Key_Insert, Qt::ShiftModifier); }, expected},
        {"the context menu's Paste", contextMenuPaste, expected},
        {"composed input",
         [&](MaskedLineEdit& e) {
             QInputMethodEvent composed;
             composed.setCommitString(text);
             QCoreApplication::sendEvent(&e, &composed);
         },
         expected},
        // Keys carrying a control character are commands, never stored.
        {"typed key by key", [&](MaskedLineEdit& e) { testsupport::typeText(&e, text); }, "[2jаняx" + blanks(11)},
        {"a drop, which the masked box refuses",
         [&](MaskedLineEdit& e) {
             // The event is sent straight to the box although it does not accept drops, so the
             // handler itself is checked as well as the flag.
             EXPECT_FALSE(e.acceptDrops());
             QMimeData data;
             data.setText(text);
             QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(&e, &drop);
         },
         blanks(18)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each way in starts from an empty mask with the cursor at the first position, because the
        // same box is reused for every row.
        edit.setValue("");
        edit.setCursorPosition(0);
        QGuiApplication::clipboard()->setText(text);
        c.give(edit);
        EXPECT_EQ(edit.value(), c.value);
        EXPECT_EQ(edit.QLineEdit::text().size(), 18);
    }
    // Only some platforms, such as X11, have a separate selection clipboard. The expected text
    // starts at the first position, hence the click near the left edge.
    if (QGuiApplication::clipboard()->supportsSelection()) {
        edit.setValue("");
        QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
        QTest::mouseClick(&edit, Qt::MiddleButton, Qt::NoModifier, QPoint(2, 2));
        EXPECT_EQ(edit.value(), expected) << "the selection pasted with the middle button";
    }
}

TEST_F(MaskEditTest, EditKeysOfTheLineEditCannotBreakTheMask)
{
    testsupport::typeText(&edit, QStringLiteral("оля"));
    // In a plain line edit these keys undo, delete a word or delete to the end of the line, which
    // could leave fewer than 18 characters. Here the three together cost one letter, and the
    // display keeps its full length.
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Backspace, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(shown(), QStringLiteral("Ол________________"));
    EXPECT_EQ(edit.value(), "Ол" + blanks(16));
}

TEST_F(MaskEditTest, PasswordCharacterHidesEveryPosition)
{
    edit.setPasswordCharacter(U'*');
    // The box is not shown in this test, so whatever a style applies at polishing has to be asked
    // for.
    edit.ensurePolished();
    testsupport::typeText(&edit, QStringLiteral("тайна"));
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
    // Unfilled positions are starred too, so the display does not give away how long the text is;
    // value() still returns it in full.
    EXPECT_EQ(edit.displayText(), QString(18, QLatin1Char('*')));
    EXPECT_EQ(edit.value(), "Тайна" + blanks(13));
    // Zero is no character but the switch back to plain display.
    edit.setPasswordCharacter(0);
    EXPECT_EQ(edit.displayText(), QStringLiteral("Тайна_____________"));
}

TEST(MaskEdit, WithoutAMaskItIsAPlainLineEdit)
{
    MaskedLineEdit edit;
    edit.setValue("  как есть ");
    // No case rule, padding or trimming applies without a mask, so outer spaces come back as
    // given.
    EXPECT_EQ(edit.value(), "  как есть ");
    edit.clear();
    testsupport::typeText(&edit, QStringLiteral("аБв"));
    QGuiApplication::clipboard()->setText(QStringLiteral("!"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.value(), "аБв!");
    // The undo takes back the paste alone and leaves the typed letters.
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.value(), "аБв") << "its own undo works";
}

}  // namespace
