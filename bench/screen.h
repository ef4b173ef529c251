#pragma once
// What the benchmarks' clients read off the screen, whichever display
// server they watch: rectangles, the pure colours the program draws with
// (0xRRGGBB) and counts of them.

#include <chrono>
#include <cstdint>

namespace bench {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to);

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    Rect intersected(const Rect& o) const;
    // The smallest rectangle holding both.
    Rect united(const Rect& o) const;
};

inline constexpr std::uint32_t Red = 0xFF0000;
inline constexpr std::uint32_t Blue = 0x0000FF;
inline constexpr std::uint32_t Lime = 0x00FF00;
inline constexpr std::uint32_t White = 0xFFFFFF;

// Pixels of the pure colours the program draws with.
struct ColorCounts {
    int red = 0;
    int blue = 0;
    int lime = 0;
    int white = 0;

    void add(std::uint32_t pixel)
    {
        red += pixel == Red;
        blue += pixel == Blue;
        lime += pixel == Lime;
        white += pixel == White;
    }
};

}  // namespace bench
