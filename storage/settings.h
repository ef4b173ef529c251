#pragma once
// The settings file and the four game parameters it holds: seven lines,
// rebuilt at every start with the stored or default values, the parameters
// read from them and written back when the player applies new ones.

#include <string>
#include <vector>

#include "storage/game_parameters.h"

namespace storage {

// Keys carry their "=" so the value is what follows it. The file format
// fixes them: files written by every earlier copy hold these.
inline const std::string KeyFieldWidth = "dlinax=";
inline const std::string KeyFieldHeight = "dlinay=";
inline const std::string KeyRecolorDelay = "tim=";
inline const std::string KeyReactionLimit = "ms=";

class Settings {
public:
    // Nothing is read yet: no lines, every parameter 0.
    explicit Settings(std::string path) : m_path(std::move(path)) {}

    const std::string& path() const { return m_path; }
    // The file's lines; after each successful save the file holds the same.
    const std::vector<std::string>& lines() const { return m_lines; }

    const GameParameters& parameters() const { return m_parameters; }
    // Taken over as they are, without bounds; the file is only written by
    // saveParameters().
    void setParameters(const GameParameters& parameters) { m_parameters = parameters; }

    // Loads the file, rebuilds its seven lines with the stored or default
    // values and saves it. A file that exists but cannot be read is left as
    // it is; the defaults are used then.
    void rebuild();

    // The four parameters from the lines, without bounds, the low 32 bits
    // kept. A value beyond 64 bits leaves that parameter at its default;
    // the conversion errors' texts come back in the order of the keys, for
    // the caller to show.
    std::vector<std::string> readParameters();

    // The current parameters into the lines, then the file saved.
    bool saveParameters();

private:
    std::string m_path;
    std::vector<std::string> m_lines;
    GameParameters m_parameters;
};

}  // namespace storage
