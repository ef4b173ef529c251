#pragma once
// Files as the program uses them: whole-file reads under a shared hold,
// writes under an exclusive hold, and a retry loop for holds that meet
// another process.
//
// The holds are advisory locks on the file: a shared hold fails while
// another holds the file exclusively, an exclusive hold fails while another
// holds it in any way. Where the file system has no locks at all, the files
// are opened without a hold. A hold is only kept when it is on the file now
// at the path: a save of another copy may have replaced the file while this
// one waited, and the open then starts again on the new file.
//
// Paths are bytes, as the system takes them; names are UTF-8 by custom only.
// A symbolic link to a regular file stands for that file. Anything else in
// a file's place (a folder, a pipe, a device, a link to nothing) is never
// opened, created or written through.

#include <functional>
#include <optional>
#include <string>

namespace platform {

constexpr int InvalidFile = -1;

// An open file that closes itself, and with it lets go of its hold. Moved,
// never copied: one owner closes it once. Closing leaves errno as it was,
// so a failure is still told after the file is gone.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int descriptor) : m_descriptor(descriptor) {}
    ~FileHandle() { reset(); }
    FileHandle(FileHandle&& other) noexcept : m_descriptor(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int get() const { return m_descriptor; }
    bool valid() const { return m_descriptor >= 0; }
    // The descriptor, no longer closed by this handle.
    int release();
    // Closes the file held so far and takes descriptor.
    void reset(int descriptor = InvalidFile);

private:
    int m_descriptor = InvalidFile;
};

// A path cut at its last "/": the folder before it (empty for a name in the
// root folder, "." for a bare name) and the name after it.
struct PathParts {
    std::string folder;
    std::string name;
};
PathParts splitPath(const std::string& path);

// An existing regular file, for reading, held shared.
FileHandle openSharedForReading(const std::string& path);

// What stood at a path that was not opened as a regular file.
enum class EntryKind { RegularFile, Folder, Pipe, Device, Other };

// An existing regular file (or a link to one), for reading, without a hold:
// a reader that lets the game append meanwhile. A pipe, a device or a
// folder is refused before and after a non-blocking open, so neither the
// open nor a read can block or act on a device; refused tells what it was.
// The file is open in blocking mode once accepted.
FileHandle openRegularForReading(const std::string& path, EntryKind* refused = nullptr);

// A writable regular file, for reading and writing, held exclusively; its
// content is left as it was. Created when nothing has its name, never
// through a symbolic link: the path itself must be the file (see
// FileBehindPath). created tells whether this call made the file.
FileHandle createOrOpenExclusive(const std::string& path, bool* created = nullptr);

// A new empty file, only when no entry of that name exists at all.
FileHandle createNewFile(const std::string& path);

// A writable regular file, created when nothing has its name, for appending
// at its end, held exclusively.
FileHandle openForAppending(const std::string& path);

// The path a save must replace so that path shows the new text: path itself,
// or the file a symbolic link at path leads to. Empty for a link that leads
// nowhere (LastFileFailure says so).
std::optional<std::string> fileBehindPath(const std::string& path);

// A new file with a unique hidden name in the folder of path, with the
// access mode, owner and group of path when it exists. Its name is stored in
// tempPath. None when the owner or group cannot be given (EPERM): the caller
// rewrites the file in place instead.
FileHandle createTempFileBeside(const std::string& path, std::string& tempPath);

// Removes the temporary files of path left by copies of the program that
// ended during a save: those whose process no longer runs.
void removeStaleTempFiles(const std::string& path);

// Count bytes or fewer; 0 at the end, negative on an error.
long long readSome(const FileHandle& file, char* buffer, std::size_t count);
// One byte at offset; -1 when there is none or on an error.
int readByteAt(const FileHandle& file, long long offset);
// Writes all bytes; false when any of them could not be written.
bool writeAll(const FileHandle& file, const char* data, std::size_t count);
// Count bytes from offset, all of them or false.
bool readExactlyAt(const FileHandle& file, long long offset, char* buffer, std::size_t count);
bool writeAllAt(const FileHandle& file, long long offset, const char* data, std::size_t count);
long long sizeOfFile(const FileHandle& file);
// Cuts the file back to size bytes.
bool truncateFile(const FileHandle& file, long long size);
// Puts the written bytes on the disk.
bool syncFile(const FileHandle& file);

// Moves tempPath over path in one step, so a reader sees the old or the new file.
bool replaceFile(const std::string& tempPath, const std::string& path);
void deleteFile(const std::string& path);
// Deletes path only while it is still the file open as file.
void deleteFileIfSame(const std::string& path, const FileHandle& file);

// True when any entry of that name exists, whatever its kind.
bool entryExists(const std::string& path);
// What stands at path when it is not a regular file or a link to one, in
// words for a message ("символическая ссылка, ведущая в никуда", "папка, а не файл"...);
// empty for a regular file and for nothing at all.
std::string notAFile(const std::string& path);

// Why the last failed open, read, write or replace of this thread failed:
// in words for a message, and as the system's error number (0 when the
// entry in the file's place was of the wrong kind).
const std::string& lastFileFailure();
int lastFileError();
// Whether trying the last failed open again may succeed: another process
// held the file, or the system was short of descriptors for a moment.
bool lastFailureMayPass();

// Up to attempts (OpenAttempts unless told) attempts of open, with a random
// pause of 0 ... 9 ms after each failure (the last one included). An
// invalid handle when all failed.
constexpr int OpenAttempts = 300;
constexpr int MaxRetryPauseMs = 9;
// Only a hold of another process is waited for; a failure that waiting
// cannot mend (a folder in the file's place, a read-only file or disk, a
// missing folder) ends the attempts at once.
FileHandle openWithRetries(const std::function<FileHandle()>& open, int attempts = OpenAttempts);

// Tests replace the pause for as long as the guard lives; the pause in
// force before comes back with its end.
class ScopedRetryPause {
public:
    explicit ScopedRetryPause(std::function<void(int ms)> pause);
    ~ScopedRetryPause();
    ScopedRetryPause(const ScopedRetryPause&) = delete;
    ScopedRetryPause& operator=(const ScopedRetryPause&) = delete;

private:
    std::function<void(int ms)> m_previous;
};

// Tests act between an open and its hold, where a save of another copy can
// replace the file, for as long as the guard lives.
class ScopedBeforeHold {
public:
    explicit ScopedBeforeHold(std::function<void(const std::string& path)> action);
    ~ScopedBeforeHold();
    ScopedBeforeHold(const ScopedBeforeHold&) = delete;
    ScopedBeforeHold& operator=(const ScopedBeforeHold&) = delete;

private:
    std::function<void(const std::string& path)> m_previous;
};

}  // namespace platform
