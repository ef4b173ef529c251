#pragma once
// Files as the program uses them: whole-file reads under a shared hold,
// writes under an exclusive hold, a retry loop for holds that meet another
// process, and a folder scan that reports each entry's attribute word.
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

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

constexpr int InvalidFile = -1;

// A path cut at its last "/": the folder before it (empty for a name in the
// root folder, "." for a bare name) and the name after it.
struct PathParts {
    std::string Folder;
    std::string Name;
};
PathParts SplitPath(const std::string& path);

// An existing regular file, for reading, held shared.
int FileOpenShared(const std::string& path);

// A writable regular file, for reading and writing, held exclusively; its
// content is left as it was. Created when nothing has its name, never
// through a symbolic link: the path itself must be the file (see
// FileBehindPath). created tells whether this call made the file.
int FileCreateExclusive(const std::string& path, bool* created = nullptr);

// A new empty file, only when no entry of that name exists at all.
int FileCreateNew(const std::string& path);

// A writable regular file, created when nothing has its name, for appending
// at its end, held exclusively.
int FileOpenAppend(const std::string& path);

// The path a save must replace so that path shows the new text: path itself,
// or the file a symbolic link at path leads to. Empty for a link that leads
// nowhere (LastFileFailure says so).
std::optional<std::string> FileBehindPath(const std::string& path);

// A new file with a unique hidden name in the folder of path, with the
// access mode of path when it exists. Its name is stored in tempPath.
int FileCreateTempBeside(const std::string& path, std::string& tempPath);

// Removes the temporary files of path left by copies of the program that
// ended during a save: those whose process no longer runs.
void RemoveStaleTempFiles(const std::string& path);

// Count bytes or fewer; 0 at the end, negative on an error.
long long FileRead(int file, char* buffer, std::size_t count);
// One byte at offset; -1 when there is none or on an error.
int FileReadByteAt(int file, long long offset);
// Writes all bytes; false when any of them could not be written.
bool FileWrite(int file, const char* data, std::size_t count);
// Count bytes from offset, all of them or false.
bool FileReadAt(int file, long long offset, char* buffer, std::size_t count);
bool FileWriteAt(int file, long long offset, const char* data, std::size_t count);
long long FileSize(int file);
// Cuts the file back to size bytes.
bool FileTruncate(int file, long long size);
// Puts the written bytes on the disk.
bool FileSync(int file);
void FileClose(int file);

// Moves tempPath over path in one step, so a reader sees the old or the new file.
bool FileReplace(const std::string& tempPath, const std::string& path);
void FileDelete(const std::string& path);
// Deletes path only while it is still the file open as file.
void FileDeleteIfSame(const std::string& path, int file);

// True when any entry of that name exists, whatever its kind.
bool EntryExists(const std::string& path);
// What stands at path when it is not a regular file or a link to one, in
// words for a message ("a symbolic link that leads nowhere", "a folder"...);
// empty for a regular file and for nothing at all.
std::string NotAFile(const std::string& path);

bool ChangeDir(const std::string& path);

// Why the last failed open, read, write or replace of this thread failed:
// in words for a message, and as the system's error number (0 when the
// entry in the file's place was of the wrong kind).
const std::string& LastFileFailure();
int LastFileError();

// Attribute bits of a folder entry, as the program's accepted words use them.
constexpr std::uint32_t faReadOnly = 0x1;
constexpr std::uint32_t faHidden = 0x2;
constexpr std::uint32_t faDirectory = 0x10;
constexpr std::uint32_t faArchive = 0x20;
// Entries that are neither a file nor a directory (pipes, devices, links
// that lead nowhere).
constexpr std::uint32_t faOther = 0x400;

struct FolderEntry {
    std::string Name;
    std::uint32_t Attributes = 0;
};

// Every entry of the folder in the order the system yields them; empty
// when the folder cannot be read. A regular file is faArchive, a directory
// faDirectory, a symbolic link what it leads to; faReadOnly is added when
// it is not writable, faHidden when its name starts with a dot.
std::vector<FolderEntry> ScanFolder(const std::string& folder);

// Up to OpenAttempts attempts of open, with a random pause of 0 ... 9 ms
// after each failure (the last one included). InvalidFile when all failed.
constexpr int OpenAttempts = 300;
constexpr int MaxRetryPauseMs = 9;
// Only a hold of another process is waited for; a failure that waiting
// cannot mend (a folder in the file's place, a read-only file or disk, a
// missing folder) ends the attempts at once.
int OpenWithRetries(const std::function<int()>& open);

// Tests replace the pause; an empty function restores the real sleep.
void SetRetryPauseForTest(std::function<void(int ms)> pause);

// Tests act between an open and its hold, where a save of another copy can
// replace the file; an empty function acts no more.
void SetBeforeHoldForTest(std::function<void(const std::string& path)> action);

}  // namespace platform
