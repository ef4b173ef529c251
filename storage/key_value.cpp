#include "storage/key_value.h"

namespace storage {
namespace {
bool HoldsKey(const std::string& line, const std::string& key)
{
    return !key.empty() && line.find(key) != std::string::npos;
}
}  // namespace

std::int32_t FindKeyLine(const platform::TStringList& list, const std::string& key, std::int32_t start)
{
    std::int32_t result = start;
    if (list.Count() - 1 < result)
        result = list.Count() - 1;
    for (int i = 0; i < list.Count(); ++i) {
        if (HoldsKey(list[i], key))
            result = i;
    }
    return result;
}

std::string KeyValueGet(const platform::TStringList& list, const std::string& key, const std::string& fallback)
{
    const std::int32_t i = FindKeyLine(list, key, -1);
    if (i < 0)
        return fallback;
    const std::string& line = list[i];
    return line.substr(line.find(key) + key.size());
}

std::string KeyValueLine(const platform::TStringList& list, const std::string& key, const std::string& fallback)
{
    return key + KeyValueGet(list, key, fallback);
}

void KeyValueSet(platform::TStringList& list, const std::string& key, const std::string& value)
{
    PutKeyLine(list, FindKeyLine(list, key, list.Count()), key, value);
}

void PutKeyLine(platform::TStringList& list, std::int32_t index, const std::string& key, const std::string& value)
{
    if (index < 0)
        index = list.Count();
    while (list.Count() <= index)
        list.Add("");
    list[index] = key + value;
}

}  // namespace storage
