// The line list's split and join: joining what a split gave and splitting
// it again gives the same lines, and no line holds a line end or a NUL.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/line_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::TStringList list;
    list.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string& line : list.Lines())
        if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            std::abort();
    platform::TStringList again;
    again.SetText(list.Text());
    if (again.Lines() != list.Lines())
        std::abort();
    return 0;
}
