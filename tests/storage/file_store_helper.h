#pragma once
// What the helper process writes, so the test can tell whole files from parts.

#include <array>
#include <string>
#include <vector>

namespace storage_test {

inline std::vector<std::string> version(char tag, int lines)
{
    std::vector<std::string> list;
    for (int i = 0; i < lines; ++i)
        list.push_back(std::string(1, tag) + " " + std::to_string(i) + " " + std::string(48, tag));
    return list;
}

inline std::string appendedLine(char tag, int index)
{
    return std::string(1, tag) + " " + std::to_string(index) + " " + std::string(40, tag);
}

// Values the helper stores in turn in the settings file: dlinax, dlinay, tim, ms.
using SettingsValues = std::array<std::string, 4>;
inline const SettingsValues StoredSettings[2] = {{"400", "400", "3000", "100"}, {"1200", "1200", "20000", "500"}};

}  // namespace storage_test
