#include "platform/files.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/problem_report.h"

namespace platform {
namespace {

std::function<void(int)>& retryPause()
{
    static std::function<void(int)> pause;
    return pause;
}

std::function<void(const std::string&)>& beforeHold()
{
    static std::function<void(const std::string&)> action;
    return action;
}

// The last failure of this thread: its words, its error number, and whether
// trying again may succeed (another copy of the program letting go of its
// hold, a busy system freeing up). A folder in the file's place, a
// read-only file or disk, a missing folder do not pass by waiting, and
// retrying them would only freeze the window.
thread_local std::string t_failure;
thread_local int t_error = 0;
thread_local bool t_mayPass = false;

void fail(int error, bool mayPass)
{
    t_failure = errorText(error);
    t_error = error;
    t_mayPass = mayPass;
    errno = error;
}

void failAs(const std::string& what, bool mayPass)
{
    t_failure = what;
    t_error = 0;
    t_mayPass = mayPass;
}

bool mayPass(int error)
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

// File systems without locks (some network and virtual shares) say so in
// one of these ways; the files are then used without a hold.
bool locksUnsupported(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EINVAL;
}

// An empty folder part with a leading slash is what an unknown folder
// joined with a name gives; no file goes into / that way.
bool directlyInRootByAccident(const std::string& path)
{
    return !path.empty() && path[0] == '/' && splitPath(path).folder.empty();
}

std::string joinPath(const std::string& folder, const std::string& name) { return folder + "/" + name; }

std::string folderToOpen(const std::string& folder) { return folder.empty() ? "/" : folder; }

// Root may write anything; a file without any write bit still counts as read-only.
bool writable(const struct stat& st, const std::string& path)
{
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path.c_str(), W_OK) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

FileHandle openRaw(const std::string& path, int flags, mode_t mode = 0666)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    return FileHandle(fd);
}

// Regular files need no non-blocking mode.
void makeBlocking(const FileHandle& file) { ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK); }

EntryKind kindOf(const struct stat& st)
{
    if (S_ISREG(st.st_mode))
        return EntryKind::RegularFile;
    if (S_ISDIR(st.st_mode))
        return EntryKind::Folder;
    if (S_ISFIFO(st.st_mode))
        return EntryKind::Pipe;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return EntryKind::Device;
    return EntryKind::Other;
}

// The reason for an entry that is not a regular file.
const char* notAFileReason(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Folder:
        return "папка, а не файл";
    case EntryKind::Pipe:
        return "именованный канал, а не файл";
    case EntryKind::Device:
        return "устройство, а не файл";
    case EntryKind::RegularFile:
    case EntryKind::Other:
        break;
    }
    return "не обычный файл";
}

// Takes the hold without waiting. True when it is held, or when the file
// system has no locks at all.
bool takeHold(const FileHandle& file, int lockMode)
{
    int result;
    do {
        result = ::flock(file.get(), lockMode | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0 || locksUnsupported(errno))
        return true;
    // Only another process's hold passes by waiting.
    fail(errno, errno == EWOULDBLOCK);
    return false;
}

// How many times an open starts again when the file at the path changed
// while it was being opened; each time another copy finished a save.
constexpr int OpenRounds = 100;

struct OpenWay {
    int access = O_RDONLY;   // O_RDONLY, O_RDWR, O_RDWR | O_APPEND
    bool create = false;     // created when nothing has the name
    bool followLink = true;  // false: the path itself must be the file
    bool needWritable = false;
    int hold = LOCK_SH;
};

// The regular file at path, held as asked and checked to be the file now
// at the path after the hold was taken.
FileHandle openHeld(const std::string& path, const OpenWay& way, bool* created)
{
    if (created)
        *created = false;
    if (directlyInRootByAccident(path)) {
        failAs("файл прямо в / не используется: папка неизвестна", false);
        return {};
    }
    for (int round = 0; round < OpenRounds; ++round) {
        // Pipes and devices are never opened: opening alone can block or act.
        const std::string kind = notAFile(path);
        if (!kind.empty()) {
            failAs(kind, false);
            return {};
        }
        bool made = false;
        FileHandle file = openRaw(path, way.access | (way.followLink ? 0 : O_NOFOLLOW));
        if (!file.valid() && errno == ENOENT && way.create) {
            // O_EXCL never follows a link, so a link that leads nowhere is
            // not created through; something that appeared meanwhile is
            // looked at again.
            file = openRaw(path, way.access | O_CREAT | O_EXCL);
            if (!file.valid() && errno == EEXIST)
                continue;
            made = file.valid();
        }
        if (!file.valid()) {
            if (errno == ELOOP && !way.followLink) {
                // A link put in the file's place since the caller resolved
                // the path: the caller resolves it again.
                failAs("символическая ссылка на месте файла", true);
                return {};
            }
            fail(errno, mayPass(errno));
            return {};
        }
        struct stat opened {};
        if (::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
            failAs("не обычный файл", false);
            return {};
        }
        if (way.needWritable && !writable(opened, path)) {
            fail(EACCES, false);
            return {};
        }
        if (beforeHold())
            beforeHold()(path);
        if (!takeHold(file, way.hold)) {
            const int error = errno;
            // A file made here and held by nobody else is not left behind empty.
            if (made && error != EWOULDBLOCK)
                deleteFileIfSame(path, file);
            errno = error;
            return {};
        }
        // A save of another copy may have put a new file at the path while
        // this one was opened; the hold on the old one protects nothing.
        struct stat now {};
        if (::stat(path.c_str(), &now) != 0 || !sameFile(now, opened))
            continue;
        makeBlocking(file);
        if (created)
            *created = made;
        return file;
    }
    failAs("файл всё время заменялся", true);
    return {};
}

}  // namespace

