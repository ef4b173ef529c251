#include "platform/files.h"
#include "storage/files_folder.h"
#include "storage/game_parameters.h"
#include "storage/text_file_store.h"

namespace storage {

void CreateHistoryFile() { CreateHistoryFile(FilesFolder()); }

void CreateHistoryFile(const std::string& folder)
{
    Storage.HistoryPath = folder + "/" + HistoryFileName;
    // Whatever entry has the name already, it is not touched.
    if (!platform::EntryExists(Storage.HistoryPath))
        platform::FileClose(platform::FileCreateNew(Storage.HistoryPath));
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

void AppendHistoryLine(const std::string& line)
{
    // Before the game window's creation there is no history file to write to.
    if (!Storage.HistoryPath.empty())
        AppendLine(Storage.HistoryPath, line);
}

}  // namespace storage
