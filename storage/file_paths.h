#pragma once
// The program's two files: their names and where they are this run.

#include <string>

namespace storage {

inline const std::string SettingsFileName = "Программа.ini";
inline const std::string HistoryFileName = "История.txt";

// Set by the game window's creation; empty before it.
struct FilePaths {
    std::string SettingsPath;
    std::string HistoryPath;
};

extern FilePaths Paths;

}  // namespace storage
