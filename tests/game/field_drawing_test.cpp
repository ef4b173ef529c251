/*
 * Draws rectangles, texts, the square and whole screens into QImages, then reads single pixels
 * back and compares the rectangle each call reports as changed. Coordinates are logical field
 * pixels: a device pixel ratio or an image offset alters where they land in memory but not the
 * numbers passed in or returned. The screen functions only build lists of texts, so their wording
 * and positions are checked without drawing, and drawScreen paints such a list.
 */
#include "game/field_drawing.h"

#include <gtest/gtest.h>

#include <QImage>

#include "game/colors.h"
#include "game/round.h"

namespace {

using namespace game;
using namespace game::colors;

QRgb rgb(const QColor& c) { return c.rgb(); }

// Starts each test on a white image, so a pixel that drawing did not touch can be told apart from
// pen and brush.
struct DrawingTest : testing::Test {
    QImage image{100, 100, QImage::Format_RGB32};
    void SetUp() override { image.fill(Qt::white); }
    QRgb at(int x, int y) const { return image.pixel(x, y); }
};

TEST_F(DrawingTest, RectangleExcludesRightAndBottomAndKeepsThePenInside)
{
    // The right and bottom edges are exclusive: columns 10 to 29 are painted, 20 in all. The
    // 2-pixel pen takes 10-11 and 28-29 from inside that span, leaving 12 to 27 for the brush.
    const QRect changed = drawRectangle(image, 10, 20, 30, 40, Blue, 2, Lime);

    const struct {
        const char* row;
        int x, y;
        QColor colour;
    } pixels[] = {
        {"top left corner", 10, 20, Blue},
        {"second pen pixel", 11, 21, Blue},
        {"first inside pixel", 12, 22, Lime},
        {"last inside pixel", 27, 37, Lime},
        {"second pen pixel from the far corner", 28, 38, Blue},
        {"far corner", 29, 39, Blue},
        {"right edge excluded", 30, 39, White},
        {"bottom edge excluded", 29, 40, White},
        {"left of it", 9, 20, White},
    };
    for (const auto& p : pixels) {
        SCOPED_TRACE(p.row);
        EXPECT_EQ(at(p.x, p.y), rgb(p.colour));
    }
    EXPECT_EQ(changed, QRect(10, 20, 20, 20));
}

TEST_F(DrawingTest, DrawingIsClippedToTheImage)
{
    // Columns 90 to 199 are cut to 90 to 99, and -50 to 4 to 0 to 4, so the reported sizes are 10
    // and 5.
    const QRect a = drawRectangle(image, 90, 90, 200, 200, Red, 1, Red);
    const QRect b = drawRectangle(image, -50, -50, 5, 5, Red, 1, Red);
    EXPECT_EQ(at(99, 99), rgb(Red));
    EXPECT_EQ(at(0, 0), rgb(Red));
    EXPECT_EQ(a, QRect(90, 90, 10, 10));
    EXPECT_EQ(b, QRect(0, 0, 5, 5));
}

TEST_F(DrawingTest, TextFillsItsCellWithTheBrush)
{
    // The braces give font colour, brush, size in points, x, y and the text.
    const QRect changed = drawText(image, {Red, Lime, 14, 5, 10, "Ура"});

    EXPECT_EQ(at(5, 10), rgb(Lime)) << "cell starts at the given point";
    EXPECT_EQ(at(4, 10), rgb(White));
    EXPECT_EQ(at(5, 9), rgb(White));
    // Glyph shapes depend on the installed font, so the test counts font-coloured pixels in the
    // area instead of expecting exact positions.
    int red = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 5; x < 60; ++x)
            red += at(x, y) == rgb(Red);
    EXPECT_GT(red, 10) << "glyphs drawn in the font colour";
    // 14 points are 19 pixels at 96 dpi, hence the cell height; 20 pixels is a width the text must
    // at least cover.
    EXPECT_TRUE(changed.contains(QRect(5, 10, 20, 19)));
}

TEST(DrawingOnNothing, AnEmptyImageChangesNothing)
{
    // A null image has no pixels to paint on, so each call has to report an empty rectangle.
    QImage empty;
    EXPECT_TRUE(drawRectangle(empty, 0, 0, 10, 10, Red, 1, Red).isEmpty());
    EXPECT_TRUE(drawText(empty, {Red, Lime, 14, 0, 0, "x"}).isEmpty());
    EXPECT_TRUE(drawSquare(empty, 0, 0, Red).isEmpty());
}

