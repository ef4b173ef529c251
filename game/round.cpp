#include "game/round.h"

#include <algorithm>
#include <limits>
#include <string>

#include "game/colors.h"
#include "platform/integer_text.h"
#include "platform/random.h"

namespace game {

namespace {

// Whole milliseconds once, ties to even; the magnitude capped at the 32-bit maximum.
std::int32_t wholeMs(platform::SteadyClock::duration span)
{
    const std::int64_t ms = std::chrono::round<std::chrono::milliseconds>(span).count();
    // The whole magnitude, not just the seconds within a minute.
    const std::uint64_t magnitude = ms < 0 ? 0 - static_cast<std::uint64_t>(ms) : static_cast<std::uint64_t>(ms);
    return static_cast<std::int32_t>(
        std::min<std::uint64_t>(magnitude, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())));
}

// An early press's least magnitude.
constexpr std::int32_t MinEarlyMs = 1;

}  // namespace

void Round::start(const storage::GameParameters& parameters, platform::SteadyTime now, DelayMode delayMode)
{
    m_state = RoundState::Playing;
    newRun(m_square);
    m_red = false;
    m_fieldWidth = parameters.fieldWidth;
    m_fieldHeight = parameters.fieldHeight;
    placeSquare(m_square, m_fieldWidth, m_fieldHeight);
    m_startedAt = now;
    m_delayMode = delayMode;
    m_delayMs = parameters.recolorDelayMs;
    // Drawn after the square is placed, so the motion takes the same numbers in both modes.
    if (delayMode == DelayMode::Random) {
        m_delayMs = storage::playedDelayMs(parameters.recolorDelayMs);
        if (m_delayMs > 0)
            m_delayMs = platform::randomBetween(m_delayMs, 2 * m_delayMs);
    }
    m_recolourAt = now + std::chrono::milliseconds(m_delayMs);
    m_plannedAt = m_recolourAt;
    m_shown = false;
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
    PressResult result;
    if (m_delayMode == DelayMode::Fixed) {
        // Full precision until here, then whole milliseconds once, ties to even.
        const platform::SteadyClock::duration interval = at - m_recolourAt;
        result.reactionMs = wholeMs(interval);
        result.early = std::chrono::round<std::chrono::milliseconds>(interval).count() < 0;
        result.outcome = result.reactionMs <= reactionLimitMs && !result.early ? PressOutcome::Won : PressOutcome::Lost;
    } else if (!m_shown || at < m_recolourAt) {
        result.early = true;
        result.outcome = PressOutcome::Lost;
        // Before the red square was painted there is no shown moment to count
        // to: the planned one stands in. A press after it, while the square
        // was still on its way to the screen, or less than half a millisecond
        // before the shown moment, was early all the same: it keeps the least
        // whole magnitude, 1, so no screen, line or cell says "-0".
        const platform::SteadyTime until = m_shown ? m_recolourAt : m_plannedAt;
        result.reactionMs = std::max(at < until ? wholeMs(until - at) : 0, MinEarlyMs);
    } else {
        // The false start's edge is decided on the same whole milliseconds as the limit.
        result.reactionMs = wholeMs(at - m_recolourAt);
        result.falseStart = result.reactionMs < FalseStartBelowMs;
        result.outcome =
            !result.falseStart && result.reactionMs <= reactionLimitMs ? PressOutcome::Won : PressOutcome::Lost;
    }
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
