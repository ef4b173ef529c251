#include "storage/file_locations.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/problem_report.h"
#include "storage/data_folder.h"
#include "storage/text_file_store.h"

namespace storage {
namespace {

// Makes a file the way a save does and removes it again. Permission bits
// alone do not tell: root writes anywhere but on a read-only mount, and
// ACLs grant what the bits deny.
bool TakesNewFile(const std::string& folder)
{
    std::string probe;
    const int file = platform::createTempFileBeside(folder + "/" + SettingsFileName, probe);
    if (file == platform::InvalidFile)
        return false;
    platform::closeFile(file);
    platform::deleteFile(probe);
    return true;
}

bool MakeFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return true;
    const std::filesystem::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !MakeFolder(parent))
        return false;
    if (!std::filesystem::create_directory(folder, error))
        return std::filesystem::is_directory(folder, error);
    // The folders of a user's data are the user's alone.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    return true;
}

const std::string NoHome = "there is no data folder, as neither HOME nor the password database names a home folder";

}  // namespace

std::string FilesFolder(const std::string& programFolder, const std::string& dataFolder)
{
    // Without the program's own folder nothing is written anywhere.
    if (programFolder.empty())
        return programFolder;
    const bool installed = IsInstalledCopy(programFolder);
    if (!installed && TakesNewFile(programFolder))
        return programFolder;
    if (!dataFolder.empty() && MakeFolder(dataFolder) && TakesNewFile(dataFolder))
        return dataFolder;
    const std::string cannot = "the settings and history files cannot be written: ";
    if (installed) {
        // Never beside an installed program: no package owns files there.
        if (dataFolder.empty()) {
            platform::reportOnce("files folder", "the settings and history files are not saved: " + NoHome);
            return {};
        }
        platform::reportOnce("files folder", cannot + "\"" + dataFolder + "\" takes no new file");
        return dataFolder;
    }
    if (dataFolder.empty()) {
        platform::reportOnce("files folder", cannot + "\"" + programFolder + "\" takes no new file, and " + NoHome);
    } else {
        platform::reportOnce("files folder", cannot + "neither \"" + programFolder + "\" nor \"" + dataFolder
                                                 + "\" takes a new file");
    }
    return programFolder;
}

std::string FilesFolderToRead(const std::string& programFolder, const std::string& dataFolder)
{
    if (programFolder.empty())
        return programFolder;
    const bool installed = IsInstalledCopy(programFolder);
    if (!installed && ::faccessat(AT_FDCWD, programFolder.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
        return programFolder;
    if (installed || !dataFolder.empty())
        return dataFolder;
    return programFolder;
}

FileLocations FileLocations::ForThisProgram()
{
    return FileLocations(FilesFolder(ProgramFolder(), UserDataFolder()));
}

std::string UserDataFolder() { return UserDataFolder(ThisProcessEnvironment()); }

std::string HistoryFilePath()
{
    return FileLocations(FilesFolderToRead(ProgramFolder(), UserDataFolder())).historyPath();
}

}  // namespace storage
