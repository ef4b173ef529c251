/*
 * Moves a square whose whole state the caller holds in a MovingSquare; nothing is kept here
 * between calls. newRun and placeSquare set the square up, then motionStep advances it and draws a
 * new run itself when the old one is used up. Placing and bouncing share the bound from
 * squareRange, so both must be given the same field size.
 */
#include "game/motion.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/application.h"
#include "platform/random.h"

namespace game {
namespace {

void bounce(double& pos, double& step, double max)
{
    if (pos < 0) {
        pos = 0;
        step = -step;
    }
    if (pos > max) {
        pos = max;
        step = -step;
    }
}

}  // namespace

int squareRange(std::int32_t fieldSize)
{
    const std::int64_t shown = std::min<std::int64_t>(fieldSize, platform::MaxWindowExtent);
    // A field of 300 gives 240; one of 40, or a negative size, gives 0, which pins the square to
    // 0.
    return static_cast<int>(std::max<std::int64_t>(0, shown - SquareSpan));
}

void newRun(MovingSquare& square)
{
    square.runTicksLeft = platform::randomBelow(50) + 10;
    square.dx = platform::randomFraction() * 20 - 10;
    square.dy = platform::randomFraction() * 20 - 10;
}

void placeSquare(MovingSquare& square, std::int32_t fieldWidth, std::int32_t fieldHeight)
{
    square.x = platform::randomBelow(squareRange(fieldWidth));
    square.y = platform::randomBelow(squareRange(fieldHeight));
}

void motionStep(MovingSquare& square, std::int32_t fieldWidth, std::int32_t fieldHeight)
{
    square.runTicksLeft -= 1;
    if (square.runTicksLeft < 0)
        newRun(square);
    square.x += square.dx;
    square.y += square.dy;
    bounce(square.x, square.dx, squareRange(fieldWidth));
    bounce(square.y, square.dy, squareRange(fieldHeight));
}

int pixelOf(double v)
{
    const double r = std::nearbyint(v);
    return static_cast<int>(
        std::clamp(r, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

}  // namespace game
