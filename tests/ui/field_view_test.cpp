#include "ui/field_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "game/colors.h"
#include "game/field_drawing.h"

namespace {

using namespace game::colors;

// Notes every paint event the field gets, as it gets it.
class PaintRecorder : public QObject {
public:
    std::vector<QRect> painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

struct FieldViewTest : testing::Test {
    QWidget window;
    ui::FieldView* field = new ui::FieldView(&window);
    PaintRecorder paints;

    void SetUp() override
    {
        window.resize(300, 200);
        field->setBounds(0, 0, 200, 150);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        field->installEventFilter(&paints);
    }
    // What the widget paints; grabbing paints it once more, unrecorded.
    QRgb shown(int x, int y)
    {
        field->removeEventFilter(&paints);
        const QRgb pixel = field->grab().toImage().pixel(x, y);
        field->installEventFilter(&paints);
        return pixel;
    }
};

TEST_F(FieldViewTest, TheImageFollowsTheBoundsAtTheScreensScale)
{
    EXPECT_EQ(field->geometry(), QRect(0, 0, 200, 150));
    EXPECT_EQ(field->image().deviceIndependentSize(), QSizeF(200, 150));
    EXPECT_EQ(field->image().devicePixelRatio(), field->devicePixelRatioF());
    EXPECT_EQ(field->image().pixelColor(199, 149), White);

    field->drawSquare(10, 10, Blue);
    field->setBounds(0, 0, 200, 150);
    EXPECT_EQ(field->image().pixelColor(40, 40), Blue) << "the same size keeps the picture";
    field->setBounds(0, 0, 120, 100);
    EXPECT_EQ(field->image().deviceIndependentSize(), QSizeF(120, 100));
    EXPECT_EQ(field->image().pixelColor(40, 40), White) << "a new size starts white";
}

TEST_F(FieldViewTest, WhatWasDrawnIsShownAtOnce)
{
    field->drawSquare(10, 20, Red);
    EXPECT_TRUE(paints.painted.empty()) << "drawing alone shows nothing yet";
    field->showChanges();
    ASSERT_EQ(paints.painted.size(), 1u) << "painted before showChanges returns";
    EXPECT_EQ(paints.painted[0], QRect(10, 20, 59, 59)) << "only the changed rectangle";
    EXPECT_EQ(shown(40, 50), Red.rgb());

    field->showChanges();
    EXPECT_EQ(paints.painted.size(), 1u) << "nothing new to show";

    field->clear();
    ASSERT_EQ(paints.painted.size(), 2u);
    EXPECT_EQ(paints.painted[1], field->rect());
    EXPECT_EQ(shown(40, 50), White.rgb());
    field->showChanges();
    EXPECT_EQ(paints.painted.size(), 2u) << "a clearing leaves nothing pending";
}

TEST_F(FieldViewTest, DrawCountTellsWhetherAnythingWasDrawn)
{
    const std::uint64_t before = field->drawCount();
    field->showChanges();
    EXPECT_EQ(field->drawCount(), before);
    field->drawScreen(game::welcomeScreen(200, 150));
    EXPECT_EQ(field->drawCount(), before + 1);
    field->clear();
    EXPECT_EQ(field->drawCount(), before + 2);
}

TEST_F(FieldViewTest, APressOnTheFieldIsAnnounced)
{
    QSignalSpy pressed(field, &ui::FieldView::pressed);
    QTest::mouseClick(field, Qt::RightButton, Qt::NoModifier, QPoint(3, 4));
    QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    EXPECT_EQ(pressed.count(), 2) << "any button, anywhere";

    // The press's moment is its event's own.
    QMouseEvent stamped(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    stamped.setTimestamp(987654);
    QApplication::sendEvent(field, &stamped);
    ASSERT_EQ(pressed.count(), 3);
    EXPECT_EQ(pressed.at(2).at(0).value<quint64>(), 987654u);
}

// A hand-edited size far beyond any screen: the image holds only the
// screens' extent, over the part of the field in view, and that part shows,
// repaints and answers presses as a field of the default size does.
TEST(HugeField, HoldsOnlyWhatTheScreensCanShow)
{
    QWidget normalWindow;
    QWidget hugeWindow;
    auto* normal = new ui::FieldView(&normalWindow);
    auto* huge = new ui::FieldView(&hugeWindow);
    normal->setBounds(0, 0, 600, 500);
    huge->setBounds(0, 0, 8192, 8192);
    for (QWidget* window : {&normalWindow, &hugeWindow}) {
        window->resize(300, 200);
        window->move(0, 0);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    QCoreApplication::processEvents();

    const QSize screens = QGuiApplication::primaryScreen()->virtualGeometry().size();
    const qreal ratio = huge->devicePixelRatioF();
    EXPECT_EQ(huge->image().deviceIndependentSize(), QSizeF(screens));
    EXPECT_LE(huge->image().sizeInBytes(), qsizetype(4 * screens.width() * screens.height() * ratio * ratio));

    // A square moving over a result screen, erased and drawn tick by tick, as
    // after F1; then another screen over it. Qt draws a large glyph a little
    // otherwise the first time than from its cache, so a third field is drawn
    // first.
    ui::FieldView warmUp;
    warmUp.setBounds(0, 0, 600, 500);
    for (ui::FieldView* field : {&warmUp, normal, huge}) {
        field->drawScreen(game::winScreen("Вася", 250, 350));
        for (int x = 0; x < 120; x += 7) {
            field->drawSquare(x, x / 2, game::FieldColor);
            field->drawSquare(x + 7, (x + 7) / 2, x < 100 ? Blue : Red);
        }
        field->drawScreen(game::lossScreen("Вася", 351, false, 350));
        field->drawSquare(160, 20, Blue);
    }
    const auto sameAsTheNormalField = [&] { return huge->grab(normal->rect()).toImage() == normal->grab().toImage(); };
    EXPECT_EQ(huge->pendingChanges(), normal->pendingChanges());
    EXPECT_TRUE(sameAsTheNormalField());

    PaintRecorder normalPaints;
    PaintRecorder hugePaints;
    normal->installEventFilter(&normalPaints);
    huge->installEventFilter(&hugePaints);
    for (ui::FieldView* field : {normal, huge}) {
        field->drawSquare(30, 40, Red);
        field->showChanges();
    }
    EXPECT_EQ(hugePaints.painted, normalPaints.painted) << "the same repaints at once";
    huge->removeEventFilter(&hugePaints);

    // The far corner of the field comes into view: the image moves there,
    // bounded as before, and shows what was drawn there out of view.
    huge->drawSquare(8100, 8100, Blue);
    EXPECT_TRUE(huge->pendingChanges().isEmpty()) << "nothing in view changed";
    hugeWindow.move(-7900, -7900);
    QCoreApplication::processEvents();
    EXPECT_EQ(huge->image().deviceIndependentSize(), QSizeF(screens));
    EXPECT_TRUE(QRect(huge->image().offset(), screens).contains(QRect(7900, 7900, 292, 292)));
    EXPECT_EQ(huge->grab(QRect(8100, 8100, 59, 59)).toImage().pixel(0, 0), Blue.rgb());

    // And back: what was drawn long ago shows again as on the normal field.
    hugeWindow.move(0, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(huge->image().offset(), QPoint(0, 0));
    EXPECT_TRUE(sameAsTheNormalField());

    QSignalSpy pressed(huge, &ui::FieldView::pressed);
    QTest::mouseClick(huge, Qt::LeftButton, Qt::NoModifier, QPoint(8000, 8000));
    EXPECT_EQ(pressed.count(), 1) << "a press anywhere on the field counts";
}

}  // namespace
