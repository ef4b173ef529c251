#pragma once
// Settings as lines of a list: a line holds a key when the key occurs in it
// anywhere (letter case counts), and its value is the rest of the line
// after the key's first occurrence. The last line that holds a key wins.

#include <cstdint>
#include <string>
#include <vector>

namespace storage {

// Index of the last line holding the key; when none does, start, lowered
// to size() - 1 when it is beyond that. An empty key is in no line.
std::int32_t findKeyLine(const std::vector<std::string>& list, const std::string& key, std::int32_t start);

// The value in the last line holding the key, or the default.
std::string keyValueGet(const std::vector<std::string>& list, const std::string& key, const std::string& fallback);

// The key followed by KeyValueGet: the line rebuilt with its current value.
std::string keyValueLine(const std::vector<std::string>& list, const std::string& key, const std::string& fallback);

// The last line holding the key becomes key + value, as a whole. Without
// such a line the last line of the list is the one replaced.
void keyValueSet(std::vector<std::string>& list, const std::string& key, const std::string& value);

// Line index becomes key + value; empty lines are added first when the list
// is shorter. A negative index (a key missing from an empty list) adds the
// line at the end.
void putKeyLine(std::vector<std::string>& list, std::int32_t index, const std::string& key, const std::string& value);

}  // namespace storage
