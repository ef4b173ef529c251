#include "platform/files.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <cstdlib>

#include <dirent.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/random.h"

namespace platform {
namespace {

std::function<void(int)>& RetryPause()
{
    static std::function<void(int)> pause;
    return pause;
}

// Whether the last failed open may succeed if tried again: another copy of
// the program holding the file lets go, a busy system frees up. A folder in
// the file's place, a read-only file or disk, a missing folder do not pass
// by waiting, and retrying them would only freeze the window.
bool g_lastFailureMayPass = false;

bool MayPass(int error)
{
    switch (error) {
    case EWOULDBLOCK:
    case EBUSY:
    case ETXTBSY:
    case EINTR:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
        return true;
    default:
        return false;
    }
}

// Root may write anything; a file without any write bit still counts as read-only.
bool Writable(const struct stat& st, const std::string& path)
{
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path.c_str(), W_OK) == 0;
}

int OpenRaw(const std::string& path, int flags, mode_t mode = 0666)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Regular file, writable when asked, and the advisory hold taken without waiting.
int Checked(int fd, const std::string& path, bool needWritable, int lockMode)
{
    if (fd < 0) {
        g_lastFailureMayPass = MayPass(errno);
        return InvalidFile;
    }
    struct stat st {};
    const bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (!needWritable || Writable(st, path));
    const bool held = usable && ::flock(fd, lockMode | LOCK_NB) == 0;
    if (!held) {
        g_lastFailureMayPass = usable && MayPass(errno);
        ::close(fd);
        return InvalidFile;
    }
    // Pipes and devices are refused above; regular files need no non-blocking mode.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::string FolderPart(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::uint32_t AttributeWord(const struct stat& st, const std::string& name, const std::string& path)
{
    std::uint32_t word;
    if (S_ISDIR(st.st_mode))
        word = faDirectory;
    else if (S_ISREG(st.st_mode))
        word = faArchive;
    else
        word = faOther;
    if (!Writable(st, path))
        word |= faReadOnly;
    if (!name.empty() && name[0] == '.')
        word |= faHidden;
    return word;
}

}  // namespace

int FileOpenShared(const std::string& path)
{
    return Checked(OpenRaw(path, O_RDONLY), path, false, LOCK_SH);
}

int FileCreateExclusive(const std::string& path)
{
    return Checked(OpenRaw(path, O_RDWR | O_CREAT), path, true, LOCK_EX);
}

int FileCreateNew(const std::string& path)
{
    return Checked(OpenRaw(path, O_RDWR | O_CREAT | O_EXCL), path, false, LOCK_EX);
}

int FileOpenAppend(const std::string& path)
{
    return Checked(OpenRaw(path, O_RDWR | O_CREAT | O_APPEND), path, true, LOCK_EX);
}

int FileCreateTempBeside(const std::string& path, std::string& tempPath)
{
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat target {};
    const bool targetExists = ::stat(path.c_str(), &target) == 0;
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Unique among processes by the id, within one by the serial; the
        // game's random sequence is left alone.
        tempPath = folder + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(++serial);
        const int fd = FileCreateNew(tempPath);
        if (fd != InvalidFile) {
            if (targetExists)
                ::fchmod(fd, target.st_mode & 07777);
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    tempPath.clear();
    return InvalidFile;
}

void RemoveStaleTempFiles(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string prefix = "." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    for (const FolderEntry& entry : ScanFolder(folder)) {
        if (entry.Name.rfind(prefix, 0) != 0)
            continue;
        // The name goes on with the process id and a serial: ".name.<pid>.<n>".
        const std::string rest = entry.Name.substr(prefix.size());
        const auto dot = rest.find('.');
        if (dot == 0 || dot == std::string::npos || rest.find_first_not_of("0123456789") != dot
            || rest.find_first_not_of("0123456789", dot + 1) != std::string::npos || dot + 1 == rest.size())
            continue;
        const long pid = std::strtol(rest.substr(0, dot).c_str(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlink((folder + (folder.back() == '/' ? "" : "/") + entry.Name).c_str());
    }
}

long long FileRead(int file, char* buffer, std::size_t count)
{
    ssize_t n;
    do {
        n = ::read(file, buffer, count);
    } while (n < 0 && errno == EINTR);
    return n;
}

int FileReadByteAt(int file, long long offset)
{
    unsigned char byte = 0;
    ssize_t n;
    do {
        n = ::pread(file, &byte, 1, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    return n == 1 ? byte : -1;
}

bool FileWrite(int file, const char* data, std::size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(file, data, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

long long FileSize(int file)
{
    struct stat st {};
    return ::fstat(file, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

bool FileTruncate(int file, long long size)
{
    int result;
    do {
        result = ::ftruncate(file, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool FileSync(int file) { return ::fsync(file) == 0; }

void FileClose(int file)
{
    if (file != InvalidFile)
        ::close(file);
}

bool FileReplace(const std::string& tempPath, const std::string& path)
{
    if (::rename(tempPath.c_str(), path.c_str()) != 0)
        return false;
    // The rename itself reaches the disk with its folder.
    const int folder = ::open(FolderPart(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void FileDelete(const std::string& path) { ::unlink(path.c_str()); }

bool EntryExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool ChangeDir(const std::string& path) { return ::chdir(path.c_str()) == 0; }

std::vector<FolderEntry> ScanFolder(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return entries;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        entries.push_back({name, AttributeWord(st, name, prefix + name)});
    }
    ::closedir(dir);
    return entries;
}

int OpenWithRetries(const std::function<int()>& open)
{
    for (int failed = 0; failed < OpenAttempts;) {
        g_lastFailureMayPass = true;
        const int file = open();
        if (file != InvalidFile)
            return file;
        if (!g_lastFailureMayPass)
            return InvalidFile;
        ++failed;
        const int ms = Random(MaxRetryPauseMs + 1);
        if (RetryPause())
            RetryPause()(ms);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    return InvalidFile;
}

void SetRetryPause(std::function<void(int ms)> pause) { RetryPause() = std::move(pause); }

}  // namespace platform
