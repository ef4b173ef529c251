#pragma once
// The four game parameters and the two file paths. The settings dialog and
// the game window both read them; only the start-up and the dialog write.

#include <cstdint>
#include <string>

namespace storage {

inline constexpr std::int32_t DefaultFieldWidth = 600;
inline constexpr std::int32_t DefaultFieldHeight = 500;
inline constexpr std::int32_t DefaultRecolorDelayMs = 7000;
inline constexpr std::int32_t DefaultReactionLimitMs = 350;

struct StorageState {
    std::string SettingsPath;
    std::string HistoryPath;
    std::int32_t FieldWidth = 0;
    std::int32_t FieldHeight = 0;
    std::int32_t RecolorDelayMs = 0;
    std::int32_t ReactionLimitMs = 0;
};

extern StorageState Storage;

// Game window creation, step 2: rebuild and save the settings file.
void RebuildSettingsFile();
// Step 3: create the history file when it is missing.
void CreateHistoryFile();
// Step 6: read the four parameters from the settings lines.
void ReadGameParameters();

// History lines, as the file holds them (UTF-8 here).
std::string NameLine(const std::string& playerName, const std::string& nowText);
std::string WinLine(std::int32_t reactionMs);
std::string LossLine(std::int32_t reactionMs);
std::string SettingsLine();

void AppendHistoryLine(const std::string& line);

}  // namespace storage
