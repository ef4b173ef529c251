#include "ui/field_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

#include "game/colors.h"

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

}  // namespace
