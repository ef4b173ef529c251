/*
 * Runs one round over the shared Game state and the stored parameters. StartRound sets up the
 * motion, the blue colour and the planned recolour moment; MotionStep then advances the square
 * tick by tick, and RecolorTest turns it red once the clock has passed that moment. Click ends the
 * round: it weighs the time since RecolorAt against the limit and appends a win or loss line.
 * RecolourShown belongs between a successful RecolorTest and the press, because it moves the start
 * of the measured time.
 */
#include "game/game_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/time_text.h"
#include "platform/form.h"
#include "platform/random.h"
#include "storage/game_parameters.h"

namespace game {

GameUnitState Game;

namespace {

// The field as the window can show it: a hand-edited size beyond what the
// window system takes is cut to that.
std::int64_t ShownSize(std::int32_t size) { return std::min<std::int64_t>(size, platform::MaxWindowExtent); }

// The far bound of an axis; an empty range collapses to 0.
double MaxPosition(std::int32_t size)
{
    return static_cast<double>(std::max<std::int64_t>(0, ShownSize(size) - SquareSpan));
}

int RangeBelow(std::int32_t size) { return static_cast<int>(std::max<std::int64_t>(0, ShownSize(size) - SquareSpan)); }

// The overshoot is dropped, not reflected: with max 240, a position of 245 and a step of 7 become
// 240 and -7.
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

void NewRun()
{
    Game.RunTicks = platform::Random(50) + 10;
    Game.SquareDX = platform::RandomReal() * 20 - 10;
    Game.SquareDY = platform::RandomReal() * 20 - 10;
}

void PlaceSquare()
{
    Game.SquareX = platform::Random(RangeBelow(storage::Storage.FieldWidth));
    Game.SquareY = platform::Random(RangeBelow(storage::Storage.FieldHeight));
}

void MotionStep()
{
    Game.RunTicks -= 1;
    // A count of 10 drawn here serves this tick and the ten after it, as a run is replaced only
    // below 0.
    if (Game.RunTicks < 0)
        NewRun();
    Game.SquareX += Game.SquareDX;
    Game.SquareY += Game.SquareDY;
    Bounce(Game.SquareX, Game.SquareDX, MaxPosition(storage::Storage.FieldWidth));
    Bounce(Game.SquareY, Game.SquareDY, MaxPosition(storage::Storage.FieldHeight));
}

int PixelOf(double v)
{
    const double r = std::nearbyint(v);
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined.
    return static_cast<int>(std::clamp(r, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

void StartRound()
{
    Game.GameState = StatePlaying;
    NewRun();
    Game.SquareColor = platform::clBlue;
    PlaceSquare();
    Game.RecolorAt = platform::Now() + platform::MsSpan(storage::Storage.RecolorDelayMs);
}

bool RecolorTest()
{
    // The colour doubles as the flag that the recolour has happened, so it happens once a round.
    if (Game.SquareColor != platform::clBlue)
        return false;
    const platform::TDateTime now = platform::Now();
    if (!(now > Game.RecolorAt))
        return false;
    Game.RecolorAt = platform::Now();
    Game.SquareColor = platform::clRed;
    return true;
}

void RecolourShown() { Game.RecolorAt = platform::Now(); }

bool Click()
{
    const platform::TDateTime now = platform::Now();
    if (Game.GameState != StatePlaying)
        return false;
    Game.RecolorAt = now - Game.RecolorAt;
    // The whole magnitude, not just the seconds within a minute.
    const std::int64_t ms = std::llabs(common::RoundToMs(Game.RecolorAt));
    Game.RunTicks = static_cast<std::int32_t>(std::min<std::int64_t>(ms, std::numeric_limits<std::int32_t>::max()));
    // RunTicks holds a magnitude, so the sign is tested apart: a press 200 ms early gives 200,
    // within a limit of 500, yet loses because RecolorAt is negative.
    if (Game.RunTicks <= storage::Storage.ReactionLimitMs && Game.RecolorAt >= 0) {
        Game.GameState = StateWon;
        storage::AppendHistoryLine(storage::WinLine(Game.RunTicks));
    } else {
        Game.GameState = StateLost;
        storage::AppendHistoryLine(storage::LossLine(Game.RunTicks));
    }
    return true;
}

std::string StatusText(const std::string& secondLine) { return Game.PlayerName + "!\r" + secondLine; }

std::string MsToText(std::int64_t ms)
{
    // Negating as unsigned keeps the lowest 64-bit value from overflowing; the sign is dropped, so
    // -1234 gives "1,234".
    const std::uint64_t magnitude = ms < 0 ? 0 - static_cast<std::uint64_t>(ms) : static_cast<std::uint64_t>(ms);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llu,%03llu", static_cast<unsigned long long>(magnitude / 1000),
                  static_cast<unsigned long long>(magnitude % 1000));
    return buf;
}

}  // namespace game
