#include "game/field_drawing.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using namespace game;

QRgb Rgb(platform::TColor c) { return static_cast<QRgb>(c) | 0xFF000000u; }

TEST(SquareFigure, FrameInsideAndFill)
{
    QImage image(80, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::TCanvas canvas(image);
    DrawSquare(canvas, 10, 10, platform::clRed);

    const struct {
        int x, y;
        platform::TColor color;
    } pixels[] = {
        {10, 10, platform::clRed},   {11, 11, platform::clRed},   {12, 12, platform::clWhite},
        {16, 16, platform::clWhite}, {17, 17, platform::clRed},   {61, 61, platform::clRed},
        {62, 62, platform::clWhite}, {67, 67, platform::clRed},   {68, 68, platform::clRed},
        {69, 69, platform::clWhite}, {68, 10, platform::clRed},   {69, 10, platform::clWhite},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(image.pixel(p.x, p.y), Rgb(p.color)) << p.x << "," << p.y;

    DrawSquare(canvas, 10, 10, platform::clWhite);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(image.pixel(x, y), Rgb(platform::clWhite)) << "erased at " << x << "," << y;
}

TEST(Screens, WelcomeTextsFollowTheFieldSize)
{
    const struct {
        int w, h;
        QPoint a, b, c;
    } cases[] = {
        {600, 500, {155, 5}, {140, 200}, {190, 270}},
        {400, 400, {55, 5}, {40, 150}, {90, 220}},
        {100, 60, {0, 5}, {0, 40}, {0, 120}},
    };
    for (const auto& c : cases) {
        const auto texts = WelcomeScreen(c.w, c.h);
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(QPoint(texts[0].x, texts[0].y), c.a);
        EXPECT_EQ(QPoint(texts[1].x, texts[1].y), c.b);
        EXPECT_EQ(QPoint(texts[2].x, texts[2].y), c.c);
    }
    const auto texts = WelcomeScreen(600, 500);
    EXPECT_EQ(texts[0].text, "Добро пожаловать в игру");
    EXPECT_EQ(texts[0].size, 18);
    EXPECT_EQ(texts[1].text, "Кварлонная");
    EXPECT_EQ(texts[1].brush, platform::clLime);
    EXPECT_EQ(texts[2].text, "тирзеля");
    EXPECT_EQ(texts[2].size, 40);
}

TEST(Screens, ResultTextsAndColours)
{
    GameSession session;
    session.PlayerName = "Вася";
    const std::int32_t limit = 350;
    session.ReactionMs = 2500;
    session.ClickedEarly = true;

    const auto loss = LossScreen(session, limit);
    EXPECT_EQ(loss[0].text, "Увы! Вася, Вы проиграли!");
    EXPECT_EQ(loss[1].text, "-2,500");
    EXPECT_EQ(loss[2].text, "вне диапазона 0,350");
    for (const auto& t : loss) {
        EXPECT_EQ(t.font, platform::clBlack);
        EXPECT_EQ(t.brush, platform::clRed);
    }
    session.ClickedEarly = false;
    session.ReactionMs = 351;
    EXPECT_EQ(LossScreen(session, limit)[1].text, "0,351") << "a slow click has no sign";

    session.ReactionMs = 287;
    const auto win = WinScreen(session, limit);
    EXPECT_EQ(win[0].text, "УРА! Вася,");
    EXPECT_EQ(win[1].text, "0,287");
    EXPECT_EQ(win[1].size, 60);
    EXPECT_EQ(win[2].text, "в диапазоне 0,350");
    EXPECT_EQ(QPoint(win[2].x, win[2].y), QPoint(5, 135));

    QImage image(600, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::TCanvas canvas(image);
    DrawScreen(canvas, win);
    EXPECT_EQ(image.pixel(5, 35), Rgb(platform::clLime));
    DrawScreen(canvas, LossScreen(session, limit));
    EXPECT_EQ(image.pixel(5, 35), Rgb(platform::clRed));
    EXPECT_EQ(image.pixel(5, 135), Rgb(platform::clRed));
}

}  // namespace
