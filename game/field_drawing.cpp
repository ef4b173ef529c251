#include "game/field_drawing.h"

#include <algorithm>

#include "game/game_rules.h"
#include "storage/game_parameters.h"

namespace game {
namespace {
constexpr platform::TColor FieldColor = platform::clWhite;
}  // namespace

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

std::vector<ScreenText> WinScreen()
{
    using namespace platform;
    return {
        {clBlue, clLime, 20, 5, 0, "УРА! " + Game.PlayerName + ","},
        {clBlue, clLime, 60, 5, 35, MsToText(Game.RunTicks)},
        {clBlue, clLime, 14, 5, 135, "в диапазоне " + MsToText(storage::Storage.ReactionLimitMs)},
    };
}

std::vector<ScreenText> LossScreen()
{
    using namespace platform;
    const std::string sign = Game.RecolorAt < 0 ? "-" : "";
    return {
        {clBlack, clRed, 18, 5, 0, "Увы! " + Game.PlayerName + ", Вы проиграли!"},
        {clBlack, clRed, 60, 5, 35, sign + MsToText(Game.RunTicks)},
        {clBlack, clRed, 14, 5, 135, "вне диапазона " + MsToText(storage::Storage.ReactionLimitMs)},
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
