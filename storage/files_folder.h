#pragma once
// Where the settings and history files live: beside the program when its
// folder takes a new file (a build folder, a portable copy), otherwise in
// the user's data folder (an installed copy). Both files go to the one
// folder this names.

#include <string>

namespace storage {

// The desktop entry's id, and the name of the program's folder among the
// user's data.
inline constexpr char ApplicationId[] = "org.tirzelya.Tirzelya";

// The folder for this run, decided at the first call and kept, so the two
// files never part.
std::string FilesFolder();

// programFolder when a new file can be made there; otherwise fallbackFolder,
// made first when missing, when a new file can be made there; otherwise,
// after a line on standard error, programFolder, where the saves will fail
// as they would have anyway. An empty fallbackFolder counts as unusable.
std::string FilesFolder(const std::string& programFolder, const std::string& fallbackFolder);

// The user's data folder for this program ($XDG_DATA_HOME/<ApplicationId>
// on Linux) as the bytes of its path; empty when the system names none.
std::string UserDataFolder();

// The history file of this run's folder, which the game writes and the
// statistics read.
std::string HistoryFilePath();

}  // namespace storage
