#include "storage/file_locations.h"

#include <filesystem>
#include <system_error>

#include <QFile>
#include <QStandardPaths>

#include "platform/files.h"
#include "platform/problem_report.h"
#include "storage/text_file_store.h"

namespace storage {
namespace {

// Makes a file the way a save does and removes it again. Permission bits
// alone do not tell: root writes anywhere but on a read-only mount, and
// ACLs grant what the bits deny.
bool TakesNewFile(const std::string& folder)
{
    std::string probe;
    const int file = platform::CreateTempFileBeside(folder + "/" + SettingsFileName, probe);
    if (file == platform::InvalidFile)
        return false;
    platform::CloseFile(file);
    platform::DeleteFile(probe);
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

}  // namespace

std::string FilesFolder(const std::string& programFolder, const std::string& fallbackFolder)
{
    // Without the program's own folder nothing is written anywhere.
    if (programFolder.empty())
        return programFolder;
    if (TakesNewFile(programFolder))
        return programFolder;
    if (!fallbackFolder.empty() && MakeFolder(fallbackFolder) && TakesNewFile(fallbackFolder))
        return fallbackFolder;
    platform::ReportOnce("files folder", "the settings and history files cannot be written: neither \"" + programFolder
                                             + "\" nor \"" + fallbackFolder + "\" takes a new file");
    return programFolder;
}

std::string UserDataFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return {};
    return QFile::encodeName(data).toStdString() + "/" + ApplicationId;
}

FileLocations FileLocations::ForThisProgram()
{
    return FileLocations(FilesFolder(ProgramFolder(), UserDataFolder()));
}

std::string HistoryFilePath() { return FileLocations::ForThisProgram().historyPath(); }

}  // namespace storage
