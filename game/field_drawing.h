#pragma once
// What the game draws on its field: the square and the three screens.

#include <string>
#include <vector>

#include "platform/canvas.h"

namespace game {

// The square's figure: a 59-pixel frame two pixels wide around a white
// inside, and a 45-pixel filled square centred in it. Drawn in the field's
// colour it erases the whole figure.
void DrawSquare(platform::TCanvas& canvas, int x, int y, platform::TColor color);

// One opaque text of a screen.
struct ScreenText {
    platform::TColor font;
    platform::TColor brush;
    int size;  // points
    int x;
    int y;
    std::string text;

    bool operator==(const ScreenText&) const = default;
};

// The screens as lists of texts, drawn in order over whatever the field shows.
std::vector<ScreenText> WelcomeScreen(int fieldWidth, int fieldHeight);
std::vector<ScreenText> WinScreen();
std::vector<ScreenText> LossScreen();

void DrawScreen(platform::TCanvas& canvas, const std::vector<ScreenText>& texts);

}  // namespace game
