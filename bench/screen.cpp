/*
 * Time differences in fractional milliseconds, and the overlap and bounding box of pixel
 * rectangles.
 */
#include "bench/screen.h"

#include <algorithm>

namespace bench {

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

Rect Rect::intersected(const Rect& o) const
{
    const int x0 = std::max(x, o.x);
    const int y0 = std::max(y, o.y);
    const int x1 = std::min(x + width, o.x + o.width);
    const int y1 = std::min(y + height, o.y + o.height);
    // Disjoint spans clamp to zero: x 0-10 against 15-20 gives 10 - 15, so width 0.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

Rect Rect::united(const Rect& o) const
{
    // An empty rectangle still counts with its corner, so waitRedSquare tests for one first.
    const int x0 = std::min(x, o.x);
    const int y0 = std::min(y, o.y);
    return {x0, y0, std::max(x + width, o.x + o.width) - x0, std::max(y + height, o.y + o.height) - y0};
}

}  // namespace bench
