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

}  // namespace
