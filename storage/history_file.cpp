#include "storage/history_file.h"

#include "platform/files.h"
#include "storage/text_file_store.h"

namespace storage {

void CreateHistoryFile(const std::string& path)
{
    if (!platform::EntryExists(path))
        platform::CloseFile(platform::CreateNewFile(path));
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

std::string SettingsLine(const GameParameters& p)
{
    return "   Параметры: dlinax = " + std::to_string(p.FieldWidth) + "; dlinay = " + std::to_string(p.FieldHeight)
           + "; tim = " + std::to_string(p.RecolorDelayMs) + "; ms = " + std::to_string(p.ReactionLimitMs);
}

void AppendHistoryLine(const std::string& path, const std::string& line)
{
    AppendLine(path, line);
}

}  // namespace storage
