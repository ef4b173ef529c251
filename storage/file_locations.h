#pragma once
// Where the settings and history files live: an installed copy keeps them
// in the user's data folder, even as root and even when its own folder is
// writable; a portable copy (a build folder, a copy anywhere else) beside
// itself when its folder takes a new file, otherwise in the data folder.
// Both files go to the one folder this names.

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
    static FileLocations forThisProgram();
    // Both files in folder, as given.
    explicit FileLocations(std::string folder) : m_folder(std::move(folder)) {}

    const std::string& folder() const { return m_folder; }
    // Empty when there is no folder: nothing is then read or written.
    std::string settingsPath() const { return pathOf(SettingsFileName); }
    std::string historyPath() const { return pathOf(HistoryFileName); }

private:
    std::string pathOf(const std::string& name) const { return m_folder.empty() ? m_folder : m_folder + "/" + name; }

    std::string m_folder;
};

// For a portable copy, programFolder when a new file can be made there.
// Otherwise dataFolder, made first when missing, when a new file can be
// made there. Otherwise, after a line on standard error: for a portable
// copy programFolder, where the saves will fail as they would have anyway;
// for an installed copy dataFolder, or empty (nothing is read or written)
// when there is no data folder. An empty dataFolder means no home is known.
std::string filesFolder(const std::string& programFolder, const std::string& dataFolder);

// The folder FilesFolder would choose, told without creating anything: a
// portable copy's folder counts as taking a new file when its permissions
// allow one. For readers such as tirzelya-stats.
std::string filesFolderToRead(const std::string& programFolder, const std::string& dataFolder);

// The user's data folder for this program from the process's environment
// (see UserDataFolder(const UserEnvironment&)); empty when no home is known.
std::string userDataFolder();

// The history file the game of this program's folder writes, found without
// creating anything; empty when there is none to read.
std::string historyFilePath();

}  // namespace storage
