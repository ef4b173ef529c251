#pragma once
// The settings file: seven lines, rebuilt at every start with the stored or
// default values, and the game parameters read from and written to it.

#include <string>

#include "platform/line_list.h"

namespace storage {

// Keys carry their "=" so the value is what follows it.
inline const std::string KeyFieldWidth = "dlinax=";
inline const std::string KeyFieldHeight = "dlinay=";
inline const std::string KeyRecolorDelay = "tim=";
inline const std::string KeyReactionLimit = "ms=";

// The file's lines; after each successful save the file holds the same.
extern platform::TStringList SettingsLines;

// Loads the settings file of the folder (the program's by default), rebuilds
// its seven lines with the stored or default values and saves it. A file that
// exists but cannot be read is left as it is; the defaults are used then.
void RebuildSettingsFile();
void RebuildSettingsFile(const std::string& folder);

// The four parameters from the settings lines, without bounds, the low 32
// bits kept. A value beyond 64 bits shows the conversion error and leaves
// that parameter at its default.
void ReadGameParameters();

// The current parameters into the settings lines, then the file saved.
bool SaveGameParameters();

}  // namespace storage
