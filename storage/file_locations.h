#pragma once
// Where the settings and history files live: beside the program when its
// folder takes a new file (a build folder, a portable copy), otherwise in
// the user's data folder (an installed copy). Both files go to one folder.

#include <string>
#include <utility>

namespace storage {

inline const std::string SettingsFileName = "Программа.ini";
inline const std::string HistoryFileName = "История.txt";

// The desktop entry's id, and the name of the program's folder among the
// user's data.
inline constexpr char ApplicationId[] = "org.tirzelya.Tirzelya";

// The folder of the two files for one run, decided once when it is made,
// so the two files never part.
class FileLocations {
public:
    // Beside the running program, or among the user's data (FilesFolder).
    static FileLocations ForThisProgram();
    // Both files in folder, as given.
    explicit FileLocations(std::string folder) : m_folder(std::move(folder)) {}

    const std::string& folder() const { return m_folder; }
    std::string settingsPath() const { return m_folder + "/" + SettingsFileName; }
    std::string historyPath() const { return m_folder + "/" + HistoryFileName; }

private:
    std::string m_folder;
};

// programFolder when a new file can be made there; otherwise fallbackFolder,
// made first when missing, when a new file can be made there; otherwise,
// after a line on standard error, programFolder, where the saves will fail
// as they would have anyway. An empty fallbackFolder counts as unusable.
std::string FilesFolder(const std::string& programFolder, const std::string& fallbackFolder);

// The user's data folder for this program ($XDG_DATA_HOME/<ApplicationId>
// on Linux) as the bytes of its path; empty when the system names none.
std::string UserDataFolder();

// The history file of this program, which the game writes and the
// statistics read.
std::string HistoryFilePath();

}  // namespace storage
