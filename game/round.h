#pragma once
// The round: its states, the recolour and the press. Plain code on moments
// of the steady clock that the caller reads; the game window only connects
// it to the timer, the menu and the field.

#include <cstdint>
#include <string>

#include <QColor>

#include "game/motion.h"
#include "platform/clock.h"
#include "storage/game_parameters.h"

namespace game {

enum class RoundState {
    Welcome,  // no round: the welcome screen
    Playing,
    Won,
    Lost,
};

inline const std::string DefaultPlayerName = "Игрок";

enum class PressOutcome { NoRound, Won, Lost };

using storage::DelayMode;
using storage::FalseStartBelowMs;

// What a press on the field decided.
struct PressResult {
    PressOutcome outcome = PressOutcome::NoRound;
    // The interval from the recolour to the press in whole milliseconds, its
    // magnitude capped at the 32-bit maximum.
    std::int32_t reactionMs = 0;
    // The press came before the recolour.
    bool early = false;
    // With the random delay: the press came less than FalseStartBelowMs
    // after the red square was shown; a loss with its positive time.
    bool falseStart = false;
};

class Round {
public:
    RoundState state() const { return m_state; }
    // The round, running or decided, is left without a result; the welcome
    // screen comes back.
    void drop() { m_state = RoundState::Welcome; }

    // A round starts at `now`: a new run and start position, a blue square,
    // the recolour planned after the delay. The field keeps the size it has
    // now for the whole round. The caller clears the field. With the random
    // delay the delay is drawn from the program's generator, in whole
    // milliseconds from D to 2 D; a D of 0 or less is 0, as it plays.
    void start(const storage::GameParameters& parameters, platform::SteadyTime now,
               DelayMode delayMode = DelayMode::Fixed);
    // The last round's mode and its own delay: the set one, or the drawn one.
    DelayMode delayMode() const { return m_delayMode; }
    std::int64_t delayMs() const { return m_delayMs; }
    // The moment the last round started; no moment of it lies earlier.
    platform::SteadyTime startedAt() const { return m_startedAt; }

    // One tick of a running round at `now`: the square moves, then turns red
    // once the planned moment has passed. True when it turned red now.
    bool tick(platform::SteadyTime now);

    // The red square has reached the screen at `shownAt`: the reaction is
    // measured from then.
    void recolourShown(platform::SteadyTime shownAt)
    {
        m_recolourAt = shownAt;
        m_shown = true;
    }

    // A press on the field at `at`. With the fixed delay a round is won when
    // the press came after the recolour and within the limit, both in whole
    // milliseconds; a press less than half a millisecond early counts as on
    // time. With the random delay only what was seen counts: a press before
    // the red square was shown is early, however close, and early by at
    // least 1 ms; then a reaction of less than FalseStartBelowMs is a false
    // start; then the limit decides.
    PressResult press(platform::SteadyTime at, std::int32_t reactionLimitMs);

    const MovingSquare& square() const { return m_square; }
    QColor squareColour() const;
    // The last decided round's press.
    const PressResult& lastPress() const { return m_lastPress; }

private:
    RoundState m_state = RoundState::Welcome;
    MovingSquare m_square;
    bool m_red = false;
    std::int32_t m_fieldWidth = 0;
    std::int32_t m_fieldHeight = 0;
    // The planned recolour moment; once the red square is on screen, the
    // moment it got there.
    platform::SteadyTime m_recolourAt{};
    platform::SteadyTime m_startedAt{};
    PressResult m_lastPress;
    DelayMode m_delayMode = DelayMode::Fixed;
    std::int64_t m_delayMs = 0;
    // The random delay counts from the shown moment only; the planned one
    // stays for a press that comes before any.
    platform::SteadyTime m_plannedAt{};
    bool m_shown = false;
};

// Status texts: the name and "!" over the given second line.
std::string statusText(const std::string& playerName, const std::string& secondLine);

// Milliseconds as whole seconds, "," and three digits: 1234 -> "1,234".
std::string msToText(std::int64_t ms);

}  // namespace game
