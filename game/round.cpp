#include "game/round.h"

#include <algorithm>
#include <limits>
#include <string>

#include "game/colors.h"
#include "platform/integer_text.h"

namespace game {

void Round::start(const storage::GameParameters& parameters, platform::SteadyTime now)
{
    m_state = RoundState::Playing;
    newRun(m_square);
    m_red = false;
    m_fieldWidth = parameters.fieldWidth;
    m_fieldHeight = parameters.fieldHeight;
    placeSquare(m_square, m_fieldWidth, m_fieldHeight);
    m_startedAt = now;
    m_recolourAt = now + std::chrono::milliseconds(parameters.recolorDelayMs);
}

bool Round::tick(platform::SteadyTime now)
{
    if (m_state != RoundState::Playing)
        return false;
    motionStep(m_square, m_fieldWidth, m_fieldHeight);
    if (m_red || !(now > m_recolourAt))
        return false;
    m_red = true;
    m_recolourAt = now;
    return true;
}

QColor Round::squareColour() const { return m_red ? colors::Red : colors::Blue; }

PressResult Round::press(platform::SteadyTime at, std::int32_t reactionLimitMs)
{
    if (m_state != RoundState::Playing)
        return {};
    // Full precision until here, then whole milliseconds once, ties to even.
    const std::int64_t intervalMs = std::chrono::round<std::chrono::milliseconds>(at - m_recolourAt).count();
    // The whole magnitude, not just the seconds within a minute.
    const std::uint64_t magnitude =
        intervalMs < 0 ? 0 - static_cast<std::uint64_t>(intervalMs) : static_cast<std::uint64_t>(intervalMs);
    PressResult result;
    result.reactionMs = static_cast<std::int32_t>(
        std::min<std::uint64_t>(magnitude, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())));
    result.early = intervalMs < 0;
    result.outcome = result.reactionMs <= reactionLimitMs && !result.early ? PressOutcome::Won : PressOutcome::Lost;
    m_state = result.outcome == PressOutcome::Won ? RoundState::Won : RoundState::Lost;
    m_lastPress = result;
    return result;
}

std::string statusText(const std::string& playerName, const std::string& secondLine)
{
    return playerName + "!\n" + secondLine;
}

std::string msToText(std::int64_t ms)
{
    const std::uint64_t magnitude = ms < 0 ? 0 - static_cast<std::uint64_t>(ms) : static_cast<std::uint64_t>(ms);
    return std::to_string(magnitude / 1000) + ","
           + platform::zeroPadded(static_cast<std::int64_t>(magnitude % 1000), 3);
}

}  // namespace game
