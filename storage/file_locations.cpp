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
bool takesNewFile(const std::string& folder)
{
    std::string probe;
    if (!platform::createTempFileBeside(folder + "/" + SettingsFileName, probe).valid())
        return false;
    platform::deleteFile(probe);
    return true;
}

bool makeFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return true;
    const std::filesystem::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !makeFolder(parent))
        return false;
    if (!std::filesystem::create_directory(folder, error))
        return std::filesystem::is_directory(folder, error);
    // The folders of a user's data are the user's alone.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    return true;
}

const std::string NoHome = "there is no data folder, as neither HOME nor the password database names a home folder";

}  // namespace

std::string filesFolder(const std::string& programFolder, const std::string& dataFolder)
{
    // Without the program's own folder nothing is written anywhere.
    if (programFolder.empty())
        return programFolder;
    const bool installed = isInstalledCopy(programFolder);
    if (!installed && takesNewFile(programFolder))
        return programFolder;
    if (!dataFolder.empty() && makeFolder(dataFolder) && takesNewFile(dataFolder))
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
        platform::reportOnce("files folder",
                             cannot + "neither \"" + programFolder + "\" nor \"" + dataFolder + "\" takes a new file");
    }
    return programFolder;
}

std::string filesFolderToRead(const std::string& programFolder, const std::string& dataFolder)
{
    if (programFolder.empty())
        return programFolder;
    const bool installed = isInstalledCopy(programFolder);
    if (!installed && ::faccessat(AT_FDCWD, programFolder.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
        return programFolder;
    if (installed || !dataFolder.empty())
        return dataFolder;
    return programFolder;
}

FileLocations FileLocations::forThisProgram() { return FileLocations(filesFolder(programFolder(), userDataFolder())); }

std::string userDataFolder() { return userDataFolder(thisProcessEnvironment()); }

std::string historyFilePath()
{
    return FileLocations(filesFolderToRead(programFolder(), userDataFolder())).historyPath();
}

}  // namespace storage
