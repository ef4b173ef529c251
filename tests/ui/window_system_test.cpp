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

}  // namespace
