/*
 * Checks the help window's text, layout, picture, accessibility and button, and which inputs close
 * it. The fixture builds a new, hidden window for each test, and the helpers find its widgets by
 * object name, so renaming those objects in the window breaks the tests. Two tests open it modally
 * and wait for it to become active before they send keys, because they depend on focus and on the
 * window being shown. The others examine the window or its picture without showing it.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QAccessible>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include "game/colors.h"
#include "platform/application.h"
#include "support/modal_input.h"
#include "ui/help_window.h"

namespace {

using namespace ui;

using namespace game::colors;

// QImage::pixel returns a QRgb, so the expected colour is converted to match. QColor::rgb gives
// full alpha, so a pixel must also be opaque to compare equal.
QRgb rgb(const QColor& c) { return c.rgb(); }

// GoogleTest's ASSERT macros need a function returning void, so a missing child is recorded as a
// failure under its name and null goes back to the caller.
template <class T>
T* child(const QObject* parent, const char* name)
{
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

QPlainTextEdit* helpTextOf(const QWidget* window) { return child<QPlainTextEdit>(window, "helpText"); }
QPushButton* closeButtonOf(const QWidget* window) { return child<QPushButton>(window, "closeButton"); }

struct HelpWindowTest : testing::Test {
    std::unique_ptr<ui::HelpWindow> form;
    void SetUp() override { form = std::make_unique<ui::HelpWindow>(); }
    QPlainTextEdit* helpText() const { return helpTextOf(form.get()); }
    QPushButton* closeButton() const { return closeButtonOf(form.get()); }
    // Empty parts are kept by split, so blank lines hold their place and the indexes used in the
    // tests stay fixed.
    QStringList memoLines() const { return helpText()->toPlainText().split(QLatin1Char('\n')); }
};

TEST_F(HelpWindowTest, CaptionAndTextCarryTheTitle)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Справка по программе \"Кварлонная тирзеля\""));
    const QStringList lines = memoLines();
    ASSERT_EQ(lines.size(), 11);
    // toPlainText turns soft line breaks into newlines too, so eleven lines alone would not prove
    // eleven paragraphs. The block count does.
    EXPECT_EQ(helpText()->document()->blockCount(), 11);
    EXPECT_EQ(lines[0], QStringLiteral("Игра \"Кварлонная тирзеля\""));
    EXPECT_EQ(lines[2], QStringLiteral("Цель игры:"));
    EXPECT_EQ(lines[3], QStringLiteral("Вычислить Вашу кварлонную тирзелю."));
    EXPECT_EQ(lines[5], QStringLiteral("Правила игры:"));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("После начала игры")));
    EXPECT_TRUE(lines[6].contains(QStringLiteral("Вы должны \"поторопиться\". Если")));
    EXPECT_TRUE(lines[6].endsWith(QStringLiteral("с точностью до миллисекунд.")));
    EXPECT_EQ(lines[8], QStringLiteral("Свойства этой программы:"));
    EXPECT_EQ(lines[9], QStringLiteral("Дата создания: 09.06.2013"));
    EXPECT_EQ(lines[10], QStringLiteral("Дата изменения: 09.06.2013"));
    // The blank lines separate the title, the goal, the rules and the properties: 1 lies between 0
    // and 2, 4 between 3 and 5, 7 between 6 and 8.
    for (const int empty : {1, 4, 7})
        EXPECT_TRUE(lines[empty].isEmpty()) << empty;
    // Splitting at the newline would leave a carriage return at the end of a line, and the partial
    // checks above could miss it.
    EXPECT_FALSE(helpText()->toPlainText().contains(QLatin1Char('\r')));
}

TEST_F(HelpWindowTest, LayoutAndControls)
{
    EXPECT_EQ(form->clientWidth(), 500);
    EXPECT_EQ(form->clientHeight(), 399);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(child<QLabel>(form.get(), "emblem")->geometry(), QRect(8, 8, 80, 80));
    // The text begins 8 pixels right of the emblem (8 + 80 + 8 = 96) and reaches the right edge
    // (96 + 404 = 500) over the full height of 399.
    EXPECT_EQ(helpText()->geometry(), QRect(96, 0, 404, 399));
    EXPECT_EQ(closeButton()->geometry(), QRect(8, 368, 81, 25));
    EXPECT_EQ(closeButton()->text(), QStringLiteral("Понятно!"));
    EXPECT_EQ(closeButton()->toolTip(), QStringLiteral("То же самое, что и кнопка \"OK\""));
    EXPECT_EQ(closeButton()->toolTipDuration(), 1000000);
    // Qt turns autoDefault on for a push button inside a dialog, so the window has to switch it
    // off explicitly.
    EXPECT_FALSE(closeButton()->autoDefault()) << "it never turns into the default button";

    const QFont font = helpText()->font();
    EXPECT_TRUE(font.bold());
    // pixelSize is -1 for a font set in points, so this holds only if the size was given in
    // pixels.
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_EQ(helpText()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Long paragraphs wrap on screen without adding blocks, which keeps the line count independent
    // of the width.
    EXPECT_EQ(helpText()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

// Neither the default nor the cancel button: while the text has the focus
// the button is drawn as any other, also after the focus has visited it.
TEST_F(HelpWindowTest, TheButtonLooksOrdinaryWhileTheTextHasTheFocus)
{
    // Samples the default state at three moments: on opening, after the focus has gone to the
    // button and back, and after Enter in the text. They are compared together at the end.
    std::vector<bool> defaultLook;
    ui::openModal(*form);
    ASSERT_TRUE(testsupport::becomesActive(form.get()));
    defaultLook.push_back(closeButton()->isDefault());
    closeButton()->setFocus();
    QTest::keyClick(closeButton(), Qt::Key_Tab);
    // The window's own focus, whether or not the platform has it active just now.
    EXPECT_EQ(form->focusWidget(), helpText());
    defaultLook.push_back(closeButton()->isDefault());
    QTest::keyClick(helpText(), Qt::Key_Return);
    EXPECT_TRUE(form->isVisible()) << "Enter in the text does nothing";
    defaultLook.push_back(closeButton()->isDefault());
    form->close();
    EXPECT_EQ(defaultLook, std::vector<bool>(3, false));
}

TEST_F(HelpWindowTest, PictureIsTheBlueEmblem)
{
    const QImage picture = helpPicture();
    ASSERT_EQ(picture.size(), QSize(80, 80));
    // The argument is the scale: the picture doubles to 160 by 160 device pixels, and its drawing
    // must keep the same edges.
    const QImage sharp = helpPicture(2);
    ASSERT_EQ(sharp.size(), QSize(160, 160)) << "as many device pixels as the screen has";
    // The points sit in pairs on both sides of an edge. White at 9 and blue at 10, then blue at 69
    // and white at 70, bound the outer square. Blue at 11 and white at 12 show a frame two pixels
    // thick, as do 67 and 68 on the right. The diagonal points from 13 to 63 do the same for the
    // shape inside.
    const struct {
        int x, y;
        QColor colour;
    } pixels[] = {
        {0, 0, White},  {9, 9, White},   {10, 10, Blue}, {11, 40, Blue},  {12, 40, White},
        {69, 69, Blue}, {70, 70, White}, {68, 40, Blue}, {67, 40, White}, {14, 14, Blue},
        {58, 58, Blue}, {59, 59, White}, {36, 36, Blue}, {13, 13, White}, {63, 63, White},
    };
    for (const auto& p : pixels) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(picture.pixel(p.x, p.y), rgb(p.colour));
        // Each point becomes a block of two by two device pixels, and its first and last are
        // checked: (10, 10) becomes (20, 20) and (21, 21). A blurred enlargement would fail next
        // to an edge.
        EXPECT_EQ(sharp.pixel(2 * p.x, 2 * p.y), rgb(p.colour));
        EXPECT_EQ(sharp.pixel(2 * p.x + 1, 2 * p.y + 1), rgb(p.colour));
    }
}

// A screen reader comes to the focused text by its name and reads all of it.
TEST_F(HelpWindowTest, AScreenReaderReadsTheText)
{
    // Qt owns the returned interface, so the test must not delete it.
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(helpText());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(QAccessible::Name), QString::fromUtf8("Справка"));
    EXPECT_TRUE(text->state().readOnly);
    ASSERT_NE(text->textInterface(), nullptr);
    EXPECT_EQ(text->textInterface()->text(0, text->textInterface()->characterCount()), helpText()->toPlainText());
}

TEST_F(HelpWindowTest, TextCanBeSelectedButNotChanged)
{
    const QString before = helpText()->toPlainText();
    EXPECT_TRUE(helpText()->isReadOnly());
    EXPECT_TRUE(helpText()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(helpText()->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    helpText()->setFocus();
    QTest::keyClicks(helpText(), "abc");
    QTest::keyClick(helpText(), Qt::Key_Delete);
    QTest::keyClick(helpText(), Qt::Key_Backspace);
    helpText()->selectAll();
    // selectedText marks paragraph breaks with U+2029 where toPlainText uses a newline, so the
    // strings differ but their lengths agree.
    EXPECT_EQ(helpText()->textCursor().selectedText().size(), before.size());
    EXPECT_EQ(helpText()->toPlainText(), before);
}

// Shows the window modally, gives one key or action, and reports whether
// that closed it. A window left open is closed afterwards.
TEST_F(HelpWindowTest, WhatClosesIt)
{
    enum class Target { Memo, Button };
    const struct {
        const char* what;
        Target focus;
        // Takes the window as a parameter because the lambdas in the table capture nothing; they
        // reach the widgets through the free helpers.
        std::function<void(ui::HelpWindow*)> act;
        bool closes;
    } cases[] = {
        {"Escape in the memo", Target::Memo, [](ui::HelpWindow* f) { QTest::keyClick(helpTextOf(f), Qt::Key_Escape); },
         false},
        {"Enter in the memo", Target::Memo, [](ui::HelpWindow* f) { QTest::keyClick(helpTextOf(f), Qt::Key_Return); },
         false},
        {"keypad Enter in the memo", Target::Memo,
         [](ui::HelpWindow* f) { QTest::keyClick(helpTextOf(f), Qt::Key_Enter, Qt::KeypadModifier); }, false},
        {"Space in the memo", Target::Memo, [](ui::HelpWindow* f) { QTest::keyClick(helpTextOf(f), Qt::Key_Space); },
         false},
        {"Escape on the button", Target::Button,
         [](ui::HelpWindow* f) { QTest::keyClick(closeButtonOf(f), Qt::Key_Escape); }, false},
        {"Enter on the button", Target::Button,
         [](ui::HelpWindow* f) { QTest::keyClick(closeButtonOf(f), Qt::Key_Return); }, true},
        {"Space on the button", Target::Button,
         [](ui::HelpWindow* f) { QTest::keyClick(closeButtonOf(f), Qt::Key_Space); }, true},
        {"a click on the button", Target::Memo,
         [](ui::HelpWindow* f) { QTest::mouseClick(closeButtonOf(f), Qt::LeftButton); }, true},
        {"the close box", Target::Memo, [](ui::HelpWindow* f) { f->close(); }, true},
        {"Alt+F4 in the memo", Target::Memo,
         [](ui::HelpWindow* f) { QTest::keyClick(helpTextOf(f), Qt::Key_F4, Qt::AltModifier); }, true},
    };
    // One window serves all the cases and may keep the focus of the previous one, so the starting
    // focus is checked on the first showing alone.
    bool firstShowing = true;
    for (const auto& c : cases) {
        // Made anew for each case, so it counts the finished signals of this showing only.
        QSignalSpy finished(form.get(), &QDialog::finished);
        // Returns while the window is still open, which lets the test act on it from the same
        // function.
        ui::openModal(*form);
        ASSERT_EQ(QApplication::activeModalWidget(), form.get());
        ASSERT_TRUE(testsupport::becomesActive(form.get()));
        if (firstShowing) {
            EXPECT_EQ(form->focusWidget(), helpText()) << "the focus starts in the memo";
            firstShowing = false;
        }
        (c.focus == Target::Button ? static_cast<QWidget*>(closeButton()) : helpText())->setFocus();
        // QTest delivers keys inside the application, so the system's own handling of Alt+F4 takes
        // no part and the program has to close the window itself.
        c.act(form.get());
        // Read before the close() below, which would hide a window that the action left open and
        // add a finished signal of its own.
        const bool closed = !form->isVisible();
        EXPECT_EQ(finished.size(), closed ? 1 : 0) << c.what;
        form->close();
        EXPECT_EQ(closed, c.closes) << c.what;
        EXPECT_EQ(memoLines().size(), 11) << "the same text on every showing";
    }
}

}  // namespace
