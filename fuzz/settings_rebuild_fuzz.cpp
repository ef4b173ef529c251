// The settings rebuild from any file bytes: seven lines come out, the
// parameters are read without a crash, and a second start changes nothing.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "platform/application.h"
#include "platform/error_box.h"
#include "storage/game_parameters.h"

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        auto f = std::filesystem::temp_directory_path() / ("tirzelya-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        platform::SetApplicationTitle("Кварлонная тирзеля");
        platform::SetErrorBoxHandler([](const std::string&) {});
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = Folder() / storage::SettingsFileName;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    storage::RebuildSettingsFile(Folder().string());
    storage::ReadGameParameters();
    if (storage::Storage.SettingsList.Count() != 7)
        std::abort();
    const std::string first = ReadAll(file);
    storage::RebuildSettingsFile(Folder().string());
    if (ReadAll(file) != first)
        std::abort();
    return 0;
}