PathParts splitPath(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

int FileHandle::release() { return std::exchange(m_descriptor, InvalidFile); }

void FileHandle::reset(int descriptor)
{
    const int previous = std::exchange(m_descriptor, descriptor);
    if (previous >= 0) {
        const int error = errno;
        ::close(previous);
        errno = error;
    }
}

FileHandle openSharedForReading(const std::string& path)
{
    return openHeld(path, {O_RDONLY, false, true, false, LOCK_SH}, nullptr);
}

FileHandle openRegularForReading(const std::string& path, EntryKind* refused)
{
    const auto refuse = [&](const struct stat& st) {
        const EntryKind kind = kindOf(st);
        if (refused)
            *refused = kind;
        failAs(notAFileReason(kind), false);
        return FileHandle();
    };
    if (refused)
        *refused = EntryKind::RegularFile;
    // Looked at first: opening a device alone may act.
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode))
        return refuse(before);
    FileHandle file = openRaw(path, O_RDONLY);
    if (!file.valid()) {
        fail(errno, false);
        return {};
    }
    // Checked again on what was opened: the entry may have changed meanwhile.
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0) {
        fail(errno, false);
        return {};
    }
    if (!S_ISREG(opened.st_mode))
        return refuse(opened);
    makeBlocking(file);
    return file;
}

FileHandle createOrOpenExclusive(const std::string& path, bool* created)
{
    return openHeld(path, {O_RDWR, true, false, true, LOCK_EX}, created);
}

FileHandle createNewFile(const std::string& path)
{
    if (directlyInRootByAccident(path)) {
        failAs("файл прямо в / не используется: папка неизвестна", false);
        return {};
    }
    FileHandle file = openRaw(path, O_RDWR | O_CREAT | O_EXCL);
    if (!file.valid()) {
        fail(errno, mayPass(errno));
        return {};
    }
    if (!takeHold(file, LOCK_EX))
        return {};
    makeBlocking(file);
    return file;
}

FileHandle openForAppending(const std::string& path)
{
    return openHeld(path, {O_RDWR | O_APPEND, true, true, true, LOCK_EX}, nullptr);
}

std::optional<std::string> fileBehindPath(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) {
        if (errno == ENOENT || errno == ENOTDIR)
            failAs("символическая ссылка, ведущая в никуда", false);
        else
            fail(errno, false);
        return std::nullopt;
    }
    std::string target = resolved;
    std::free(resolved);
    return target;
}

FileHandle createTempFileBeside(const std::string& path, std::string& tempPath)
{
    const PathParts parts = splitPath(path);
    struct stat target {};
    const bool targetExists = ::stat(path.c_str(), &target) == 0;
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Unique among processes by the id, within one by the serial; the
        // game's random sequence is left alone.
        tempPath = joinPath(parts.folder,
                            "." + parts.name + "." + std::to_string(::getpid()) + "." + std::to_string(++serial));
        FileHandle file = createNewFile(tempPath);
        if (file.valid()) {
            // The file stays its owner's, though root or another member of
            // its group saves it; a new file that cannot be given to them
            // would take it from them, so none is made (EPERM).
            if (targetExists && (target.st_uid != ::geteuid() || target.st_gid != ::getegid())
                && ::fchown(file.get(), target.st_uid, target.st_gid) != 0) {
                const int error = errno;
                file.reset();
                ::unlink(tempPath.c_str());
                tempPath.clear();
                fail(error, false);
                return {};
            }
            if (targetExists)
                ::fchmod(file.get(), target.st_mode & 07777);
            return file;
        }
        if (lastFileError() != EEXIST)
            break;
    }
    tempPath.clear();
    return {};
}

void removeStaleTempFiles(const std::string& path)
{
    const PathParts parts = splitPath(path);
    const std::string prefix = "." + parts.name + ".";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folderToOpen(parts.folder), error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0)
            continue;
        // The name goes on with the process id and a serial: ".name.<pid>.<n>".
        const std::string rest = name.substr(prefix.size());
        const auto dot = rest.find('.');
        if (dot == 0 || dot == std::string::npos || rest.find_first_not_of("0123456789") != dot
            || rest.find_first_not_of("0123456789", dot + 1) != std::string::npos || dot + 1 == rest.size())
            continue;
        const long pid = std::strtol(rest.substr(0, dot).c_str(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlink(joinPath(parts.folder, name).c_str());
    }
}

