#include "storage/game_parameters.h"

#include <string>


namespace storage {

StorageState Storage;

void RebuildSettingsFile() {}

void CreateHistoryFile() {}

void ReadGameParameters()
{
    Storage.FieldWidth = DefaultFieldWidth;
    Storage.FieldHeight = DefaultFieldHeight;
    Storage.RecolorDelayMs = DefaultRecolorDelayMs;
    Storage.ReactionLimitMs = DefaultReactionLimitMs;
}

std::string NameLine(const std::string& playerName, const std::string& nowText)
{
    return playerName + " :> " + nowText;
}

std::string WinLine(std::int32_t reactionMs)
{
    return "   Победа! " + std::to_string(reactionMs) + " миллисекунд!";
}

std::string LossLine(std::int32_t reactionMs)
{
    return "   Поражение! " + std::to_string(reactionMs) + " миллисекунд!";
}

std::string SettingsLine()
{
    return "   Параметры: dlinax = " + std::to_string(Storage.FieldWidth) + "; dlinay = "
           + std::to_string(Storage.FieldHeight) + "; tim = " + std::to_string(Storage.RecolorDelayMs)
           + "; ms = " + std::to_string(Storage.ReactionLimitMs);
}

void AppendHistoryLine(const std::string&) {}

}  // namespace storage
