#pragma once
// The program's only way to the disk: whole text files in code page 1251,
// every line ended by CR LF. Each call opens, works and closes; an open
// that meets another process's hold is retried (platform::OpenWithRetries).
// Nothing here shows anything to the user.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace storage {

// Size of the pieces in which a file is read.
constexpr std::size_t FilePieceBytes = 60 * 1024;

// The operations below find the file by its name in any letter case
// (findFileInFolder) and work on the one they found; only when there is
// none do they use path as it is spelled.

// Larger text files are not read: the program's own files hold a few
// lines, and a file built to fill the memory or the time must not stall the
// start. Ten megabytes of one hand-edited value still fit.
constexpr long long MaxTextFileBytes = 16 * 1024 * 1024;

// Hands the file's lines to visit one by one, decoded, split as
// platform::splitLines splits; memory holds one line at a time. A NUL byte
// ends its piece of the file. False when the file is missing, or cannot be
// opened or read to its end, or holds more than MaxTextFileBytes: the lines
// already visited are then not the file's. A symbolic link to a regular file
// is read through; anything else in the file's place counts as missing, and
// standard error says what it is.
bool readTextLines(const std::string& path, const std::function<void(std::string&& line)>& visit);

// Replaces the lines with the file's. False when the file is missing (the
// lines are emptied), or cannot be opened or read to its end, or holds more
// than MaxTextFileBytes (the lines are unchanged).
bool loadTextFile(std::vector<std::string>& lines, const std::string& path);

// Writes the lines to a new file beside path, puts it on the disk and moves
// it over path, so path holds the old or the new text, never a part. When
// path is a symbolic link to a regular file, that file is replaced in its
// own folder and the link stays. Where the folder takes no new file but the
// file itself is writable, the file is rewritten in place under the hold.
// False when any step fails; path is then as it was, and standard error
// says why (once a run).
bool saveTextFile(const std::vector<std::string>& lines, const std::string& path);

// Adds one line at the end of the file in one write, after a CR LF when the
// last byte is not a line end. What the file holds is never read or
// rewritten; a missing file is created, never through a link that leads
// nowhere. The line is lost when the file cannot be opened or the line
// cannot be written whole; standard error says why (once a run).
void appendLine(const std::string& path, const std::string& line, int attempts = platform::OpenAttempts);
// The lines together in that one write, so that nothing another program
// appends meanwhile comes between them; all or none of them are kept.
void appendLines(const std::string& path, const std::vector<std::string>& lines, int attempts = platform::OpenAttempts);

// The same without waiting: false, with nothing written or said, when the
// file could not be opened but may be later (another process holds it).
bool appendLinesWithoutWaiting(const std::string& path, const std::vector<std::string>& lines);

// A line as it goes into a file: CR, LF and NUL become blanks, so one entry
// stays one line.
std::string oneLine(std::string line);

// The path of the regular file, or link to one, that the folder of path
// holds under that name, letter case of Latin and Cyrillic letters aside
// (Ё and ё apart): path itself when its own spelling is such a file,
// otherwise the first other spelling in byte order. Read-only and hidden
// files count; folders, pipes, devices and links that lead nowhere do not.
// Nothing when there is no such file.
std::optional<std::string> findFileInFolder(const std::string& path);

// Whether findFileInFolder finds a file.
bool fileExistsInFolder(const std::string& path);

// The running program's folder, without a trailing separator ("/" for the
// root folder); empty when the program's own path cannot be found, and
// then no file of the program may be used.
std::string programFolder();

// UTF-8 text with Latin A-Z and Cyrillic А-Я made lower-case; everything
// else, Ё included, stays.
std::string foldLatinCyrillicCase(const std::string& text);

}  // namespace storage
