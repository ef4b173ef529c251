#include "game/round.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace game {
namespace {

// A span of the clock in whole milliseconds, rounded to nearest with ties
// to even (nearbyint in the default rounding mode).
std::int64_t RoundToMs(platform::TDateTime span)
{
    return static_cast<std::int64_t>(std::nearbyint(span * platform::MsPerDay));
}

}  // namespace

GameSession Game;

void StartRound(const storage::GameParameters& parameters)
{
    Game.State = RoundState::Playing;
    NewRun(Game.Square);
    Game.Square.Color = platform::clBlue;
    PlaceSquare(Game.Square, parameters.FieldWidth, parameters.FieldHeight);
    Game.RecolorAt = platform::Now() + platform::MsSpan(parameters.RecolorDelayMs);
}

bool RecolorIfDue()
{
    if (Game.Square.Color != platform::clBlue)
        return false;
    const platform::TDateTime now = platform::Now();
    if (!(now > Game.RecolorAt))
        return false;
    Game.RecolorAt = platform::Now();
    Game.Square.Color = platform::clRed;
    return true;
}

void RecolourShown() { Game.RecolorAt = platform::Now(); }

ClickOutcome Click(std::int32_t reactionLimitMs)
{
    const platform::TDateTime now = platform::Now();
    if (Game.State != RoundState::Playing)
        return ClickOutcome::NoRound;
    // Whole milliseconds, as two millisecond clock readings would give: a
    // press less than half a millisecond early counts as on time.
    const std::int64_t intervalMs = RoundToMs(now - Game.RecolorAt);
    // The whole magnitude, not just the seconds within a minute.
    const std::int64_t ms = std::llabs(intervalMs);
    Game.ReactionMs = static_cast<std::int32_t>(std::min<std::int64_t>(ms, std::numeric_limits<std::int32_t>::max()));
    Game.ClickedEarly = intervalMs < 0;
    Game.State = Game.ReactionMs <= reactionLimitMs && !Game.ClickedEarly ? RoundState::Won : RoundState::Lost;
    return Game.State == RoundState::Won ? ClickOutcome::Won : ClickOutcome::Lost;
}

std::string StatusText(const std::string& secondLine) { return Game.PlayerName + "!\r" + secondLine; }

std::string MsToText(std::int64_t ms)
{
    const std::uint64_t magnitude = ms < 0 ? 0 - static_cast<std::uint64_t>(ms) : static_cast<std::uint64_t>(ms);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llu,%03llu", static_cast<unsigned long long>(magnitude / 1000),
                  static_cast<unsigned long long>(magnitude % 1000));
    return buf;
}

}  // namespace game
