#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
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
using testsupport::WhenModal;

const QString Title = QStringLiteral("Кварлонная тирзеля");
const QString Warning = QStringLiteral("Пожалуйста, введите требуемые данные!");

ui::FixedWindow* asForm(QWidget* w) { return qobject_cast<ui::FixedWindow*>(w); }

QPushButton* buttonOf(QWidget* w, const char* caption)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(caption))
            return b;
    return nullptr;
}

std::vector<QLabel*> labelsOf(QWidget* w)
{
    const QList<QLabel*> found = asForm(w)->clientArea()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    return {found.begin(), found.end()};
}

// The input dialog being shown, found as a player's tools would find it.
QWidget* openDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(InputDialogName))
            return w;
    return nullptr;
}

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

ui::MaskedLineEdit* box(std::size_t row) { return boxes().at(row); }

int lineHeightOf(const QWidget* w) { return QFontMetrics(w->font()).height(); }

// A label height that holds one line of text, and not two.
::testing::AssertionResult oneLineHigh(int height, int lineHeight)
{
    if (height >= lineHeight && height < 2 * lineHeight)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << height << " is not one line of " << lineHeight;
}

using Lines = std::vector<std::string>;

Lines listOf(std::initializer_list<const char*> lines) { return Lines(lines.begin(), lines.end()); }

