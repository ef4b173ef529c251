/*
 * Finds, reads and replaces key lines in a list of settings. The searches go through findKeyLine,
 * and its start argument decides what a missing key means: keyValueGet passes -1 to get the
 * fallback, keyValueSet passes the size to land on the last line.
 */
#include "storage/key_value.h"

namespace storage {
namespace {
bool holdsKey(const std::string& line, const std::string& key)
{
    // find() reports an empty key at position 0 of any line, so it is ruled out first.
    return !key.empty() && line.find(key) != std::string::npos;
}

std::int32_t count(const std::vector<std::string>& list) { return static_cast<std::int32_t>(list.size()); }
}  // namespace

std::int32_t findKeyLine(const std::vector<std::string>& list, const std::string& key, std::int32_t start)
{
    std::int32_t result = start;
    if (count(list) - 1 < result)
        result = count(list) - 1;
    // No stop at the first match: a later line overrides an earlier one.
    for (std::int32_t i = 0; i < count(list); ++i) {
        if (holdsKey(list[static_cast<std::size_t>(i)], key))
            result = i;
    }
    return result;
}

std::string keyValueGet(const std::vector<std::string>& list, const std::string& key, const std::string& fallback)
{
    const std::int32_t i = findKeyLine(list, key, -1);
    if (i < 0)
        return fallback;
    const std::string& line = list[static_cast<std::size_t>(i)];
    return line.substr(line.find(key) + key.size());
}

std::string keyValueLine(const std::vector<std::string>& list, const std::string& key, const std::string& fallback)
{
    return key + keyValueGet(list, key, fallback);
}

void keyValueSet(std::vector<std::string>& list, const std::string& key, const std::string& value)
{
    // For an empty list, start 0 is lowered to -1, which putKeyLine turns into an added line.
    putKeyLine(list, findKeyLine(list, key, count(list)), key, value);
}

void putKeyLine(std::vector<std::string>& list, std::int32_t index, const std::string& key, const std::string& value)
{
    if (index < 0)
        index = count(list);
    if (count(list) <= index)
        list.resize(static_cast<std::size_t>(index) + 1);
    list[static_cast<std::size_t>(index)] = key + value;
}

}  // namespace storage