long long readSome(const FileHandle& file, char* buffer, std::size_t count)
{
    ssize_t n;
    do {
        n = ::read(file.get(), buffer, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        fail(errno, false);
    return n;
}

int readByteAt(const FileHandle& file, long long offset)
{
    unsigned char byte = 0;
    ssize_t n;
    do {
        n = ::pread(file.get(), &byte, 1, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    return n == 1 ? byte : -1;
}

namespace {

// Repeats a transfer until count bytes have moved; one that moves nothing
// fails as errorWhenNone.
template <class Transfer>
bool transferAll(std::size_t count, int errorWhenNone, Transfer transfer)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = transfer(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fail(n < 0 ? errno : errorWhenNone, false);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool readExactlyAt(const FileHandle& file, long long offset, char* buffer, std::size_t count)
{
    return transferAll(count, EIO, [&](std::size_t done) {
        return ::pread(file.get(), buffer + done, count - done,
                       static_cast<off_t>(offset + static_cast<long long>(done)));
    });
}

bool writeAll(const FileHandle& file, const char* data, std::size_t count)
{
    return transferAll(count, ENOSPC, [&](std::size_t done) { return ::write(file.get(), data + done, count - done); });
}

bool writeAllAt(const FileHandle& file, long long offset, const char* data, std::size_t count)
{
    return transferAll(count, ENOSPC, [&](std::size_t done) {
        return ::pwrite(file.get(), data + done, count - done,
                        static_cast<off_t>(offset + static_cast<long long>(done)));
    });
}

long long sizeOfFile(const FileHandle& file)
{
    struct stat st {};
    return ::fstat(file.get(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

bool truncateFile(const FileHandle& file, long long size)
{
    int result;
    do {
        result = ::ftruncate(file.get(), static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        fail(errno, false);
    return result == 0;
}

bool syncFile(const FileHandle& file)
{
    if (::fsync(file.get()) == 0)
        return true;
    fail(errno, false);
    return false;
}

bool replaceFile(const std::string& tempPath, const std::string& path)
{
    if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        fail(errno, false);
        return false;
    }
    // The rename itself reaches the disk with its folder.
    const FileHandle folder(::open(folderToOpen(splitPath(path).folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid())
        ::fsync(folder.get());
    return true;
}

void deleteFile(const std::string& path) { ::unlink(path.c_str()); }

void deleteFileIfSame(const std::string& path, const FileHandle& file)
{
    struct stat atPath {};
    struct stat open {};
    if (::lstat(path.c_str(), &atPath) == 0 && ::fstat(file.get(), &open) == 0 && sameFile(atPath, open))
        ::unlink(path.c_str());
}

bool entryExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string notAFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ELOOP)
            return "петля символических ссылок";
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return "символическая ссылка, ведущая в никуда";
        return {};
    }
    const EntryKind kind = kindOf(st);
    return kind == EntryKind::RegularFile ? std::string() : notAFileReason(kind);
}

const std::string& lastFileFailure() { return t_failure; }
int lastFileError() { return t_error; }
bool lastFailureMayPass() { return t_mayPass; }

FileHandle openWithRetries(const std::function<FileHandle()>& open, int attempts)
{
    for (int failed = 0; failed < attempts;) {
        // An open that fails without saying why is tried again.
        t_mayPass = true;
        FileHandle file = open();
        if (file.valid())
            return file;
        if (!t_mayPass)
            return {};
        ++failed;
        // A source of each thread's own: the history's writer retries beside
        // the window's thread, whose draws decide the rounds.
        thread_local std::minstd_rand pauses(static_cast<std::uint_fast32_t>(
            std::chrono::steady_clock::now().time_since_epoch().count()
            ^ static_cast<long long>(std::hash<std::thread::id>()(std::this_thread::get_id()))));
        const int ms = std::uniform_int_distribution<int>(0, MaxRetryPauseMs)(pauses);
        if (retryPause())
            retryPause()(ms);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    return {};
}

ScopedRetryPause::ScopedRetryPause(std::function<void(int ms)> pause)
    : m_previous(std::exchange(retryPause(), std::move(pause)))
{
}

ScopedRetryPause::~ScopedRetryPause() { retryPause() = std::move(m_previous); }

ScopedBeforeHold::ScopedBeforeHold(std::function<void(const std::string& path)> action)
    : m_previous(std::exchange(beforeHold(), std::move(action)))
{
}

ScopedBeforeHold::~ScopedBeforeHold() { beforeHold() = std::move(m_previous); }

}  // namespace platform
