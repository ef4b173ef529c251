#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "ui/help_window.h"
#include "platform/application.h"
#include "platform/colors.h"
#include "support/modal_input.h"

namespace {

using namespace ui;

QRgb Rgb(platform::TColor c) { return static_cast<QRgb>(c) | 0xFF000000u; }

struct HelpWindowTest : testing::Test {
    std::unique_ptr<ui::HelpWindow> form;
    void SetUp() override
    {
        form = std::make_unique<ui::HelpWindow>();
    }
    QStringList MemoLines() const { return form->helpText->toPlainText().split(QLatin1Char('\n')); }
};

TEST_F(HelpWindowTest, CaptionAndTextCarryTheTitle)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Справка по программе \"Кварлонная тирзеля\""));
    const QStringList lines = MemoLines();
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(form->helpText->document()->blockCount(), 11);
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
    for (const int empty : {1, 4, 7})
        EXPECT_TRUE(lines[empty].isEmpty()) << empty;
    EXPECT_FALSE(form->helpText->toPlainText().contains(QLatin1Char('\r')));
}

TEST_F(HelpWindowTest, LayoutAndControls)
{
    EXPECT_EQ(form->clientWidth(), 500);
    EXPECT_EQ(form->clientHeight(), 399);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form->emblem->geometry(), QRect(8, 8, 80, 80));
    EXPECT_EQ(form->helpText->geometry(), QRect(96, 0, 404, 399));
    EXPECT_EQ(form->closeButton->geometry(), QRect(8, 368, 81, 25));
    EXPECT_EQ(form->closeButton->text(), QStringLiteral("Понятно!"));
    EXPECT_EQ(form->closeButton->toolTip(), QStringLiteral("То же самое, что и кнопка \"OK\""));
    EXPECT_EQ(form->closeButton->toolTipDuration(), 1000000);
    form->show();
    form->helpText->setFocus();
    EXPECT_TRUE(form->closeButton->isDefault()) << "it looks like the default button while the text has the focus";

    const QFont font = form->helpText->font();
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_EQ(form->helpText->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form->helpText->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

TEST_F(HelpWindowTest, PictureIsTheBlueEmblem)
{
    const QImage picture = HelpPicture();
    ASSERT_EQ(picture.size(), QSize(80, 80));
    const struct {
        int x, y;
        platform::TColor color;
    } pixels[] = {
        {0, 0, platform::clWhite},  {9, 9, platform::clWhite},  {10, 10, platform::clBlue},
        {11, 40, platform::clBlue}, {12, 40, platform::clWhite}, {69, 69, platform::clBlue},
        {70, 70, platform::clWhite}, {68, 40, platform::clBlue}, {67, 40, platform::clWhite},
        {14, 14, platform::clBlue}, {58, 58, platform::clBlue}, {59, 59, platform::clWhite},
        {36, 36, platform::clBlue}, {13, 13, platform::clWhite}, {63, 63, platform::clWhite},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(picture.pixel(p.x, p.y), Rgb(p.color)) << p.x << "," << p.y;
}

TEST_F(HelpWindowTest, TextCanBeSelectedButNotChanged)
{
    const QString before = form->helpText->toPlainText();
    EXPECT_TRUE(form->helpText->isReadOnly());
    EXPECT_TRUE(form->helpText->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(form->helpText->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    form->helpText->setFocus();
    QTest::keyClicks(form->helpText, "abc");
    QTest::keyClick(form->helpText, Qt::Key_Delete);
    QTest::keyClick(form->helpText, Qt::Key_Backspace);
    form->helpText->selectAll();
    EXPECT_EQ(form->helpText->textCursor().selectedText().size(), before.size());
    EXPECT_EQ(form->helpText->toPlainText(), before);
}

// Shows the window modally, gives one key or action, and reports whether
// that closed it. A window left open is closed afterwards.
TEST_F(HelpWindowTest, WhatClosesIt)
{
    enum class Target { Memo, Button };
    const struct {
        const char* what;
        Target focus;
        std::function<void(ui::HelpWindow*)> act;
        bool closes;
    } cases[] = {
        {"Escape in the memo", Target::Memo, [](ui::HelpWindow* f) { QTest::keyClick(f->helpText, Qt::Key_Escape); }, false},
        {"Enter in the memo", Target::Memo, [](ui::HelpWindow* f) { QTest::keyClick(f->helpText, Qt::Key_Return); }, false},
        {"keypad Enter in the memo", Target::Memo,
         [](ui::HelpWindow* f) { QTest::keyClick(f->helpText, Qt::Key_Enter, Qt::KeypadModifier); }, false},
        {"Space in the memo", Target::Memo, [](ui::HelpWindow* f) { QTest::keyClick(f->helpText, Qt::Key_Space); }, false},
        {"Escape on the button", Target::Button, [](ui::HelpWindow* f) { QTest::keyClick(f->closeButton, Qt::Key_Escape); },
         false},
        {"Enter on the button", Target::Button, [](ui::HelpWindow* f) { QTest::keyClick(f->closeButton, Qt::Key_Return); },
         true},
        {"Space on the button", Target::Button, [](ui::HelpWindow* f) { QTest::keyClick(f->closeButton, Qt::Key_Space); },
         true},
        {"a click on the button", Target::Memo, [](ui::HelpWindow* f) { QTest::mouseClick(f->closeButton, Qt::LeftButton); },
         true},
        {"the close box", Target::Memo, [](ui::HelpWindow* f) { f->close(); }, true},
        {"Alt+F4 in the memo", Target::Memo,
         [](ui::HelpWindow* f) { QTest::keyClick(f->helpText, Qt::Key_F4, Qt::AltModifier); }, true},
    };
    bool firstShowing = true;
    for (const auto& c : cases) {
        bool closed = false;
        testsupport::WhenModal([&](QWidget* w) {
            auto* f = static_cast<ui::HelpWindow*>(w);
            if (firstShowing) {
                EXPECT_EQ(f->focusWidget(), f->helpText) << "the focus starts in the memo";
                firstShowing = false;
            }
            (c.focus == Target::Button ? static_cast<QWidget*>(f->closeButton) : f->helpText)->setFocus();
            c.act(f);
            closed = !f->isVisible();
            f->close();
        });
        form->execCentred();
        EXPECT_EQ(closed, c.closes) << c.what;
        EXPECT_EQ(MemoLines().size(), 11) << "the same text on every showing";
    }
}

}  // namespace
