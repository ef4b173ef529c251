#include "game/motion.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/application.h"
#include "platform/random.h"

namespace game {
namespace {

void Bounce(double& pos, double& step, double max)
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

int SquareRange(std::int32_t fieldSize)
{
    const std::int64_t shown = std::min<std::int64_t>(fieldSize, platform::MaxWindowExtent);
    return static_cast<int>(std::max<std::int64_t>(0, shown - SquareSpan));
}

void NewRun(MovingSquare& square)
{
    square.RunTicksLeft = platform::randomBelow(50) + 10;
    square.DX = platform::randomFraction() * 20 - 10;
    square.DY = platform::randomFraction() * 20 - 10;
}

void PlaceSquare(MovingSquare& square, std::int32_t fieldWidth, std::int32_t fieldHeight)
{
    square.X = platform::randomBelow(SquareRange(fieldWidth));
    square.Y = platform::randomBelow(SquareRange(fieldHeight));
}

void MotionStep(MovingSquare& square, std::int32_t fieldWidth, std::int32_t fieldHeight)
{
    square.RunTicksLeft -= 1;
    if (square.RunTicksLeft < 0)
        NewRun(square);
    square.X += square.DX;
    square.Y += square.DY;
    Bounce(square.X, square.DX, SquareRange(fieldWidth));
    Bounce(square.Y, square.DY, SquareRange(fieldHeight));
}

int PixelOf(double v)
{
    const double r = std::nearbyint(v);
    return static_cast<int>(
        std::clamp(r, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

}  // namespace game
