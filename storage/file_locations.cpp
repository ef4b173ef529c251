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

// Makes a new file and removes it again. Permission bits alone do not
// tell: root writes anywhere but on a read-only mount, and ACLs grant what
// the bits deny. The probe is a file of its own, owned as any new file of
// this user: the group of the files already there does not matter, as a
// save that cannot keep it rewrites the file in place.
bool takesNewFile(const std::string& folder)
{
    static unsigned serial = 0;
    const std::string probe =
        folder + "/." + SettingsFileName + ".probe." + std::to_string(::getpid()) + "." + std::to_string(++serial);
    if (!platform::createNewFile(probe).valid())
        return false;
    platform::deleteFile(probe);
    return true;
}

// Where a portable copy keeps its files: the game and its readers decide alike.
bool keepsFilesBeside(const std::string& programFolder)
{
    return !isInstalledCopy(programFolder) && takesNewFile(programFolder);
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

const std::string NoHome = "нет папки данных: ни HOME, ни база пользователей не называют домашнюю папку";

}  // namespace

std::string filesFolder(const std::string& programFolder, const std::string& dataFolder)
{
    // Without the program's own folder nothing is written anywhere.
    if (programFolder.empty())
        return programFolder;
    if (keepsFilesBeside(programFolder))
        return programFolder;
    const bool installed = isInstalledCopy(programFolder);
    if (!dataFolder.empty() && makeFolder(dataFolder) && takesNewFile(dataFolder)) {
        if (!installed) {
            platform::reportOnce("files folder", "«" + SettingsFileName + "» и «" + HistoryFileName + "» хранятся в «"
                                                     + dataFolder + "»: в папке программы «" + programFolder
                                                     + "» нельзя создать файл");
        }
        return dataFolder;
    }
    const std::string cannot = "файлы настроек и истории не записать: ";
    if (installed) {
        // Never beside an installed program: no package owns files there.
        if (dataFolder.empty()) {
            platform::reportOnce("files folder", "файлы настроек и истории не сохраняются: " + NoHome);
            return {};
        }
        platform::reportOnce("files folder", cannot + "в «" + dataFolder + "» нельзя создать файл");
        return dataFolder;
    }
    if (dataFolder.empty()) {
        platform::reportOnce("files folder", cannot + "в «" + programFolder + "» нельзя создать файл, и " + NoHome);
    } else {
        platform::reportOnce("files folder",
                             cannot + "ни в «" + programFolder + "», ни в «" + dataFolder + "» нельзя создать файл");
    }
    return programFolder;
}

std::string filesFolderToRead(const std::string& programFolder, const std::string& dataFolder)
{
    if (programFolder.empty())
        return programFolder;
    if (keepsFilesBeside(programFolder))
        return programFolder;
    if (isInstalledCopy(programFolder) || !dataFolder.empty())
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