struct InputDialogTest : testing::Test {
    void TearDown() override
    {
        EXPECT_EQ(openDialog(), nullptr) << "the window is freed after every call";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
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

Layout cancelAndMeasure(const std::vector<std::string>& prompts)
{
    Layout seen;
    WhenModal([&](QWidget* w) {
        seen.caption = w->windowTitle();
        for (QLabel* l : labelsOf(w))
            seen.labels.push_back(l->geometry());
        for (ui::MaskedLineEdit* e : boxes())
            seen.boxes.push_back(e->geometry());
        seen.ok = buttonOf(w, "OK")->geometry();
        seen.cancel = buttonOf(w, "Отмена")->geometry();
        seen.client = QSize(asForm(w)->clientWidth(), asForm(w)->clientHeight());
        seen.lineHeight = lineHeightOf(w);
        seen.boxHasFocus = w->focusWidget() == box(0);
        buttonOf(w, "Отмена")->click();
    });
    Lines lines = listOf({"прежняя"});
    inputDialog("", prompts, {}, {}, {}, lines);
    EXPECT_TRUE(lines.empty());
    return seen;
}

void expectButtonsUnder(const Layout& seen)
{
    const QRect& last = seen.boxes.back();
    const int half = seen.client.width() / 2;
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
    EXPECT_GT(wide.width(), 600);
    EXPECT_GE(wide.height(), 3 * wrapped.lineHeight) << "wrapped onto several lines";
    EXPECT_EQ(wrapped.boxes[1].y(), wide.bottom() + 1 + 8) << "the box moves down under the label";
    EXPECT_EQ(wrapped.boxes[0].width(), wide.width()) << "every box as wide as the widest label";
    EXPECT_EQ(wrapped.boxes[1].width(), wide.width());
    EXPECT_EQ(wrapped.client.width(), wide.width() + 16);
    expectButtonsUnder(wrapped);

    const Layout unbroken = cancelAndMeasure({longWord});
    EXPECT_GT(unbroken.labels[0].width(), 700) << "a single word is not broken";
    EXPECT_TRUE(oneLineHigh(unbroken.labels[0].height(), unbroken.lineHeight));
    EXPECT_EQ(unbroken.client.width(), unbroken.labels[0].width() + 16);
}

TEST_F(InputDialogTest, NoListsGiveOneEmptyPlainRow)
{
    bool plain = false;
    QString labelText;
    int labelHeight = 0, lineHeight = 0;
    WhenModal([&](QWidget* w) {
        ASSERT_EQ(boxes().size(), 1u);
        plain = !box(0)->isMasked() && box(0)->value().empty();
        labelText = labelsOf(w).at(0)->text().trimmed();
        labelHeight = labelsOf(w).at(0)->height();
        lineHeight = lineHeightOf(w);
        buttonOf(w, "Отмена")->click();
    });
    Lines lines;
    inputDialog("Пусто", {}, {}, {}, {}, lines);
    EXPECT_TRUE(plain);
    EXPECT_TRUE(labelText.isEmpty());
    EXPECT_TRUE(oneLineHigh(labelHeight, lineHeight)) << "an empty prompt keeps one line";
}

TEST_F(InputDialogTest, DefaultsMasksAndPasswordCharactersReachTheirRows)
{
    QString shown0, shown1;
    QLineEdit::EchoMode echo0{}, echo1{};
    QString caption;
    WhenModal([&](QWidget* w) {
        caption = w->windowTitle();
        shown0 = box(0)->QLineEdit::text();
        shown1 = box(1)->QLineEdit::text();
        echo0 = box(0)->echoMode();
        echo1 = box(1)->echoMode();
        buttonOf(w, "OK")->click();
    });
    Lines lines;
    inputDialog("Вход", {"Логин:", "Код:"}, {"  гость "}, {"", "000;1;*"}, {0, U'#'}, lines);
    EXPECT_EQ(caption, QStringLiteral("Вход"));
    EXPECT_EQ(shown0, QStringLiteral("  гость "));
    EXPECT_EQ(shown1, QStringLiteral("***"));
    EXPECT_EQ(echo0, QLineEdit::Normal);
    EXPECT_EQ(echo1, QLineEdit::Password);
    EXPECT_EQ(lines, (Lines{"гость", ""}));
}

TEST_F(InputDialogTest, OkWithEveryPlainBoxEmptyWarnsAndStaysOpen)
{
    struct {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::Information;
        int buttons = 0;
        bool dialogOpen = false;
    } seen;
    WhenModal([&](QWidget* dialog) {
        WhenModal(
            [&](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                ASSERT_NE(box, nullptr);
                seen.title = box->windowTitle();
                seen.text = box->text();
                seen.icon = box->icon();
                seen.buttons = static_cast<int>(box->buttons().size());
                box->button(QMessageBox::Ok)->click();
            },
            dialog);
        buttonOf(dialog, "OK")->click();
        seen.dialogOpen = dialog->isVisible();

        box(1)->setFocus();
        testsupport::TypeText(box(1), QStringLiteral("  ответ "));
        buttonOf(dialog, "OK")->click();
    });
    Lines lines;
    inputDialog("", {"Первый:", "Второй:", "Третий:"}, {}, {}, {}, lines);

    EXPECT_EQ(seen.title, Title);
    EXPECT_EQ(seen.text, Warning);
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_TRUE(seen.dialogOpen) << "not confirmed: the dialog stays";
    EXPECT_EQ(lines, (Lines{"", "ответ", ""})) << "every row yields a line";
}

TEST_F(InputDialogTest, BoxesKeepingLiteralsNeverCountAsEmpty)
{
    bool warned = false;
    WhenModal([&](QWidget* dialog) {
        WhenModal(
            [&](QWidget* w) {
                warned = true;
                qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
                buttonOf(dialog, "Отмена")->click();
            },
            dialog);
        buttonOf(dialog, "OK")->click();
    });
    Lines lines;
    inputDialog("", {"Дата:"}, {}, {"99.99.9999"}, {}, lines);
    EXPECT_FALSE(warned);
    EXPECT_EQ(lines, (Lines{".  ."}));
}

TEST_F(InputDialogTest, CancelTheCloseBoxAndEscape)
{
    enum class Way { CancelButton, CloseBox };
    for (const Way way : {Way::CancelButton, Way::CloseBox}) {
        bool openAfterEscape = false;
        WhenModal([&](QWidget* w) {
            testsupport::TypeText(box(0), QStringLiteral("пётр"));
            QTest::keyClick(box(0), Qt::Key_Escape);
            openAfterEscape = w->isVisible();
            if (way == Way::CancelButton)
                buttonOf(w, "Отмена")->click();
            else
                w->close();
        });
        Lines lines = listOf({"прежняя"});
        inputDialog("", {"Имя:"}, {}, {}, {}, lines);
        EXPECT_TRUE(openAfterEscape) << "Escape presses nothing";
        EXPECT_TRUE(lines.empty()) << "not confirmed";
        EXPECT_EQ(openDialog(), nullptr);
    }
}

TEST_F(InputDialogTest, ASecondCallWhileOneIsOpenDoesNothing)
{
    Lines inner = listOf({"не тронуто"});
    QWidget* activeAfter = nullptr;
    QWidget* first = nullptr;
    WhenModal([&](QWidget* w) {
        first = w;
        inputDialog("Второй", {"Ещё:"}, {"x"}, {}, {}, inner);
        activeAfter = QApplication::activeModalWidget();
        buttonOf(w, "Отмена")->click();
    });
    Lines outer;
    inputDialog("Первый", {"Имя:"}, {}, {}, {}, outer);
    EXPECT_EQ(inner, (Lines{"не тронуто"}));
    EXPECT_EQ(activeAfter, first);

    bool shownAgain = false;
    WhenModal([&](QWidget* w) {
        shownAgain = true;
        buttonOf(w, "Отмена")->click();
    });
    inputValue("", "", "", "", 0);
    EXPECT_TRUE(shownAgain) << "the guard is released afterwards";
}

// The name prompt: what the player does, what the game gets.
TEST_F(InputDialogTest, AskPlayerName)
{
    enum class Finish { Enter, Ok, Cancel, CloseBox };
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
        QString caption, prompt, shownAtOpen;
        bool warned = false;
        WhenModal([&](QWidget* w) {
            caption = w->windowTitle();
            prompt = labelsOf(w).at(0)->text();
            shownAtOpen = box(0)->QLineEdit::text();
            WhenModal(
                [&](QWidget* box) {
                    warned = true;
                    box->close();
                    w->close();
                },
                w);
            testsupport::TypeText(box(0), QString::fromUtf8(c.typed));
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
        });
        EXPECT_EQ(askPlayerName(), c.name) << c.typed;
        EXPECT_FALSE(warned) << c.typed;
        EXPECT_EQ(caption, QStringLiteral("Ввод имени"));
        EXPECT_EQ(prompt, QStringLiteral("В поле ввода введите Ваше имя:"));
        EXPECT_EQ(shownAtOpen, QString(18, QLatin1Char('_')));
    }
}

// A name pasted from the clipboard reaches the game as one harmless line:
// ESC, BEL, BS, DEL and C1 controls arrive as blanks.
TEST_F(InputDialogTest, APastedNameKeepsNoControlCharacter)
{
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
        WhenModal([&](QWidget* w) {
            QGuiApplication::clipboard()->setText(
                QString::fromUcs4(c.pasted.data(), static_cast<qsizetype>(c.pasted.size())));
            QTest::keyClick(box(0), Qt::Key_V, Qt::ControlModifier);
            buttonOf(w, "OK")->click();
        });
        const std::string name = askPlayerName();
        EXPECT_EQ(name, c.name);
        EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](char ch) {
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
        QString shown, text;
        WhenModal([&](QWidget* w) {
            shown = w->windowTitle();
            text = qobject_cast<QMessageBox*>(w)->text();
            w->close();
        });
        showMessageBox(c.title, "Текст");
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(text, QStringLiteral("Текст"));
    }
}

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
