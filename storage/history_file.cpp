/*
 * Builds the text lines of the history and appends them to the file at Paths.HistoryPath.
 * CreateHistoryFile sets that path, so it has to run first: while the path is empty,
 * AppendHistoryLine drops its line silently.
 */
#include "storage/history_file.h"

#include "platform/files.h"
#include "storage/file_paths.h"
#include "storage/files_folder.h"
#include "storage/text_file_store.h"

namespace storage {

void CreateHistoryFile() { CreateHistoryFile(FilesFolder()); }

void CreateHistoryFile(const std::string& folder)
{
    // An empty folder gives an empty path, not "/" and the file name, which would point into the
    // root folder.
    Paths.HistoryPath = folder.empty() ? folder : folder + "/" + HistoryFileName;
    if (!platform::EntryExists(Paths.HistoryPath))
        platform::FileClose(platform::FileCreateNew(Paths.HistoryPath));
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

// The default parameters give "dlinax = 600; dlinay = 500; tim = 7000; ms = 350" after the
// heading.
std::string SettingsLine(const GameParameters& p)
{
    return "   Параметры: dlinax = " + std::to_string(p.FieldWidth) + "; dlinay = " + std::to_string(p.FieldHeight)
           + "; tim = " + std::to_string(p.RecolorDelayMs) + "; ms = " + std::to_string(p.ReactionLimitMs);
}

void AppendHistoryLine(const std::string& line)
{
    if (!Paths.HistoryPath.empty())
        AppendLine(Paths.HistoryPath, line);
}

}  // namespace storage