TEST(SquareFigure, FrameInsideAndFill)
{
    QImage image(80, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    EXPECT_EQ(drawSquare(image, 10, 10, Red), QRect(10, 10, 59, 59));

    // Along the diagonal from 10: frame 10-11, gap 12-16, fill 17-61, gap 62-66, frame 67-68. That
    // makes a 59-pixel figure around a 45-pixel fill, and 69 is already outside.
    const struct {
        int x, y;
        QColor colour;
    } pixels[] = {
        {10, 10, Red},   {11, 11, Red}, {12, 12, White}, {16, 16, White}, {17, 17, Red}, {61, 61, Red},
        {62, 62, White}, {67, 67, Red}, {68, 68, Red},   {69, 69, White}, {68, 10, Red}, {69, 10, White},
    };
    for (const auto& p : pixels) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(image.pixel(p.x, p.y), rgb(p.colour));
    }

    // Drawing the same figure in the background colour must leave no trace, which is how a moving
    // square is taken off the field.
    drawSquare(image, 10, 10, White);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(image.pixel(x, y), rgb(White)) << "erased at " << x << "," << y;
}

// At twice the scale every logical pixel is two by two device pixels of the
// same colour: the figure is as sharp as at 1x, never blurred.
TEST(SquareFigure, SharpAtTwiceTheScale)
{
    QImage once(80, 80, QImage::Format_RGB32);
    once.fill(Qt::white);
    drawSquare(once, 10, 10, Blue);

    QImage twice(160, 160, QImage::Format_RGB32);
    // With a ratio of 2 the 160 device pixels stand for 80 logical ones, so the same call has to
    // fit and report the same rectangle.
    twice.setDevicePixelRatio(2);
    twice.fill(Qt::white);
    EXPECT_EQ(drawSquare(twice, 10, 10, Blue), QRect(10, 10, 59, 59)) << "in logical pixels";
    // pixel() takes device coordinates, so halving maps each 2 by 2 block to its one pixel in the
    // 1x image.
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_EQ(twice.pixel(x, y), once.pixel(x / 2, y / 2)) << x << "," << y;
}

// An image holding the field from its offset on: the same positions, the
// same pixels where it lies, and nothing of what falls outside it.
TEST(PartOfTheField, DrawsAtTheFieldsPositions)
{
    QImage whole(300, 200, QImage::Format_RGB32);
    whole.fill(Qt::white);
    QImage part(120, 80, QImage::Format_RGB32);
    // The part shows field columns 100 to 219 and rows 50 to 129; its own pixel (0, 0) is field
    // point (100, 50).
    part.setOffset(QPoint(100, 50));
    part.fill(Qt::white);
    // Starts at x = 90, left of the part's first column, so the text is cut by the part's edge.
    const ScreenText text{Black, Lime, 14, 90, 100, "вне диапазона 0,350"};
    for (QImage* image : {&whole, &part}) {
        drawSquare(*image, 150, 60, Red);
        drawText(*image, text);
    }
    // QImages of different formats compare unequal, so the copy is brought to the part's format
    // first.
    EXPECT_EQ(part, whole.copy(100, 50, 120, 80).convertToFormat(part.format())) << "pixel for pixel";

    // The 59-pixel square would reach column 238 and row 158; cut at 219 and 129 it leaves 40 by
    // 30.
    EXPECT_EQ(drawSquare(part, 180, 100, Blue), QRect(180, 100, 40, 30)) << "in the field's pixels, cut to the part";
    // This square ends at column 58, before the part begins, and must not be painted at the part's
    // own origin instead.
    EXPECT_TRUE(drawSquare(part, 0, 0, Blue).isEmpty()) << "wholly outside";
    EXPECT_EQ(part.pixel(0, 0), rgb(White));
    EXPECT_EQ(drawText(part, text), textArea(text) & QRect(100, 50, 120, 80));
    EXPECT_EQ(squareArea(150, 60), QRect(150, 60, 59, 59));
}

