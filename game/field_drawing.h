#pragma once
// What the game draws on its field: the square and the three screens.

#include "platform/canvas.h"

namespace game {

// The square's figure: a 59-pixel frame two pixels wide around a white
// inside, and a 45-pixel filled square centred in it. Drawn in the field's
// colour it erases the whole figure.
void DrawSquare(platform::TCanvas& canvas, int x, int y, platform::TColor color);

void DrawWelcomeScreen(platform::TCanvas& canvas, int fieldWidth, int fieldHeight);
void DrawWinScreen(platform::TCanvas& canvas);
void DrawLossScreen(platform::TCanvas& canvas);

}  // namespace game
