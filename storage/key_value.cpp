#include "storage/key_value.h"

namespace storage {
namespace {
bool HoldsKey(const std::string& line, const std::string& key)
{
    return !key.empty() && line.find(key) != std::string::npos;
}

std::int32_t Count(const std::vector<std::string>& list) { return static_cast<std::int32_t>(list.size()); }
}  // namespace

std::int32_t FindKeyLine(const std::vector<std::string>& list, const std::string& key, std::int32_t start)
{
    std::int32_t result = start;
    if (Count(list) - 1 < result)
        result = Count(list) - 1;
    for (std::int32_t i = 0; i < Count(list); ++i) {
        if (HoldsKey(list[static_cast<std::size_t>(i)], key))
            result = i;
    }
    return result;
}

std::string KeyValueGet(const std::vector<std::string>& list, const std::string& key, const std::string& fallback)
{
    const std::int32_t i = FindKeyLine(list, key, -1);
    if (i < 0)
        return fallback;
    const std::string& line = list[static_cast<std::size_t>(i)];
    return line.substr(line.find(key) + key.size());
}

std::string KeyValueLine(const std::vector<std::string>& list, const std::string& key, const std::string& fallback)
{
    return key + KeyValueGet(list, key, fallback);
}

void KeyValueSet(std::vector<std::string>& list, const std::string& key, const std::string& value)
{
    PutKeyLine(list, FindKeyLine(list, key, Count(list)), key, value);
}

void PutKeyLine(std::vector<std::string>& list, std::int32_t index, const std::string& key, const std::string& value)
{
    if (index < 0)
        index = Count(list);
    if (Count(list) <= index)
        list.resize(static_cast<std::size_t>(index) + 1);
    list[static_cast<std::size_t>(index)] = key + value;
}

}  // namespace storage
