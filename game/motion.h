#pragma once
// The square's motion: straight runs of random length and direction that
// bounce off the field's edges.

#include <cstdint>

namespace game {

// The square moves within 0 ... size - SquareSpan on each axis; its figure
// is one pixel smaller, so at the far bound it still lies inside the field.
inline constexpr int SquareSpan = 60;

struct MovingSquare {
    double x = 0;
    double y = 0;
    double dx = 0;  // pixels per tick
    double dy = 0;
    std::int32_t runTicksLeft = 0;
};

// The far bound of the square's position on an axis of that field size: 0
// when the square does not fit. A size beyond what a window can show is cut
// to that first.
int squareRange(std::int32_t fieldSize);

// A new straight run: its length and the steps on both axes.
void newRun(MovingSquare& square);
// A random whole-pixel position within the field.
void placeSquare(MovingSquare& square, std::int32_t fieldWidth, std::int32_t fieldHeight);
// One tick: count the run down, advance, bounce at the edges.
void motionStep(MovingSquare& square, std::int32_t fieldWidth, std::int32_t fieldHeight);

// A coordinate rounded to the nearest pixel, ties to even.
int pixelOf(double v);

}  // namespace game