TEST(Screens, WelcomeTextsFollowTheFieldSize)
{
    // The rows fit half the width less 145, 160 and 110, held at 0, so 600 gives 155, 140 and 190.
    // The lower two heights are half the height less 50 and plus 20, but not under 40 and 120,
    // which the 60-pixel field shows.
    const struct {
        int w, h;
        QPoint a, b, c;
    } cases[] = {
        {600, 500, {155, 5}, {140, 200}, {190, 270}},
        {400, 400, {55, 5}, {40, 150}, {90, 220}},
        {100, 60, {0, 5}, {0, 40}, {0, 120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const auto texts = welcomeScreen(c.w, c.h);
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(QPoint(texts[0].x, texts[0].y), c.a);
        EXPECT_EQ(QPoint(texts[1].x, texts[1].y), c.b);
        EXPECT_EQ(QPoint(texts[2].x, texts[2].y), c.c);
    }
    const auto texts = welcomeScreen(600, 500);
    EXPECT_EQ(texts[0].text, "Добро пожаловать в игру");
    EXPECT_EQ(texts[0].size, 18);
    EXPECT_EQ(texts[1].text, "Кварлонная");
    EXPECT_EQ(texts[1].brush, Lime);
    EXPECT_EQ(texts[2].text, "тирзеля");
    EXPECT_EQ(texts[2].size, 40);
}

TEST(Screens, ResultTextsAndColours)
{
    const std::int32_t limit = 350;

    // The arguments are name, milliseconds, the early flag and the limit. The minus sign comes
    // from the flag; the time itself is positive.
    const auto loss = lossScreen("Вася", 2500, true, limit);
    EXPECT_EQ(loss[0].text, "Увы! Вася, Вы проиграли!");
    EXPECT_EQ(loss[1].text, "-2,500");
    EXPECT_EQ(loss[2].text, "вне диапазона 0,350");
    for (const auto& t : loss) {
        EXPECT_EQ(t.font, Black);
        EXPECT_EQ(t.brush, Red);
    }
    EXPECT_EQ(lossScreen("Вася", 351, false, limit)[1].text, "0,351") << "a slow press has no sign";

    const auto win = winScreen("Вася", 287, limit);
    EXPECT_EQ(win[0].text, "УРА! Вася,");
    EXPECT_EQ(win[1].text, "0,287");
    EXPECT_EQ(win[1].size, 60);
    EXPECT_EQ(win[2].text, "в диапазоне 0,350");
    EXPECT_EQ(QPoint(win[2].x, win[2].y), QPoint(5, 135));

    QImage image(600, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRect changed = drawScreen(image, win);
    // (5, 35) lies in the big time text's cell and shows its brush.
    EXPECT_EQ(image.pixel(5, 35), rgb(Lime));
    EXPECT_TRUE(changed.contains(QPoint(5, 0)) && changed.contains(QPoint(5, 135))) << "all three texts";
    // Painted over the win screen without clearing, so the red brush has to replace the lime one
    // in both cells.
    drawScreen(image, lossScreen("Вася", 351, false, limit));
    EXPECT_EQ(image.pixel(5, 35), rgb(Red));
    EXPECT_EQ(image.pixel(5, 135), rgb(Red));
}

// The random delay's loss names its kind in the last line, short enough for
// the narrowest field; the rest is the fixed delay's loss screen.
TEST(Screens, TheRandomDelaysLossNamesItsKind)
{
    const std::int32_t limit = 350;
    // Builds a lost press from its time and two flags, so that each table row stays on one line.
    const auto press = [](std::int32_t ms, bool early, bool falseStart) {
        PressResult p;
        p.outcome = PressOutcome::Lost;
        p.reactionMs = ms;
        p.early = early;
        p.falseStart = falseStart;
        return p;
    };
    // The flags choose the last line: early, then false start, and with neither set the press was
    // too slow and the limit is named. Just the early rows carry a sign, even at 1 ms.
    const struct {
        const char* row;
        PressResult press;
        const char* time;
        const char* kind;
    } cases[] = {
        {"too early", press(3977, true, false), "-3,977", "рано: до красного квадрата"},
        {"early by the least", press(1, true, false), "-0,001", "рано: до красного квадрата"},
        {"a false start", press(67, false, true), "0,067", "фальстарт: быстрее 0,100"},
        {"at the shown moment", press(0, false, true), "0,000", "фальстарт: быстрее 0,100"},
        {"too slow", press(351, false, false), "0,351", "поздно: вне диапазона 0,350"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const auto screen = randomDelayLossScreen("Вася", c.press, limit);
        // The fixed delay's screen supplies the expected first two texts, so a change there must
        // show in both screens.
        const auto fixed = lossScreen("Вася", c.press.reactionMs, c.press.early, limit);
        ASSERT_EQ(screen.size(), 3u);
        EXPECT_EQ(screen[0], fixed[0]);
        EXPECT_EQ(screen[1], fixed[1]);
        EXPECT_EQ(screen[1].text, c.time);
        EXPECT_EQ(screen[2].text, c.kind);
        EXPECT_EQ(QPoint(screen[2].x, screen[2].y), QPoint(fixed[2].x, fixed[2].y));
        EXPECT_EQ(screen[2].brush, Red);
        // Within the narrowest field the settings dialog allows.
        EXPECT_LE(textArea(screen[2]).right(), 400) << textArea(screen[2]).right();
    }
}

}  // namespace
