/*
 * Checks the conversion of font points to pixels and the font object built for a pixel height.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "game/fonts.h"

namespace {

using namespace game;

TEST(Fonts, PointsBecomePixelsAt96Dpi)
{
    // Points times 96 / 72, rounded: 14 gives 18.67 and so 19, while 40 gives 53.33 and so 53.
    const struct {
        int points, pixels;
    } cases[] = {{8, 11}, {14, 19}, {18, 24}, {20, 27}, {40, 53}, {60, 80}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        EXPECT_EQ(pointsToPixels(c.points), c.pixels);
    }
}

TEST(Fonts, TheSansFaceAtAPixelHeight)
{
    const QFont font = sansFont(19, true);
    EXPECT_EQ(font.pixelSize(), 19);
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(font.families().value(0), QStringLiteral("MS Sans Serif"));
    // Qt rejects a pixel size of zero, so a zero height has to be raised.
    EXPECT_EQ(sansFont(0).pixelSize(), 1) << "never below one pixel";
}

}  // namespace
