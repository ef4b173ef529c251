#pragma once
// The player's own choices that the settings file, whose form is fixed, has
// no room for: whether the recolour delay is random. QSettings keeps them in
// the user's configuration folder, <configuration home>/<ApplicationId>/
// UserConfigurationFileName, never beside «Программа.ini».

#include <string>

namespace storage {

inline const std::string UserConfigurationFileName = "tirzelya.conf";

class UserConfiguration {
public:
    // In the user's configuration home ($XDG_CONFIG_HOME, else ~/.config),
    // where QSettings puts an application's file.
    static UserConfiguration forThisUser();
    // The file in <configurationHome>/<ApplicationId>/.
    explicit UserConfiguration(const std::string& configurationHome);

    const std::string& path() const { return m_path; }

    // Off when there is no file yet. A file that cannot be read, holds
    // anything but the choice as setRandomDelay writes it, or is not a
    // regular file (a folder, a pipe) leaves it off too, with one line on
    // standard error; nothing is opened but a regular file.
    bool randomDelay() const;
    // Saved at once, the folder made when missing. A save that fails leaves
    // the file as it was and one line on standard error, and the game goes on.
    void setRandomDelay(bool on) const;

private:
    std::string m_path;
};

}  // namespace storage
