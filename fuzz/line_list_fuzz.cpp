// The line rules' split and join: joining what a split gave and splitting
// it again gives the same lines, and no line holds a line end or a NUL.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/line_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto lines = platform::splitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string& line : lines)
        if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            std::abort();
    if (platform::splitLines(platform::joinLines(lines)) != lines)
        std::abort();
    return 0;
}
