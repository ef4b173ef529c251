#include "storage/text_file_store.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/application.h"
#include "platform/cp1251.h"
#include "platform/files.h"
#include "platform/line_rules.h"
#include "platform/problem_report.h"

namespace storage {
namespace {

std::string fileBytes(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += platform::utf8ToCp1251(oneLine(line));
        bytes += "\r\n";
    }
    return bytes;
}

bool writeInPieces(const platform::FileHandle& file, const std::string& bytes)
{
    for (std::size_t at = 0; at < bytes.size(); at += FilePieceBytes) {
        const std::size_t count = std::min(FilePieceBytes, bytes.size() - at);
        if (!platform::writeAllAt(file, static_cast<long long>(at), bytes.data() + at, count))
            return false;
    }
    return true;
}

void reportSaveFailure(const std::string& path, const std::string& reason)
{
    platform::reportOnce("save", "не сохранён «" + path + "» (" + reason + "); файл остался прежним");
}

void reportReadFailure(const std::string& path, const std::string& reason)
{
    platform::reportOnce("read", "не прочитан «" + path + "» (" + reason + "); файл оставлен как есть");
}

// A folder that takes no new file, unlike a full disk: a file that is
// writable itself can still be rewritten in place.
bool folderRefusesNewFiles(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Truncate, write, sync, all under the caller's exclusive hold. A failure
// puts the old bytes back as far as the disk allows.
bool rewriteInPlace(const platform::FileHandle& file, const std::string& bytes, std::string& reason)
{
    const long long oldSize = platform::sizeOfFile(file);
    std::string old(static_cast<std::size_t>(std::max(oldSize, 0LL)), '\0');
    if (oldSize < 0 || !platform::readExactlyAt(file, 0, old.data(), old.size())) {
        reason = platform::lastFileFailure();
        return false;
    }
    if (platform::truncateFile(file, 0) && writeInPieces(file, bytes) && platform::syncFile(file))
        return true;
    reason = platform::lastFileFailure();
    platform::truncateFile(file, 0);
    writeInPieces(file, old);
    platform::syncFile(file);
    return false;
}

}  // namespace

bool readTextLines(const std::string& path, const std::function<void(std::string&& line)>& visit)
{
    // An empty path names no file: a run without a files folder.
    if (path.empty())
        return false;
    const std::optional<std::string> found = findFileInFolder(path);
    if (!found) {
        const std::string kind = platform::notAFile(path);
        if (!kind.empty())
            platform::reportOnce("absent " + path,
                                 "«" + path + "»: " + kind + "; он считается отсутствующим и не записывается");
        return false;
    }
    const platform::FileHandle file = platform::openWithRetries([&] { return platform::openSharedForReading(*found); });
    if (!file.valid()) {
        reportReadFailure(*found, platform::lastFileFailure());
        return false;
    }
    const auto tooLarge = [&] {
        reportReadFailure(*found, "больше " + std::to_string(MaxTextFileBytes) + " байт");
        return false;
    };
    if (platform::sizeOfFile(file) > MaxTextFileBytes)
        return tooLarge();
    // The lines as platform::splitLines cuts them, a piece at a time: a CR
    // at the end of one piece may have its LF at the start of the next.
    std::string line;
    bool afterCr = false;
    std::vector<char> piece(FilePieceBytes);
    long long total = 0;
    for (;;) {
        const long long count = platform::readSome(file, piece.data(), piece.size());
        if (count < 0) {
            // Part of a file is no file: the caller keeps what it had.
            reportReadFailure(*found, platform::lastFileFailure());
            return false;
        }
        if (count == 0)
            break;
        // It may grow while it is read.
        total += count;
        if (total > MaxTextFileBytes)
            return tooLarge();
        // A NUL byte ends its piece.
        std::string_view bytes(piece.data(), static_cast<std::size_t>(count));
        bytes = bytes.substr(0, bytes.find('\0'));
        while (!bytes.empty()) {
            if (afterCr && bytes.front() == '\n')
                bytes.remove_prefix(1);
            afterCr = false;
            const std::size_t end = bytes.find_first_of("\r\n");
            line.append(bytes.substr(0, end));
            if (end == std::string_view::npos)
                break;
            afterCr = bytes[end] == '\r';
            visit(platform::cp1251ToUtf8(line));
            line.clear();
            bytes.remove_prefix(end + 1);
        }
    }
    if (!line.empty())
        visit(platform::cp1251ToUtf8(line));
    return true;
}

bool loadTextFile(std::vector<std::string>& lines, const std::string& path)
{
    std::vector<std::string> read;
    if (readTextLines(path, [&read](std::string&& line) { read.push_back(std::move(line)); })) {
        lines = std::move(read);
        return true;
    }
    // Missing is no file at all; a file that could not be read keeps the lines.
    if (path.empty() || !findFileInFolder(path))
        lines.clear();
    return false;
}

bool saveTextFile(const std::vector<std::string>& lines, const std::string& pathAsSpelled)
{
    if (pathAsSpelled.empty())
        return false;
    const std::string path = findFileInFolder(pathAsSpelled).value_or(pathAsSpelled);
    // The hold keeps other copies of the program from reading or saving the
    // file while it is being replaced. Whether this save made the file is
    // decided under the hold, so a failure never deletes another's file.
    std::string target;
    bool created = false;
    const platform::FileHandle hold = platform::openWithRetries([&] {
        const auto behind = platform::fileBehindPath(path);
        if (!behind)
            return platform::FileHandle();
        target = *behind;
        return platform::createOrOpenExclusive(target, &created);
    });
    if (!hold.valid()) {
        reportSaveFailure(path, platform::lastFileFailure());
        return false;
    }
    platform::removeStaleTempFiles(target);
    const std::string bytes = fileBytes(lines);
    std::string reason;
    std::string tempPath;
    platform::FileHandle file = platform::createTempFileBeside(target, tempPath);
    bool saved = false;
    if (file.valid()) {
        saved = writeInPieces(file, bytes) && platform::syncFile(file);
        if (!saved)
            reason = platform::lastFileFailure();
        file.reset();
        if (saved && !platform::replaceFile(tempPath, target)) {
            saved = false;
            reason = platform::lastFileFailure();
        }
        if (!saved)
            platform::deleteFile(tempPath);
    } else if (!created && folderRefusesNewFiles(platform::lastFileError())) {
        saved = rewriteInPlace(hold, bytes, reason);
    } else {
        reason = platform::lastFileFailure();
    }
    if (!saved && created)
        platform::deleteFileIfSame(target, hold);
    if (!saved)
        reportSaveFailure(path, reason);
    return saved;
}

namespace {

// Appends with the file that open gives; false when there was none and
// waiting may give one (nothing is then said or written).
bool appendWith(const std::string& pathAsSpelled, const std::vector<std::string>& lines,
                const std::function<platform::FileHandle(const std::string& path)>& open)
{
    if (pathAsSpelled.empty())
        return true;
    const std::string path = findFileInFolder(pathAsSpelled).value_or(pathAsSpelled);
    const auto lost = [&](const std::string& reason) {
        platform::reportOnce("append", "не добавлена строка в «" + path + "» (" + reason + "); строка потеряна");
    };
    const platform::FileHandle file = open(path);
    if (!file.valid()) {
        if (platform::lastFailureMayPass())
            return false;
        lost(platform::lastFileFailure());
        return true;
    }
    std::string bytes;
    const long long size = platform::sizeOfFile(file);
    if (size > 0) {
        const int last = platform::readByteAt(file, size - 1);
        if (last != '\r' && last != '\n')
            bytes = "\r\n";
    }
    for (const std::string& line : lines) {
        bytes += platform::utf8ToCp1251(oneLine(line));
        bytes += "\r\n";
    }
    // A full disk can take part of the line; the file then goes back to
    // its old end, so no part of a line stays in it.
    if (!platform::writeAll(file, bytes.data(), bytes.size())) {
        lost(platform::lastFileFailure());
        if (size >= 0)
            platform::truncateFile(file, size);
    }
    return true;
}

}  // namespace

void appendLine(const std::string& path, const std::string& line, int attempts) { appendLines(path, {line}, attempts); }

void appendLines(const std::string& path, const std::vector<std::string>& lines, int attempts)
{
    const bool done = appendWith(path, lines, [attempts](const std::string& found) {
        return platform::openWithRetries([&found] { return platform::openForAppending(found); }, attempts);
    });
    if (!done) {
        platform::reportOnce("append", "не добавлена строка в «" + findFileInFolder(path).value_or(path) + "» ("
                                           + platform::lastFileFailure() + "); строка потеряна");
    }
}

bool appendLinesWithoutWaiting(const std::string& path, const std::vector<std::string>& lines)
{
    // One attempt, no pause: a failure that may pass is left to the caller.
    return appendWith(path, lines, [](const std::string& found) { return platform::openForAppending(found); });
}

std::string oneLine(std::string line)
{
    const auto endsLine = [](char c) { return platform::endsLine(static_cast<unsigned char>(c)); };
    std::replace_if(line.begin(), line.end(), endsLine, ' ');
    return line;
}

std::optional<std::string> findFileInFolder(const std::string& path)
{
    const platform::PathParts parts = platform::splitPath(path);
    if (parts.name.empty())
        return std::nullopt;
    // A link counts as what it leads to; one that leads nowhere, a folder,
    // a pipe or a device is no file.
    const auto isFile = [](const std::filesystem::file_status& status, const std::error_code& error) {
        return !error && std::filesystem::is_regular_file(status);
    };
    std::error_code error;
    // The exact spelling wins, and spares the folder scan.
    if (isFile(std::filesystem::status(path, error), error))
        return path;
    const std::string target = foldLatinCyrillicCase(parts.name);
    std::filesystem::directory_iterator entries(parts.folder.empty() ? "/" : parts.folder, error);
    if (error)
        return std::nullopt;
    std::optional<std::string> first;
    for (const std::filesystem::directory_entry& entry : entries) {
        std::string name = entry.path().filename().string();
        if ((first && name >= *first) || foldLatinCyrillicCase(name) != target)
            continue;
        std::error_code kindError;
        if (isFile(entry.status(kindError), kindError))
            first = std::move(name);
    }
    if (!first)
        return std::nullopt;
    return parts.folder + "/" + *first;
}

bool fileExistsInFolder(const std::string& path) { return findFileInFolder(path).has_value(); }

std::string programFolder()
{
    const std::string program = platform::exeName();
    if (program.empty())
        return {};
    const std::string folder = platform::splitPath(program).folder;
    return folder.empty() ? "/" : folder;
}

std::string foldLatinCyrillicCase(const std::string& text)
{
    std::string lower = text;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        const auto c = static_cast<unsigned char>(lower[i]);
        if (c >= 'A' && c <= 'Z') {
            lower[i] = static_cast<char>(c + 32);
        } else if (c == 0xD0 && i + 1 < lower.size()) {
            // А-П are D0 90 ... D0 9F, Р-Я are D0 A0 ... D0 AF.
            const auto next = static_cast<unsigned char>(lower[i + 1]);
            if (next >= 0x90 && next <= 0x9F) {
                lower[i + 1] = static_cast<char>(next + 0x20);
            } else if (next >= 0xA0 && next <= 0xAF) {
                lower[i] = static_cast<char>(0xD1);
                lower[i + 1] = static_cast<char>(next - 0x20);
            }
            ++i;
        }
    }
    return lower;
}

}  // namespace storage
