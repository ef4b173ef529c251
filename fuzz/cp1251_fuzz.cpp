// The code page 1251 codec: every byte string survives the round trip, and
// any text encodes to at most as many bytes as it has.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/cp1251.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (platform::utf8ToCp1251(platform::cp1251ToUtf8(bytes)) != bytes)
        std::abort();
    if (platform::utf8ToCp1251(bytes).size() > bytes.size())
        std::abort();
    return 0;
}
