#pragma once
// Files as the program uses them: whole-file reads under a shared hold,
// writes under an exclusive hold, a retry loop for holds that meet another
// process, and a folder scan that reports each entry's attribute word.
//
// The holds are advisory locks on the file: a shared hold fails while
// another holds the file exclusively, an exclusive hold fails while another
// holds it in any way. Names are UTF-8.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

constexpr int InvalidFile = -1;

// An existing regular file, for reading, held shared.
int FileOpenShared(const std::string& path);

// A writable regular file, for writing, created when missing, held
// exclusively. Its content is left as it was.
int FileCreateExclusive(const std::string& path);

// A new empty file, only when no entry of that name exists at all.
int FileCreateNew(const std::string& path);

// A writable regular file, created when missing, for appending at its end,
// held exclusively.
int FileOpenAppend(const std::string& path);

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
long long FileSize(int file);
// Cuts the file back to size bytes.
bool FileTruncate(int file, long long size);
// Puts the written bytes on the disk.
bool FileSync(int file);
void FileClose(int file);

// Moves tempPath over path in one step, so a reader sees the old or the new file.
bool FileReplace(const std::string& tempPath, const std::string& path);
void FileDelete(const std::string& path);

// True when any entry of that name exists, whatever its kind.
bool EntryExists(const std::string& path);

bool ChangeDir(const std::string& path);

// Attribute bits of a folder entry, as the program's accepted words use them.
constexpr std::uint32_t faReadOnly = 0x1;
constexpr std::uint32_t faHidden = 0x2;
constexpr std::uint32_t faDirectory = 0x10;
constexpr std::uint32_t faArchive = 0x20;
// Entries that are neither a file nor a directory (links, pipes, devices).
constexpr std::uint32_t faOther = 0x400;

struct FolderEntry {
    std::string Name;
    std::uint32_t Attributes = 0;
};

// Every entry of the folder in the order the system yields them; empty
// when the folder cannot be read. A regular file is faArchive, a directory
// faDirectory; faReadOnly is added when it is not writable, faHidden when
// its name starts with a dot.
std::vector<FolderEntry> ScanFolder(const std::string& folder);

// Up to OpenAttempts attempts of open, with a random pause of 0 ... 9 ms
// after each failure (the last one included). InvalidFile when all failed.
constexpr int OpenAttempts = 300;
constexpr int MaxRetryPauseMs = 9;
// A failure that waiting cannot mend (a folder in the file's place, a
// read-only file or disk, a missing folder) ends the attempts at once.
int OpenWithRetries(const std::function<int()>& open);

// Tests replace the pause; an empty function restores the real sleep.
void SetRetryPause(std::function<void(int ms)> pause);

}  // namespace platform
