// The settings rebuild from any file bytes: seven lines come out, each key
// line starts with its key, the parameters are read without a crash, and the
// file holds exactly the lines kept in memory.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/application.h"
#include "platform/cp1251.h"
#include "platform/line_rules.h"
#include "storage/file_locations.h"
#include "storage/settings.h"

namespace {

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The folder is made on the first call and reused for every later input; the process id in its
// name keeps fuzzers running side by side from overwriting each other's file.
const std::filesystem::path& fuzzFolder()
{
    static const std::filesystem::path folder = [] {
        auto f = std::filesystem::temp_directory_path() / ("tirzelya-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        std::atexit([] { std::filesystem::remove_all(fuzzFolder()); });
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = fuzzFolder() / storage::SettingsFileName;
    {
        // The inner scope closes the stream, so the bytes are written out before the settings read
        // the file; truncating drops what the previous input left.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    storage::Settings settings(storage::FileLocations(fuzzFolder().string()).settingsPath());
    settings.rebuild();
    settings.readParameters();
    const std::vector<std::string>& lines = settings.lines();
    // The size is tested first, which makes index 1 here and indexes 3 to 6 below valid.
    if (lines.size() != 7 || lines[1] != "")
        std::abort();
    const std::string* keys[] = {&storage::KeyFieldWidth, &storage::KeyFieldHeight, &storage::KeyRecolorDelay,
                                 &storage::KeyReactionLimit};
    for (std::size_t i = 0; i < 4; ++i)
        if (lines[3 + i].rfind(*keys[i], 0) != 0)
            std::abort();
    // Memory holds UTF-8 and the file code page 1251, so the joined lines are encoded before the
    // bytes are compared.
    if (readAll(file) != platform::utf8ToCp1251(platform::joinLines(lines)))
        std::abort();
    return 0;
}
