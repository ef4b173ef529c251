#include "storage/data_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "storage/file_locations.h"

namespace storage {
namespace {

std::optional<std::string> Variable(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

bool IsAbsolute(const std::optional<std::string>& path) { return path && !path->empty() && path->front() == '/'; }

// "/a/b/" and "/a/b" name one folder; "/" becomes empty, so that joining
// gives "/x" rather than "//x".
std::string WithoutTrailingSlashes(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

std::optional<std::string> PasswordDatabaseHome()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr || found->pw_dir == nullptr)
            return std::nullopt;
        return std::string(found->pw_dir);
    }
}

}  // namespace

UserEnvironment ThisProcessEnvironment()
{
    UserEnvironment environment;
    environment.DataHome = Variable("XDG_DATA_HOME");
    environment.Home = Variable("HOME");
    if (!IsAbsolute(environment.Home))
        environment.PasswordHome = PasswordDatabaseHome();
    return environment;
}

std::string UserDataFolder(const UserEnvironment& environment)
{
    if (IsAbsolute(environment.DataHome))
        return WithoutTrailingSlashes(*environment.DataHome) + "/" + ApplicationId;
    const std::optional<std::string>& home = IsAbsolute(environment.Home) ? environment.Home : environment.PasswordHome;
    if (!IsAbsolute(home))
        return {};
    return WithoutTrailingSlashes(*home) + "/.local/share/" + ApplicationId;
}

bool IsInstalledCopy(const std::string& programFolder)
{
    if (programFolder.empty())
        return false;
    const std::string entry =
        WithoutTrailingSlashes(programFolder) + "/../share/applications/" + ApplicationId + ".desktop";
    struct stat status {};
    return ::stat(entry.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace storage
