#pragma once
// What the game draws on its field: the square and the three screens.

#include <cstdint>
#include <string>
#include <vector>

#include "game/round.h"
#include "platform/canvas.h"

namespace game {

inline constexpr platform::TColor FieldColor = platform::clWhite;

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
// The result of the session's last click, against the limit it was played with.
std::vector<ScreenText> WinScreen(const GameSession& session, std::int32_t reactionLimitMs);
std::vector<ScreenText> LossScreen(const GameSession& session, std::int32_t reactionLimitMs);

void DrawScreen(platform::TCanvas& canvas, const std::vector<ScreenText>& texts);

}  // namespace game
