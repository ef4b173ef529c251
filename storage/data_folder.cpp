/*
 * Works out the user's data and configuration folders from a UserEnvironment and tells an
 * installed copy by its desktop entry. thisProcessEnvironment gathers the inputs, and baseFolder
 * turns them into a base path that both folder functions complete. Apart from that gathering, the
 * folder functions look at nothing but their argument, so the same input gives the same path.
 */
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

// Keeps an unset variable (nullopt) apart from one set to empty text, and copies the value out of
// the environment's own storage.
std::optional<std::string> variable(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

bool isAbsolute(const std::optional<std::string>& path) { return path && !path->empty() && path->front() == '/'; }

// "/a/b/" and "/a/b" name one folder; "/" becomes empty, so that joining
// gives "/x" rather than "//x".
std::string withoutTrailingSlashes(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

std::optional<std::string> passwordDatabaseHome()
{
    // sysconf gives -1 when the system states no limit, hence the fallback size.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the entry did not fit. From 16384 the buffer doubles up to 1048576 bytes;
        // if that is still too small, no home is reported.
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr || found->pw_dir == nullptr)
            return std::nullopt;
        // pw_dir points into buffer, so the text is copied before the buffer goes.
        return std::string(found->pw_dir);
    }
}

}  // namespace

UserEnvironment thisProcessEnvironment()
{
    UserEnvironment environment;
    environment.dataHome = variable("XDG_DATA_HOME");
    environment.configHome = variable("XDG_CONFIG_HOME");
    environment.home = variable("HOME");
    if (!isAbsolute(environment.home))
        environment.passwordHome = passwordDatabaseHome();
    return environment;
}

namespace {

// <base> when it is absolute, otherwise <home>/<underHome>, without a
// trailing slash ("/" gives ""); nothing when neither is known.
std::optional<std::string> baseFolder(const std::optional<std::string>& base, const UserEnvironment& environment,
                                      const std::string& underHome)
{
    if (isAbsolute(base))
        return withoutTrailingSlashes(*base);
    // The password database's home is checked too: a relative one counts as no home.
    const std::optional<std::string>& home = isAbsolute(environment.home) ? environment.home : environment.passwordHome;
    if (!isAbsolute(home))
        return std::nullopt;
    return withoutTrailingSlashes(*home) + underHome;
}

}  // namespace

std::string userDataFolder(const UserEnvironment& environment)
{
    const std::optional<std::string> base = baseFolder(environment.dataHome, environment, "/.local/share");
    // A dataHome of "/" arrives here as "", so the joined path starts with one slash.
    return base ? *base + "/" + ApplicationId : std::string();
}

std::string userConfigurationHome(const UserEnvironment& environment)
{
    const std::optional<std::string> base = baseFolder(environment.configHome, environment, "/.config");
    if (!base)
        return {};
    // The root folder is given back as "/", because an empty result means that no home is known.
    return base->empty() ? "/" : *base;
}

bool isInstalledCopy(const std::string& programFolder)
{
    // An empty folder would make the path start at "/../share", which is a real place under the
    // root.
    if (programFolder.empty())
        return false;
    const std::string entry =
        withoutTrailingSlashes(programFolder) + "/../share/applications/" + ApplicationId + ".desktop";
    struct stat status {};
    // stat follows links, so a link to a regular file counts, while a folder of that name does
    // not.
    return ::stat(entry.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace storage
