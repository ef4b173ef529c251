#include "game/field_drawing.h"

#include <algorithm>

#include "game/game_rules.h"
#include "storage/game_parameters.h"

namespace game {
namespace {

using platform::TColor;

constexpr TColor FieldColor = platform::clWhite;

void Text(platform::TCanvas& canvas, TColor font, TColor brush, int size, int x, int y, const std::string& text)
{
    canvas.Font.Color = font;
    canvas.Brush.Color = brush;
    canvas.Font.Size = size;
    canvas.TextOut(x, y, text);
}

}  // namespace

void DrawSquare(platform::TCanvas& canvas, int x, int y, TColor color)
{
    canvas.Pen.Color = color;
    canvas.Pen.Width = 2;
    canvas.Brush.Color = FieldColor;
    canvas.Rectangle(x, y, x + 59, y + 59);
    canvas.Pen.Width = 1;
    canvas.Brush.Color = color;
    canvas.Rectangle(x + 7, y + 7, x + 52, y + 52);
}

void DrawWelcomeScreen(platform::TCanvas& canvas, int fieldWidth, int fieldHeight)
{
    const int halfW = fieldWidth / 2;
    const int halfH = fieldHeight / 2;
    Text(canvas, platform::clBlue, FieldColor, 18, std::max(0, halfW - 145), 5, "Добро пожаловать в игру");
    Text(canvas, platform::clRed, platform::clLime, 40, std::max(0, halfW - 160), std::max(40, halfH - 50),
         "Кварлонная");
    Text(canvas, platform::clRed, platform::clLime, 40, std::max(0, halfW - 110), std::max(120, halfH + 20),
         "тирзеля");
}

void DrawWinScreen(platform::TCanvas& canvas)
{
    Text(canvas, platform::clBlue, platform::clLime, 20, 5, 0, "УРА! " + Game.PlayerName + ",");
    Text(canvas, platform::clBlue, platform::clLime, 60, 5, 35, MsToText(Game.RunTicks));
    Text(canvas, platform::clBlue, platform::clLime, 14, 5, 135,
         "в диапазоне " + MsToText(storage::Storage.ReactionLimitMs));
}

void DrawLossScreen(platform::TCanvas& canvas)
{
    const std::string sign = Game.RecolorAt < 0 ? "-" : "";
    Text(canvas, platform::clBlack, platform::clRed, 18, 5, 0, "Увы! " + Game.PlayerName + ", Вы проиграли!");
    Text(canvas, platform::clBlack, platform::clRed, 60, 5, 35, sign + MsToText(Game.RunTicks));
    Text(canvas, platform::clBlack, platform::clRed, 14, 5, 135,
         "вне диапазона " + MsToText(storage::Storage.ReactionLimitMs));
}

}  // namespace game
