#pragma once
// The player's own choices that the settings file, whose form is fixed, has
// no room for: whether the recolour delay is random. They live in
// <configuration home>/<ApplicationId>/UserConfigurationFileName, never
// beside «Программа.ini», in the form QSettings gives an INI file
// ("[General]\nrandomDelay=true\n"), so either can read what the other wrote.
//
// The file is read and written here, not through QSettings: its lock file
// can hang a save for ever (a pipe in its place) or for half a minute (a
// fresh one of a copy that died), and it reads a file of any size whole.
// The file is small and ours: nothing larger than MaxUserConfigurationBytes
// is read, nothing that is not ours is rewritten, no link is written through.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace storage {

inline const std::string UserConfigurationFileName = "tirzelya.conf";
// The statistics window's size, in a file of its own beside it, so that
// the delay's file keeps the one choice it holds.
inline const std::string WindowSizesFileName = "window-sizes.conf";

// Ours holds a few short lines; a larger file is someone else's.
constexpr long long MaxUserConfigurationBytes = 64 * 1024;

// The file's lines when every one is what a QSettings INI file holds: empty,
// a [section], or key=value with a key of the letters, digits and "_-.%\"
// QSettings writes. Nothing for anything else: comments, a shell profile,
// binary junk.
std::optional<std::vector<std::string>> configurationLines(std::string_view bytes);

// The lines with key=value in the [General] section: the key's line
// replaced where it stands, or added at the section's start (and the
// section made first when there is none).
std::vector<std::string> withGeneralValue(std::vector<std::string> lines, const std::string& key,
                                          const std::string& value);

class UserConfiguration {
public:
    // In the user's configuration home: an absolute $XDG_CONFIG_HOME, else
    // ~/.config of HOME or, failing that, of the password database. No file
    // at all when no home is known.
    static UserConfiguration forThisUser();
    // The file in <configurationHome>/<ApplicationId>/; none when
    // configurationHome is empty.
    explicit UserConfiguration(const std::string& configurationHome);

    const std::string& path() const { return m_path; }

    // Off when there is no file yet. A file that cannot be read, is larger
    // than the bound, is not ours, has no randomDelay=true or
    // randomDelay=false line, or is not a regular file (a folder, a pipe)
    // leaves it off too, with one line on standard error; nothing is opened
    // but a regular file. What is not ours is then never written this run.
    bool randomDelay();
    // Saved at once by a new file moved over the old one, the folder made
    // when missing; the rest of the file stays as it was. Never waits for
    // another program. A save that fails, or is refused (a link, a file that
    // is not ours), leaves the file as it was and one line on standard
    // error; the choice lives on for the run.
    void setRandomDelay(bool on);

    // The size the player last gave the statistics window; nothing without
    // one, or when the file is not a small regular file holding it.
    std::optional<std::pair<int, int>> statisticsWindowSize() const;
    // Saved at once, read and written as the delay's choice is, in a file of
    // its own; a failure leaves one line on standard error.
    void setStatisticsWindowSize(int width, int height) const;

private:
    // The file's lines; nothing when it is missing. Sets m_refusal when it
    // is there but not to be used.
    std::optional<std::vector<std::string>> readLines();
    std::string windowSizesPath() const;

    std::string m_path;
    // Why the file is not to be read or written this run, once known.
    std::optional<std::string> m_refusal;
};

}  // namespace storage
