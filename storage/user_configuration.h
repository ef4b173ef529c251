#pragma once
// The player's own choices that the settings file, whose form is fixed, has
// no room for: whether the recolour delay is random. QSettings keeps them in
// the user's configuration folder, <configuration home>/<ApplicationId>/
// UserConfigurationFileName, never beside «Программа.ini».

#include <optional>
#include <string>
#include <utility>

namespace storage {

inline const std::string UserConfigurationFileName = "tirzelya.conf";
// The statistics window's size, in a file of its own beside it, so that
// the delay's file keeps the one choice it holds.
inline const std::string WindowSizesFileName = "window-sizes.conf";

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

    // The size the player last gave the statistics window; nothing without
    // one, or when the file is not a small regular file holding it.
    std::optional<std::pair<int, int>> statisticsWindowSize() const;
    // Saved at once; a failure leaves one line on standard error.
    void setStatisticsWindowSize(int width, int height) const;

private:
    std::string windowSizesPath() const;

    std::string m_path;
};

}  // namespace storage
