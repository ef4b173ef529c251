#include "game/field_drawing.h"

#include <algorithm>

namespace game {

void DrawSquare(platform::TCanvas& canvas, int x, int y, platform::TColor color)
{
    canvas.Pen.Color = color;
    canvas.Pen.Width = 2;
    canvas.Brush.Color = FieldColor;
    canvas.Rectangle(x, y, x + 59, y + 59);
    canvas.Pen.Width = 1;
    canvas.Brush.Color = color;
    canvas.Rectangle(x + 7, y + 7, x + 52, y + 52);
}

std::vector<ScreenText> WelcomeScreen(int fieldWidth, int fieldHeight)
{
    using namespace platform;
    const int halfW = fieldWidth / 2;
    const int halfH = fieldHeight / 2;
    return {
        {clBlue, FieldColor, 18, std::max(0, halfW - 145), 5, "Добро пожаловать в игру"},
        {clRed, clLime, 40, std::max(0, halfW - 160), std::max(40, halfH - 50), "Кварлонная"},
        {clRed, clLime, 40, std::max(0, halfW - 110), std::max(120, halfH + 20), "тирзеля"},
    };
}

std::vector<ScreenText> WinScreen(const GameSession& session, std::int32_t reactionLimitMs)
{
    using namespace platform;
    return {
        {clBlue, clLime, 20, 5, 0, "УРА! " + session.PlayerName + ","},
        {clBlue, clLime, 60, 5, 35, MsToText(session.ReactionMs)},
        {clBlue, clLime, 14, 5, 135, "в диапазоне " + MsToText(reactionLimitMs)},
    };
}

std::vector<ScreenText> LossScreen(const GameSession& session, std::int32_t reactionLimitMs)
{
    using namespace platform;
    const std::string sign = session.ClickedEarly ? "-" : "";
    return {
        {clBlack, clRed, 18, 5, 0, "Увы! " + session.PlayerName + ", Вы проиграли!"},
        {clBlack, clRed, 60, 5, 35, sign + MsToText(session.ReactionMs)},
        {clBlack, clRed, 14, 5, 135, "вне диапазона " + MsToText(reactionLimitMs)},
    };
}

void DrawScreen(platform::TCanvas& canvas, const std::vector<ScreenText>& texts)
{
    for (const ScreenText& t : texts) {
        canvas.Font.Color = t.font;
        canvas.Brush.Color = t.brush;
        canvas.Font.Size = t.size;
        canvas.TextOut(t.x, t.y, t.text);
    }
}

}  // namespace game
