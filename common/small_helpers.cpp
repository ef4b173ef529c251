/*
 * Both helpers answer with an empty string where there is nothing to return.
 */
#include "common/small_helpers.h"

namespace common {

std::string TrimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    // Without this, substr at npos would throw for empty or all-blank text.
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string LineAt(const platform::TStringList& lines, int i)
{
    if (i < 0 || i >= lines.Count())
        return {};
    return lines[i];
}

}  // namespace common
