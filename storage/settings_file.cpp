#include "platform/application.h"
#include "platform/files.h"
#include "storage/files_folder.h"
#include "storage/game_parameters.h"
#include "storage/key_value.h"
#include "storage/text_file_store.h"

namespace storage {

void RebuildSettingsFile() { RebuildSettingsFile(FilesFolder()); }

void RebuildSettingsFile(const std::string& folder)
{
    Storage.SettingsPath = folder + "/" + SettingsFileName;
    Storage.SettingsList.Clear();
    const bool present = platform::EntryExists(Storage.SettingsPath);
    const bool loaded = LoadTextFile(Storage.SettingsList, Storage.SettingsPath);

    const platform::TStringList& stored = Storage.SettingsList;
    platform::TStringList rebuilt;
    rebuilt.Add("[Программа: " + platform::ApplicationTitle() + "]");
    rebuilt.Add("");
    rebuilt.Add("[Настройки пользователя программы]");
    rebuilt.Add(KeyValueLine(stored, KeyFieldWidth, std::to_string(DefaultFieldWidth)));
    rebuilt.Add(KeyValueLine(stored, KeyFieldHeight, std::to_string(DefaultFieldHeight)));
    rebuilt.Add(KeyValueLine(stored, KeyRecolorDelay, std::to_string(DefaultRecolorDelayMs)));
    rebuilt.Add(KeyValueLine(stored, KeyReactionLimit, std::to_string(DefaultReactionLimitMs)));
    Storage.SettingsList = rebuilt;

    // A file that is there but could not be read keeps its values for the
    // next start; this run goes on with the defaults.
    if (loaded || !present)
        SaveTextFile(Storage.SettingsList, Storage.SettingsPath);
}

}  // namespace storage
