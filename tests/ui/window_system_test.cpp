#include "ui/window_system.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

using ui::FadeMethod;

TEST(FadeMethodTest, FollowsThePlatformAndOnX11TheCompositingManager)
{
    struct Case {
        const char* platform;
        bool compositorRuns;
        FadeMethod expected;
    };
    const Case cases[] = {
        {"xcb", true, FadeMethod::WindowOpacity},
        // Nothing applies a window's opacity, and a transparent ground shows black.
        {"xcb", false, FadeMethod::PaintedOnBackdrop},
        {"wayland", true, FadeMethod::PaintedOnTransparentGround},
        {"wayland-egl", true, FadeMethod::PaintedOnTransparentGround},
        {"offscreen", true, FadeMethod::PaintedOnTransparentGround},
        {"windows", true, FadeMethod::WindowOpacity},
        {"cocoa", true, FadeMethod::WindowOpacity},
        // Where nothing is known of opacity the program fades the picture itself.
        {"eglfs", true, FadeMethod::PaintedOnTransparentGround},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::fadeMethod(QString::fromLatin1(c.platform), c.compositorRuns), c.expected)
            << c.platform << (c.compositorRuns ? " with" : " without") << " a compositing manager";
}

// The program's windows on a 1280 x 1024 screen with a 24-pixel panel at the top.
TEST(WindowPlaceTest, AWindowIsCentredAndWhereItCannotFitItsTopLeftCornerStaysOnTheScreen)
{
    const QRect area(0, 24, 1280, 1000);
    struct Case {
        const char* what;
        QSize outer;
        QPoint expected;
    };
    const Case cases[] = {
        {"fits", QSize(904, 540), QPoint(188, 254)},
        {"fills the area", QSize(1280, 1000), QPoint(0, 24)},
        {"too wide", QSize(1502, 540), QPoint(0, 254)},
        {"too tall", QSize(904, 1239), QPoint(188, 24)},
        // A 1200 x 1200 field.
        {"too big both ways", QSize(1502, 1239), QPoint(0, 24)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::centredIn(area, c.outer), c.expected) << c.what;
}

TEST(WindowPlaceTest, AWindowReachingPastTheScreenIsMovedTheLeastToFit)
{
    const QRect area(0, 24, 1280, 1000);
    struct Case {
        const char* what;
        QRect frame;
        QPoint expected;
    };
    const Case cases[] = {
        {"inside stays", QRect(100, 200, 904, 540), QPoint(100, 200)},
        {"past the right edge", QRect(500, 200, 904, 540), QPoint(376, 200)},
        {"past the bottom", QRect(100, 600, 904, 540), QPoint(100, 484)},
        {"left of and above", QRect(-50, -10, 904, 540), QPoint(0, 24)},
        // Grown in place from a centred 904 x 540 frame by a 1200 x 1200 field.
        {"too big both ways", QRect(188, 254, 1502, 1239), QPoint(0, 24)},
        {"too wide, in height inside", QRect(188, 254, 1502, 540), QPoint(0, 254)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::fittedIn(area, c.frame), c.expected) << c.what;
}

// The game window on screens of several sizes: whether it fits, where it is
// centred, and where it goes when it has grown in place from the default
// field's centred place. Its outer size is the field, the 300-pixel column,
// a 4 x 26 frame and a 22-pixel menu bar. At QT_SCALE_FACTOR=2 a screen
// counts half its pixels each way.
TEST(WindowPlaceTest, TheGameWindowOnScreensOfManySizes)
{
    const auto outerFor = [](int fieldWidth, int fieldHeight) {
        return QSize(fieldWidth + 300 + 4, fieldHeight + 22 + 26);
    };
    struct Case {
        const char* what;
        QRect area;
        QSize field;
        bool fits;
        QPoint centred;
        QPoint grown;  // from the default field's centred place
    };
    const Case cases[] = {
        {"1024 x 768, the default field", QRect(0, 0, 1024, 768), QSize(600, 500), true, QPoint(60, 110),
         QPoint(60, 110)},
        {"1024 x 768, the largest field", QRect(0, 0, 1024, 768), QSize(1200, 1200), false, QPoint(0, 0), QPoint(0, 0)},
        {"1280 x 1024 with a panel, 1000 x 900: too wide", QRect(0, 24, 1280, 1000), QSize(1000, 900), false,
         QPoint(0, 50), QPoint(0, 76)},
        {"1280 x 1024 with a panel, 900 x 900", QRect(0, 24, 1280, 1000), QSize(900, 900), true, QPoint(38, 50),
         QPoint(76, 76)},
        {"1600 x 1000, 1200 x 1200: too tall", QRect(0, 0, 1600, 1000), QSize(1200, 1200), false, QPoint(48, 0),
         QPoint(96, 0)},
        {"1600 x 1000, 1200 x 900", QRect(0, 0, 1600, 1000), QSize(1200, 900), true, QPoint(48, 26), QPoint(96, 52)},
        {"1920 x 1080, the largest field: too tall", QRect(0, 0, 1920, 1080), QSize(1200, 1200), false, QPoint(208, 0),
         QPoint(416, 0)},
        {"1920 x 1080, 1200 x 1000", QRect(0, 0, 1920, 1080), QSize(1200, 1000), true, QPoint(208, 16),
         QPoint(416, 32)},
        {"2560 x 1440 at twice the scale, the default field", QRect(0, 0, 1280, 720), QSize(600, 500), true,
         QPoint(188, 86), QPoint(188, 86)},
        {"2560 x 1440 at twice the scale, 800 x 700: too tall", QRect(0, 0, 1280, 720), QSize(800, 700), false,
         QPoint(88, 0), QPoint(176, 0)},
        {"a second screen right of the first", QRect(1920, 0, 1600, 1000), QSize(1200, 1200), false, QPoint(1968, 0),
         QPoint(2016, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QSize outer = outerFor(c.field.width(), c.field.height());
        EXPECT_EQ(ui::fitsIn(c.area, outer), c.fits);
        const QPoint centred = ui::centredIn(c.area, outer);
        EXPECT_EQ(centred, c.centred);
        const QRect start(ui::centredIn(c.area, outerFor(600, 500)), outer);
        const QPoint grown = ui::fittedIn(c.area, start);
        EXPECT_EQ(grown, c.grown);
        for (const QPoint& place : {centred, grown}) {
            const QRect frame(place, outer);
            // Whole where it fits; else its top-left corner, the title and the menu, on the screen.
            EXPECT_EQ(c.area.contains(frame), c.fits);
            EXPECT_TRUE(c.area.contains(frame.topLeft()));
        }
    }
}

}  // namespace
