#pragma once
// The history file: a log that only grows, one line for each name given,
// each round's result and each applied change of the settings.

#include <cstdint>
#include <string>

#include "storage/game_parameters.h"

namespace storage {

// Creates the history file empty when no entry of that name exists;
// whatever has the name is left alone.
void CreateHistoryFile(const std::string& path);

// The lines as the file holds them (UTF-8 here).
std::string NameLine(const std::string& playerName, const std::string& nowText);
std::string WinLine(std::int32_t reactionMs);
std::string LossLine(std::int32_t reactionMs);
std::string SettingsLine(const GameParameters& parameters);

void AppendHistoryLine(const std::string& path, const std::string& line);

}  // namespace storage
