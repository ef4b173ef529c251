#pragma once
// The user's data folder and whether this copy of the program is installed:
// what decides where an installed copy, or a portable one that cannot write
// beside itself, keeps its two files.

#include <optional>
#include <string>

namespace storage {

// What the data folder is made of. Unset variables are nullopt; tests give
// their own instead of the process's.
struct UserEnvironment {
    std::optional<std::string> dataHome;    // XDG_DATA_HOME
    std::optional<std::string> configHome;  // XDG_CONFIG_HOME
    std::optional<std::string> home;        // HOME
    // The password database's home folder of the effective user.
    std::optional<std::string> passwordHome;
};

// The running process's environment. The password database is asked only
// when HOME names no absolute folder.
UserEnvironment thisProcessEnvironment();

// <DataHome>/<ApplicationId> when XDG_DATA_HOME is absolute (a relative one
// is ignored, as the XDG base directory rules say), otherwise
// <home>/.local/share/<ApplicationId>, the home from HOME or, failing that,
// the password database, each only when absolute. Empty when neither names
// a home; never a relative path.
std::string userDataFolder(const UserEnvironment& environment);

// <ConfigHome> when XDG_CONFIG_HOME is absolute (a relative one is
// ignored), otherwise <home>/.config, the home found as for the data
// folder. Empty when neither names a home; never a relative path.
std::string userConfigurationHome(const UserEnvironment& environment);

// An installed copy has its desktop entry at
// ../share/applications/<ApplicationId>.desktop from its own folder,
// whatever the prefix: /usr/games, /usr/local/bin, ~/.local/bin.
bool isInstalledCopy(const std::string& programFolder);

}  // namespace storage
