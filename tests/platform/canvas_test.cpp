/*
 * Draws through a TCanvas on a small in-memory image and reads single pixels back, which pins the
 * edges of shapes and text to the pixel. The fixture's canvas and checks share one image, and
 * TakeChangedRect tells which area the drawing touched. Null images and font sizes are tested
 * without the fixture.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/canvas.h"
#include "platform/fonts.h"

namespace {

using namespace platform;

// Pixels read from a Format_RGB32 image are opaque, so without the alpha byte no comparison would
// match.
QRgb Rgb(TColor c) { return static_cast<QRgb>(c) | 0xFF000000u; }

struct CanvasTest : testing::Test {
    QImage image{100, 100, QImage::Format_RGB32};
    TCanvas canvas{image};
    void SetUp() override { image.fill(Qt::white); }
    QRgb At(int x, int y) const { return image.pixel(x, y); }
};

TEST_F(CanvasTest, RectangleExcludesRightAndBottomAndKeepsThePenInside)
{
    canvas.Pen.Color = clBlue;
    canvas.Pen.Width = 2;
    canvas.Brush.Color = clLime;
    canvas.Rectangle(10, 20, 30, 40);

    EXPECT_EQ(At(10, 20), Rgb(clBlue));
    EXPECT_EQ(At(11, 21), Rgb(clBlue));
    EXPECT_EQ(At(12, 22), Rgb(clLime));
    EXPECT_EQ(At(27, 37), Rgb(clLime));
    EXPECT_EQ(At(28, 38), Rgb(clBlue));
    EXPECT_EQ(At(29, 39), Rgb(clBlue));
    EXPECT_EQ(At(30, 39), Rgb(clWhite)) << "right edge excluded";
    EXPECT_EQ(At(29, 40), Rgb(clWhite)) << "bottom edge excluded";
    EXPECT_EQ(At(9, 20), Rgb(clWhite));
    // Columns 10 to 29 give a width of 30 - 10 = 20. Taking the rectangle also empties it.
    EXPECT_EQ(canvas.TakeChangedRect(), QRect(10, 20, 20, 20));
    EXPECT_TRUE(canvas.TakeChangedRect().isEmpty());
}

TEST_F(CanvasTest, DrawingIsClippedToTheImage)
{
    canvas.Pen.Color = clRed;
    canvas.Brush.Color = clRed;
    canvas.Rectangle(90, 90, 200, 200);
    canvas.Rectangle(-50, -50, 5, 5);
    EXPECT_EQ(At(99, 99), Rgb(clRed));
    EXPECT_EQ(At(0, 0), Rgb(clRed));
    // The changed area is one bounding box: corners 90 to 99 and 0 to 4 together span the whole
    // image.
    EXPECT_EQ(canvas.TakeChangedRect(), QRect(0, 0, 100, 100));
}

TEST_F(CanvasTest, TextOutFillsItsCellWithTheBrush)
{
    canvas.Brush.Color = clLime;
    canvas.Font.Color = clRed;
    canvas.Font.Size = 14;
    canvas.TextOut(5, 10, "Ура");

    EXPECT_EQ(At(5, 10), Rgb(clLime)) << "cell starts at the given point";
    EXPECT_EQ(At(4, 10), Rgb(clWhite));
    EXPECT_EQ(At(5, 9), Rgb(clWhite));
    int red = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 5; x < 60; ++x)
            red += At(x, y) == Rgb(clRed);
    EXPECT_GT(red, 10) << "glyphs drawn in the font colour";
}

TEST(CanvasNullImage, DrawingOnAnEmptyImageDoesNothing)
{
    QImage empty;
    TCanvas canvas(empty);
    canvas.Rectangle(0, 0, 10, 10);
    canvas.TextOut(0, 0, "x");
    canvas.Clear(clWhite);
    EXPECT_TRUE(canvas.TakeChangedRect().isEmpty());
}

TEST(Fonts, PointsBecomePixelsAt96Dpi)
{
    // Pixels are points * 96 / 72, rounded to the nearest: 8 gives 10.67, so 11, and 40 gives
    // 53.33, so 53.
    const struct {
        int points, pixels;
    } cases[] = {{8, 11}, {14, 19}, {18, 24}, {20, 27}, {40, 53}, {60, 80}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PointsToPixels(c.points), c.pixels) << c.points;
}

}  // namespace
