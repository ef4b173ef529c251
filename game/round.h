#pragma once
// The round: its states, the recolour and the click. Plain code over the
// session below and the game parameters; the game window only connects it
// to the timer, the menu and the field.

#include <cstdint>
#include <string>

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

struct GameSession {
    RoundState State = RoundState::Welcome;
    // Asked once per run; empty until then.
    std::string PlayerName;
    MovingSquare Square;
    // The planned recolour moment; once the red square is on screen, the
    // moment it got there.
    platform::TDateTime RecolorAt = 0;
    // The last click's reaction in whole milliseconds, its magnitude capped
    // at the 32-bit maximum.
    std::int32_t ReactionMs = 0;
    // The last click came before the recolour.
    bool ClickedEarly = false;
};

extern GameSession Game;

// A round starts: a new run and start position, a blue square, the
// recolour planned after the delay. The caller clears the field.
void StartRound(const storage::GameParameters& parameters);

// Turns the square red once the planned moment has passed; true when it
// did so now.
bool RecolorIfDue();
// The red square has reached the screen: the reaction is measured from now.
void RecolourShown();

enum class ClickOutcome { NoRound, Won, Lost };

// A press on the field at the current moment. A round is won when the press
// came after the recolour and within the limit, both in whole milliseconds.
ClickOutcome Click(std::int32_t reactionLimitMs);

// Status texts: the name and "!" over the given second line.
std::string StatusText(const std::string& secondLine);

// Milliseconds as whole seconds, "," and three digits: 1234 -> "1,234".
std::string MsToText(std::int64_t ms);

}  // namespace game
