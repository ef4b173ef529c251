/*
 * Drives modal input dialogs and message boxes through real widgets: opens them, types, clicks,
 * and compares what the callbacks receive. Showing one returns at once and the answer comes later
 * through a callback, so a test opens first, acts on the widgets, then reads the answer. The
 * lookup helpers find the open dialog and its rows by object name, which spares the tests any
 * knowledge of its inner structure. Only one input dialog can be open at a time, so a test has to
 * answer its dialog before asking again, and the fixture checks that nothing is left behind. The
 * last tests cover plain string helpers and open no window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string>

#include <QAccessible>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "platform/application.h"
#include "support/modal_input.h"
#include "ui/fixed_window.h"
#include "ui/input_dialog.h"
#include "ui/masked_line_edit.h"
#include "ui/message_boxes.h"

namespace {

using namespace ui;

// Expected wherever a dialog or message box is opened with an empty title, and on error boxes,
// which take no title.
const QString Title = QStringLiteral("Кварлонная тирзеля");
const QString Warning = QStringLiteral("Пожалуйста, введите требуемые данные!");

ui::FixedWindow* asForm(QWidget* w) { return qobject_cast<ui::FixedWindow*>(w); }

// Compares the whole caption, so the text must match exactly. Gives null when no button carries
// it; callers click the result directly and therefore pass only captions the dialog is known to
// have.
QPushButton* buttonOf(QWidget* w, const char* caption)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(caption))
            return b;
    return nullptr;
}

// Requires a FixedWindow, since the cast result is used unchecked. Callers index the list by row,
// which relies on the labels being children of the client area in row order.
std::vector<QLabel*> labelsOf(QWidget* w)
{
    const QList<QLabel*> found = asForm(w)->clientArea()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    return {found.begin(), found.end()};
}

// The input dialog being shown, found as a player's tools would find it.
QWidget* openDialog()
{
    // Visibility is not looked at: a closed dialog that still existed under this name would count
    // as open. The tests expect null right after an answer, before any deferred deletion has run.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(InputDialogName))
            return w;
    return nullptr;
}

// Collects the boxes in row order by asking for inputBox0, inputBox1 and so on until a number is
// missing. A gap in the numbering would hide the rows after it. Without an open dialog the list is
// empty.
std::vector<ui::MaskedLineEdit*> boxes()
{
    std::vector<ui::MaskedLineEdit*> boxes;
    if (QWidget* dialog = openDialog())
        for (std::size_t i = 0;; ++i) {
            auto* box = dialog->findChild<ui::MaskedLineEdit*>(QStringLiteral("inputBox%1").arg(i));
            if (!box)
                break;
            boxes.push_back(box);
        }
    return boxes;
}

// Looks the boxes up afresh on each call, so it follows whichever dialog is open now. at() throws
// if there is no such row, which fails the test instead of reading past the end.
ui::MaskedLineEdit* box(std::size_t row) { return boxes().at(row); }

int lineHeightOf(const QWidget* w) { return QFontMetrics(w->font()).height(); }

// A label height that holds one line of text, and not two.
::testing::AssertionResult oneLineHigh(int height, int lineHeight)
{
    // With a line height of 16, heights 16 to 31 pass; 15 would cut the text and 32 has room for a
    // second line.
    if (height >= lineHeight && height < 2 * lineHeight)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << height << " is not one line of " << lineHeight;
}

using Lines = std::vector<std::string>;

// An input dialog asked for, and its answer once it has closed.
struct Asked {
    QWidget* window = nullptr;
    // Shared with the callback, so the answer can still be written after this struct was copied or
    // dropped. An empty optional means not answered yet, which differs from an answer of no lines.
    std::shared_ptr<std::optional<Lines>> answer = std::make_shared<std::optional<Lines>>();
};

// Returns while the dialog is still open. The caller must press a button or close it, or the next
// dialog is refused.
Asked ask(const std::string& title, const Lines& prompts, const Lines& defaults = {}, const Lines& masks = {},
          const std::vector<char32_t>& passwordChars = {})
{
    Asked asked;
    asked.window = inputDialog(nullptr, title, prompts, defaults, masks, passwordChars,
                               [answer = asked.answer](const Lines& lines) { *answer = lines; });
    EXPECT_NE(asked.window, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), asked.window);
    return asked;
}

// The message box shown over the input dialog, if any.
QMessageBox* messageBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

struct InputDialogTest : testing::Test {
    // Runs after each test, because a dialog left open would make later calls return null and fail
    // tests that have nothing to do with it.
    void TearDown() override
    {
        EXPECT_EQ(openDialog(), nullptr) << "no dialog stays shown";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Windows released with deleteLater() are freed only when their deferred delete event is
        // delivered. No event loop runs here, so the events are sent by hand before looking for
        // leftover windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<FixedWindow*>(w), nullptr) << "the window is freed after every dialog";
    }
};

// Figures of an open dialog, taken before it is cancelled.
struct Layout {
    QString caption;
    std::vector<QRect> labels, boxes;
    QRect ok, cancel;
    QSize client;
    int lineHeight = 0;
    bool boxHasFocus = false;
};

// Copies every figure out while the widgets exist, then cancels. The order matters: after the
// click neither the window nor its children may be used.
Layout cancelAndMeasure(const std::vector<std::string>& prompts)
{
    Layout seen;
    const Asked asked = ask("", prompts);
    QWidget* w = asked.window;
    seen.caption = w->windowTitle();
    for (QLabel* l : labelsOf(w))
        seen.labels.push_back(l->geometry());
    for (ui::MaskedLineEdit* e : boxes())
        seen.boxes.push_back(e->geometry());
    seen.ok = buttonOf(w, "OK")->geometry();
    seen.cancel = buttonOf(w, "Отмена")->geometry();
    seen.client = QSize(asForm(w)->clientWidth(), asForm(w)->clientHeight());
    seen.lineHeight = lineHeightOf(w);
    // focusWidget() tells which child holds the focus within this window, so the check does not
    // depend on the window being the active one.
    seen.boxHasFocus = w->focusWidget() == box(0);
    buttonOf(w, "Отмена")->click();
    // An optional without a value is unequal to an empty list, so this also fails if the callback
    // was not called at all.
    EXPECT_EQ(*asked.answer, Lines()) << "cancelled: answered with no lines";
    return seen;
}

// Needs at least one box. The buttons are 75 wide and sit 4 to each side of the middle: for a
// client width of 216 the middle is 108, OK starts at 108 - 79 = 29 and ends at 103, Cancel starts
// at 112.
void expectButtonsUnder(const Layout& seen)
{
    const QRect& last = seen.boxes.back();
    const int half = seen.client.width() / 2;
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the edge below it and + 8
    // the gap.
    EXPECT_EQ(seen.ok, QRect(half - 79, last.bottom() + 1 + 8, 75, 25));
    EXPECT_EQ(seen.cancel, QRect(half + 4, seen.ok.y(), 75, 25));
    EXPECT_EQ(seen.client.height(), seen.ok.bottom() + 1 + 8);
}

TEST_F(InputDialogTest, OneShortRow)
{
    const Layout seen = cancelAndMeasure({"Возраст:"});
    EXPECT_EQ(seen.caption, Title) << "an empty title means the application title";
    ASSERT_EQ(seen.labels.size(), 1u);
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.labels[0].topLeft(), QPoint(8, 8));
    EXPECT_TRUE(oneLineHigh(seen.labels[0].height(), seen.lineHeight));
    // The label must be narrower than 200 for the next checks to show that 200 is the least width
    // of a box. The client is then 8 + 200 + 8 = 216.
    EXPECT_LT(seen.labels[0].width(), 200);
    EXPECT_EQ(seen.boxes[0].topLeft(), QPoint(8, seen.labels[0].bottom() + 1 + 8));
    EXPECT_EQ(seen.boxes[0].width(), 200);
    EXPECT_EQ(seen.client.width(), 216);
    EXPECT_EQ(seen.ok.x(), 29);
    EXPECT_EQ(seen.cancel.x(), 112);
    expectButtonsUnder(seen);
    EXPECT_TRUE(seen.boxHasFocus);
}

TEST_F(InputDialogTest, TwoRows)
{
    const Layout seen = cancelAndMeasure({"Имя:", "Фамилия:"});
    ASSERT_EQ(seen.boxes.size(), 2u);
    EXPECT_EQ(seen.labels[1].topLeft(), QPoint(8, seen.boxes[0].bottom() + 1 + 8));
    EXPECT_EQ(seen.boxes[1].topLeft(), QPoint(8, seen.labels[1].bottom() + 1 + 8));
    EXPECT_EQ(seen.boxes[0].width(), 200);
    EXPECT_EQ(seen.boxes[1].width(), 200);
    expectButtonsUnder(seen);
}

TEST_F(InputDialogTest, WidePromptsWrapAndWidenEveryBox)
{
    // 12 times 34 characters make 408, enough to need several lines within a label limit of 700.
    // The 120 letters below offer no place to break.
    std::string sentence;
    for (int i = 0; i < 12; ++i)
        sentence += "Введите здесь очень длинный ответ ";
    std::string longWord;
    for (int i = 0; i < 120; ++i)
        longWord += "Ш";

    const Layout wrapped = cancelAndMeasure({"Коротко:", sentence});
    ASSERT_EQ(wrapped.boxes.size(), 2u);
    const QRect& wide = wrapped.labels[1];
    EXPECT_LE(wide.width(), 700);
    // Breaking between words leaves some room unused, so the width is checked as a range and not
    // as an exact figure, which would depend on the font.
    EXPECT_GT(wide.width(), 600);
    EXPECT_GE(wide.height(), 3 * wrapped.lineHeight) << "wrapped onto several lines";
    EXPECT_EQ(wrapped.boxes[1].y(), wide.bottom() + 1 + 8) << "the box moves down under the label";
    EXPECT_EQ(wrapped.boxes[0].width(), wide.width()) << "every box as wide as the widest label";
    EXPECT_EQ(wrapped.boxes[1].width(), wide.width());
    EXPECT_EQ(wrapped.client.width(), wide.width() + 16);
    expectButtonsUnder(wrapped);

    // The limit of 700 governs wrapping only. A word that cannot be wrapped widens the label, and
    // the window grows with it instead of cutting the text.
    const Layout unbroken = cancelAndMeasure({longWord});
    EXPECT_GT(unbroken.labels[0].width(), 700) << "a single word is not broken";
    EXPECT_TRUE(oneLineHigh(unbroken.labels[0].height(), unbroken.lineHeight));
    EXPECT_EQ(unbroken.client.width(), unbroken.labels[0].width() + 16);
}

TEST_F(InputDialogTest, NoListsGiveOneEmptyPlainRow)
{
    // The temporary Asked is gone after this line; the callback's own share of the answer keeps
    // the later cancel valid.
    QWidget* w = ask("Пусто", {}).window;
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_FALSE(box(0)->isMasked());
    EXPECT_TRUE(box(0)->value().empty());
    EXPECT_TRUE(labelsOf(w).at(0)->text().trimmed().isEmpty());
    EXPECT_TRUE(oneLineHigh(labelsOf(w).at(0)->height(), lineHeightOf(w))) << "an empty prompt keeps one line";
    buttonOf(w, "Отмена")->click();
}

TEST_F(InputDialogTest, DefaultsMasksAndPasswordCharactersReachTheirRows)
{
    // The lists may be shorter than the prompts: the second row has no default. A password
    // character of 0 leaves the echo normal, any other here switches it to Password.
    const Asked asked = ask("Вход", {"Логин:", "Код:"}, {"  гость "}, {"", "000;1;*"}, {0, U'#'});
    EXPECT_EQ(asked.window->windowTitle(), QStringLiteral("Вход"));
    EXPECT_EQ(box(0)->QLineEdit::text(), QStringLiteral("  гость "));
    // The qualified call reads what QLineEdit itself holds, with the mask's blank character in
    // each unfilled place. The answer below has those places removed, hence "***" here and ""
    // there.
    EXPECT_EQ(box(1)->QLineEdit::text(), QStringLiteral("***"));
    EXPECT_EQ(box(0)->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(box(1)->echoMode(), QLineEdit::Password);
    buttonOf(asked.window, "OK")->click();
    EXPECT_EQ(*asked.answer, (Lines{"гость", ""}));
}

TEST_F(InputDialogTest, OkWithEveryPlainBoxEmptyWarnsAndStaysOpen)
{
    const Asked asked = ask("", {"Первый:", "Второй:", "Третий:"});
    QWidget* dialog = asked.window;
    buttonOf(dialog, "OK")->click();
    QMessageBox* warning = messageBox();
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->windowTitle(), Title);
    EXPECT_EQ(warning->text(), Warning);
    EXPECT_EQ(warning->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(warning->buttons().size(), 1);
    warning->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(dialog->isVisible()) << "not confirmed: the dialog stays";
    // A refused OK must not call the callback, since the dialog is still waiting for its answer.
    EXPECT_FALSE(asked.answer->has_value());
    EXPECT_TRUE(testsupport::becomesActive(dialog)) << "the dialog has the keyboard again";

    box(1)->setFocus();
    testsupport::typeText(box(1), QStringLiteral("  ответ "));
    buttonOf(dialog, "OK")->click();
    // One filled row is enough to pass. The blanks around the typed text are trimmed, and the
    // empty rows keep their places so that indexes still match the prompts.
    EXPECT_EQ(*asked.answer, (Lines{"", "ответ", ""})) << "every row yields a line";
}

TEST_F(InputDialogTest, BoxesKeepingLiteralsNeverCountAsEmpty)
{
    const Asked asked = ask("", {"Дата:"}, {}, {"99.99.9999"});
    buttonOf(asked.window, "OK")->click();
    EXPECT_EQ(messageBox(), nullptr) << "no warning";
    // The unfilled places between the two dots come back as blanks, while the outer ones are
    // trimmed. The dots remain, so the value is not empty and OK goes through.
    EXPECT_EQ(*asked.answer, (Lines{".  ."}));
}

TEST_F(InputDialogTest, CancelTheCloseBoxAndEscape)
{
    enum class Way { CancelButton, CloseBox };
    for (const Way way : {Way::CancelButton, Way::CloseBox}) {
        const Asked asked = ask("", {"Имя:"});
        QWidget* w = asked.window;
        testsupport::typeText(box(0), QStringLiteral("пётр"));
        // Sent after typing, so a dialog that took Escape as cancel, or as OK, would be gone by
        // the next check.
        QTest::keyClick(box(0), Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible()) << "Escape presses nothing";
        if (way == Way::CancelButton)
            buttonOf(w, "Отмена")->click();
        else
            w->close();
        EXPECT_EQ(*asked.answer, Lines()) << "not confirmed";
        // The second round depends on this: while the first dialog counted as open, ask() would
        // get null.
        EXPECT_EQ(openDialog(), nullptr);
    }
}

TEST_F(InputDialogTest, ASecondCallWhileOneIsOpenDoesNothing)
{
    // Once the first is answered, its answer asks again: the guard is
    // released by then.
    std::optional<std::string> again;
    // Filled inside the callback of the first dialog, and read only after that dialog was
    // cancelled.
    QWidget* shownAgain = nullptr;
    QWidget* first = inputDialog(nullptr, "Первый", {"Имя:"}, {}, {}, {}, [&](const Lines&) {
        inputValue(nullptr, "", "", "", "", 0, [&](const std::string& value) { again = value; });
        shownAgain = QApplication::activeModalWidget();
    });
    ASSERT_NE(first, nullptr);

    bool innerAnswered = false;
    // A refused inputDialog() returns null and leaves its callback uncalled, so a caller must
    // check the result. inputValue() below differs: it answers "" at once, and not with its
    // default "x".
    EXPECT_EQ(inputDialog(nullptr, "Второй", {"Ещё:"}, {"x"}, {}, {}, [&](const Lines&) { innerAnswered = true; }),
              nullptr);
    std::optional<std::string> value;
    inputValue(nullptr, "Второй", "Ещё:", "x", "", 0, [&](const std::string& v) { value = v; });
    EXPECT_EQ(value, "") << "at once, empty";
    EXPECT_EQ(QApplication::activeModalWidget(), first);

    buttonOf(first, "Отмена")->click();
    EXPECT_FALSE(innerAnswered);
    ASSERT_NE(shownAgain, nullptr);
    EXPECT_NE(shownAgain, first);
    // The second question is open but unanswered here, so its callback must not have run yet.
    EXPECT_FALSE(again.has_value());
    buttonOf(shownAgain, "Отмена")->click();
    EXPECT_EQ(again, "");
}

// The window that asked: the answer goes to it while it lives, and the
// dialog goes with it.
TEST_F(InputDialogTest, TheAskingWindowGetsTheKeyboardBackOrTakesTheDialogAlong)
{
    // Held by pointer so that the test can destroy the asking window while its dialog is still
    // open.
    auto asking = std::make_unique<QWidget>();
    asking->show();
    std::optional<std::string> name;
    askPlayerName(asking.get(), [&](const std::string& answer) { name = answer; });
    QWidget* prompt = openDialog();
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(testsupport::becomesActive(prompt));
    testsupport::typeText(box(0), QStringLiteral("вася"));
    QTest::keyClick(box(0), Qt::Key_Return);
    EXPECT_EQ(name, "Вася");
    EXPECT_TRUE(testsupport::becomesActive(asking.get()));

    // Cleared so that the last check can tell a silent end from an answer left over from the first
    // round.
    name.reset();
    askPlayerName(asking.get(), [&](const std::string& answer) { name = answer; });
    // QPointer turns null when the widget is deleted; a raw pointer would dangle and prove
    // nothing.
    const QPointer<QWidget> left = openDialog();
    ASSERT_FALSE(left.isNull());
    asking.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(left.isNull());
    // A dialog destroyed with its asking window gives no answer at all, not even the empty one
    // that Cancel gives.
    EXPECT_FALSE(name.has_value());
}

// The name prompt: what the player does, what the game gets.
TEST_F(InputDialogTest, AskPlayerName)
{
    enum class Finish { Enter, Ok, Cancel, CloseBox };
    // The first place is made upper case and the rest lower case. In " вася" the blank takes the
    // first place and is trimmed later, so the name stays lower case. Of the 20 letters typed in
    // the fifth case, 18 fit. The direction marks turn into blanks: the outer one is trimmed, the
    // inner one stays before "!".
    const struct {
        const char* typed;
        Finish finish;
        const char* name;
    } cases[] = {
        {"вАСЯ", Finish::Enter, "Вася"},
        {"jOHN", Finish::Ok, "John"},
        {" вася", Finish::Ok, "вася"},
        {"иВАН пЕТРОВ  ", Finish::Enter, "Иван петров"},
        {"абвгдеёжзийклмнопрст", Finish::Enter, "Абвгдеёжзийклмнопр"},
        // As the history file will hold it.
        {"ãλ №ß€", Finish::Enter, "?? №?€"},
        {"\u202Eвася\u202C!", Finish::Enter, "вася !"},
        {"", Finish::Ok, ""},
        {"", Finish::Enter, ""},
        {"вася", Finish::Cancel, ""},
        {"вася", Finish::CloseBox, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::optional<std::string> name;
        askPlayerName(nullptr, [&](const std::string& answer) { name = answer; });
        QWidget* w = openDialog();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Ввод имени"));
        EXPECT_EQ(labelsOf(w).at(0)->text(), QStringLiteral("В поле ввода введите Ваше имя:"));
        // 18 places, each shown as an underscore while unfilled.
        EXPECT_EQ(box(0)->QLineEdit::text(), QString(18, QLatin1Char('_')));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(box(0))->text(QAccessible::Name),
                  QString::fromUtf8("Имя игрока"));
        testsupport::typeText(box(0), QString::fromUtf8(c.typed));
        switch (c.finish) {
        case Finish::Enter:
            QTest::keyClick(box(0), Qt::Key_Return);
            break;
        case Finish::Ok:
            buttonOf(w, "OK")->click();
            break;
        case Finish::Cancel:
            buttonOf(w, "Отмена")->click();
            break;
        case Finish::CloseBox:
            w->close();
            break;
        }
        // An empty name is a valid answer, so no warning may come up. If one does, both windows
        // are closed here, or every later case would fail to open its prompt.
        if (QMessageBox* warning = messageBox()) {
            ADD_FAILURE() << "warned";
            warning->close();
            w->close();
        }
        EXPECT_EQ(name, c.name);
    }
}

// A name pasted from the clipboard reaches the game as one harmless line:
// ESC, BEL, BS, DEL and C1 controls arrive as blanks.
TEST_F(InputDialogTest, APastedNameKeepsNoControlCharacter)
{
    // Blanks replace the controls one for one: in the second case ESC gives one blank before
    // "[2j", BS and DEL give two before "я". Blanks at either end are then trimmed. Printable
    // parts of a sequence stay as ordinary text.
    const struct {
        const char* what;
        std::u32string pasted;
        const char* name;
    } cases[] = {
        {"a title sequence", U"\x1b]0;вася\x07", "]0;вася"},
        {"a screen clear between letters", U"ан\x1b[2J\x08\x7fя", "Ан [2j  я"},
        {"C1 controls",
         U"\u009b"
         U"31mоля\u0085\u009c",
         "31mоля"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as a value no case expects, so a callback that did not run shows up as a
        // mismatch.
        std::string name = "none";
        askPlayerName(nullptr, [&](const std::string& answer) { name = answer; });
        QGuiApplication::clipboard()->setText(
            QString::fromUcs4(c.pasted.data(), static_cast<qsizetype>(c.pasted.size())));
        QTest::keyClick(box(0), Qt::Key_V, Qt::ControlModifier);
        buttonOf(openDialog(), "OK")->click();
        EXPECT_EQ(name, c.name);
        EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](char ch) {
            // char may be signed, and the UTF-8 bytes of Cyrillic letters would then be negative
            // and count as below 0x20. C1 controls are left to the exact comparison above, as
            // their bytes also occur within letters.
            const auto byte = static_cast<unsigned char>(ch);
            return byte < 0x20 || byte == 0x7F;
        }));
    }
}

TEST_F(InputDialogTest, MessageBoxTitle)
{
    const struct {
        const char* title;
        QString shown;
    } cases[] = {{"", Title}, {"Внимание", QStringLiteral("Внимание")}};
    for (const auto& c : cases) {
        showMessageBox(c.title, "Текст");
        QMessageBox* box = messageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), c.shown);
        EXPECT_EQ(box->text(), QStringLiteral("Текст"));
        box->close();
    }
}

// What goes wrong before the loop runs is shown box after box, and what
// waits for them comes after the last.
TEST_F(InputDialogTest, ErrorBoxesComeOneAfterAnother)
{
    bool after = false;
    // Returns with the first box open. Each click on OK has to bring up the next box before it
    // returns, because the loop looks for it without running events.
    showErrorBoxes({"первая", "вторая"}, [&after] { after = true; });
    for (const char* text : {"первая", "вторая"}) {
        SCOPED_TRACE(text);
        QMessageBox* box = messageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QString::fromUtf8(text));
        EXPECT_EQ(box->windowTitle(), Title);
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_FALSE(after);
        box->button(QMessageBox::Ok)->click();
    }
    EXPECT_TRUE(after);
    EXPECT_EQ(messageBox(), nullptr);

    bool atOnce = false;
    // With nothing to show, the callback must still run, and before the call returns, or whatever
    // waits for it would not start.
    showErrorBoxes({}, [&atOnce] { atOnce = true; });
    EXPECT_TRUE(atOnce);
}

// Only the space character is trimmed. A tab stays and also stops the trimming: " \t x \t " loses
// one space at each end and keeps the spaces inside its tabs.
TEST(InputDialogHelpers, TrimBlanksRemovesOnlyOuterBlanks)
{
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"", ""},           {"     ", ""},          {"  Вася  ", "Вася"},     {"Иван петров       ", "Иван петров"},
        {" a  b ", "a  b"}, {"\tтаб\t", "\tтаб\t"}, {" \t x \t ", "\t x \t"}, {"x", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(trimBlanks(c.text), c.trimmed);
    }
}

TEST(InputDialogHelpers, LineAtGivesEmptyOutsideTheLines)
{
    // The empty middle line gives the same result as an index outside, so a caller cannot tell the
    // two apart. INT_MIN and INT_MAX check that extreme indexes are turned away, not wrapped into
    // range.
    const Lines lines = {"первая", "", "третья"};
    const struct {
        int index;
        const char* line;
    } cases[] = {
        {-1, ""}, {0, "первая"}, {1, ""}, {2, "третья"}, {3, ""}, {INT_MIN, ""}, {INT_MAX, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(lineAt(lines, c.index), c.line);
    }
    EXPECT_EQ(lineAt(Lines(), 0), "");
}

}  // namespace
