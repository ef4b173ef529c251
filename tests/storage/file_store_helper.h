#pragma once
// What the helper process writes, so the test can tell whole files from parts.

#include <string>

#include "platform/line_list.h"

namespace storage_test {

inline platform::TStringList Version(char tag, int lines)
{
    platform::TStringList list;
    for (int i = 0; i < lines; ++i)
        list.Add(std::string(1, tag) + " " + std::to_string(i) + " " + std::string(48, tag));
    return list;
}

inline std::string AppendedLine(char tag, int index)
{
    return std::string(1, tag) + " " + std::to_string(index) + " " + std::string(40, tag);
}

}  // namespace storage_test
