#pragma once
// The round: its states, the square's motion, the recolour and the click.
// Plain code over the module state below and the game parameters; the game
// window only connects it to the timer, the menu and the field.

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/colors.h"

namespace game {

inline const std::string StateWelcome = "0";
inline const std::string StatePlaying = "игра";
inline const std::string StateWon = "победа";
inline const std::string StateLost = "поражение";
inline const std::string DefaultPlayerName = "Игрок";

// The square moves within 0 ... size - SquareSpan on each axis; its figure
// is one pixel smaller, so at the far bound it still lies inside the field.
inline constexpr int SquareSpan = 60;

struct GameUnitState {
    std::string GameState = StateWelcome;
    std::string PlayerName;
    // Planned recolour moment, then the actual one, then click - recolour in days.
    platform::TDateTime RecolorAt = 0;
    // Ticks left in the current run; after the click, the reaction in ms.
    std::int32_t RunTicks = 0;
    platform::TColor SquareColor = platform::clBlue;
    double SquareX = 0;
    double SquareY = 0;
    double SquareDX = 0;
    double SquareDY = 0;
};

extern GameUnitState Game;

// Choose a new straight run: its length and the steps on both axes.
void NewRun();
// Random whole-pixel start position within the field.
void PlaceSquare();
// One tick of motion: count the run down, advance, bounce at the edges.
void MotionStep();

// A coordinate rounded to the nearest pixel, ties to even.
int PixelOf(double v);

// Round start, but for the field's repaint, which the window does.
void StartRound();

// The recolour test of a running round; true when the square turned red now.
bool RecolorTest();
// The red square has reached the screen: the reaction is measured from now.
void RecolourShown();

// A press on the field at the current moment. Returns false when no round
// was running. Appends the result line to the history file.
bool Click();

// Status texts: the name and "!" over the given second line.
std::string StatusText(const std::string& secondLine);

// Milliseconds as whole seconds, "," and three digits: 1234 -> "1,234".
std::string MsToText(std::int64_t ms);

}  // namespace game
