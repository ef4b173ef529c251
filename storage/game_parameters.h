#pragma once
// The four game parameters, the settings lines and the two file paths. The
// settings dialog and the game window both read them; only the start-up
// and the dialog write.

#include <cstdint>
#include <string>

#include "platform/line_list.h"

namespace storage {

inline constexpr std::int32_t DefaultFieldWidth = 600;
inline constexpr std::int32_t DefaultFieldHeight = 500;
inline constexpr std::int32_t DefaultRecolorDelayMs = 7000;
inline constexpr std::int32_t DefaultReactionLimitMs = 350;

// Keys carry their "=" so the value is what follows it.
inline const std::string KeyFieldWidth = "dlinax=";
inline const std::string KeyFieldHeight = "dlinay=";
inline const std::string KeyRecolorDelay = "tim=";
inline const std::string KeyReactionLimit = "ms=";

inline const std::string SettingsFileName = "Программа.ini";
inline const std::string HistoryFileName = "История.txt";

struct StorageState {
    std::string SettingsPath;
    std::string HistoryPath;
    // The settings file's lines; after each successful save the file holds the same.
    platform::TStringList SettingsList;
    std::int32_t FieldWidth = 0;
    std::int32_t FieldHeight = 0;
    std::int32_t RecolorDelayMs = 0;
    std::int32_t ReactionLimitMs = 0;
};

extern StorageState Storage;

// Game window creation, step 2: load the settings file of the program's
// folder, rebuild its seven lines with the stored or default values, save
// it. A file that exists but cannot be read is left as it is.
void RebuildSettingsFile();
void RebuildSettingsFile(const std::string& folder);

// Step 3: create the history file empty when no entry of that name exists.
void CreateHistoryFile();
void CreateHistoryFile(const std::string& folder);

// Step 6: the four parameters from the settings lines, without bounds, the
// low 32 bits kept. A value beyond 64 bits shows the conversion error and
// leaves that parameter at its default.
void ReadGameParameters();

// History lines, as the file holds them (UTF-8 here).
std::string NameLine(const std::string& playerName, const std::string& nowText);
std::string WinLine(std::int32_t reactionMs);
std::string LossLine(std::int32_t reactionMs);
std::string SettingsLine();

void AppendHistoryLine(const std::string& line);

}  // namespace storage
