#pragma once

#include <string>

namespace common {

// Asks the player's name in a modal dialog; empty when none was given.
std::string AskPlayerName();

}  // namespace common
