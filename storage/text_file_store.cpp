#include "storage/text_file_store.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/application.h"
#include "platform/cp1251.h"
#include "platform/files.h"

namespace storage {
namespace {

// Read-only 0x1, hidden 0x2, system 0x4, archive 0x20, normal 0x80,
// temporary 0x100, compressed 0x800, not content-indexed 0x2000.
constexpr std::array<std::uint32_t, 38> AcceptedAttributeWords = {
    0x1,    0x2,    0x3,    0x4,    0x5,    0x6,    0x7,                            //
    0x20,   0x21,   0x22,   0x23,   0x24,   0x25,   0x26,   0x27,                   //
    0x80,   0x120,  0x121,  0x122,  0x800,                                          //
    0x820,  0x821,  0x822,  0x823,  0x824,  0x825,  0x826,                          //
    0x2006, 0x2020, 0x2021, 0x2022, 0x2023, 0x2024, 0x2025, 0x2026,                 //
    0x2820, 0x2821, 0x2822,
};

std::string FileBytes(const platform::TStringList& list)
{
    std::string bytes;
    for (const std::string& line : list.Lines()) {
        bytes += platform::Utf8ToCp1251(OneLine(line));
        bytes += "\r\n";
    }
    return bytes;
}

bool WriteInPieces(int file, const std::string& bytes)
{
    for (std::size_t at = 0; at < bytes.size(); at += FilePieceBytes) {
        const std::size_t count = std::min(FilePieceBytes, bytes.size() - at);
        if (!platform::FileWrite(file, bytes.data() + at, count))
            return false;
    }
    return true;
}

}  // namespace

bool LoadTextFile(platform::TStringList& list, const std::string& path)
{
    if (!FileExistsInFolder(path)) {
        list.Clear();
        return false;
    }
    const int file = platform::OpenWithRetries([&] { return platform::FileOpenShared(path); });
    if (file == platform::InvalidFile)
        return false;
    std::string bytes;
    std::vector<char> piece(FilePieceBytes);
    for (;;) {
        // A read error ends the file as much as its end does.
        const long long count = platform::FileRead(file, piece.data(), piece.size());
        if (count <= 0)
            break;
        const auto end = piece.begin() + count;
        bytes.append(piece.begin(), std::find(piece.begin(), end, '\0'));
    }
    platform::FileClose(file);
    list.SetText(platform::Cp1251ToUtf8(bytes));
    return true;
}

bool SaveTextFile(const platform::TStringList& list, const std::string& path)
{
    const bool existed = platform::EntryExists(path);
    // The hold keeps other copies of the program from reading or saving
    // the file while it is being replaced.
    const int hold = platform::OpenWithRetries([&] { return platform::FileCreateExclusive(path); });
    if (hold == platform::InvalidFile)
        return false;
    platform::RemoveStaleTempFiles(path);
    std::string tempPath;
    const int file = platform::FileCreateTempBeside(path, tempPath);
    bool saved = false;
    if (file != platform::InvalidFile) {
        saved = WriteInPieces(file, FileBytes(list)) && platform::FileSync(file);
        platform::FileClose(file);
        saved = saved && platform::FileReplace(tempPath, path);
        if (!saved)
            platform::FileDelete(tempPath);
    }
    if (!saved && !existed)
        platform::FileDelete(path);
    platform::FileClose(hold);
    return saved;
}

void AppendLine(const std::string& path, const std::string& line)
{
    const int file = platform::OpenWithRetries([&] { return platform::FileOpenAppend(path); });
    if (file == platform::InvalidFile)
        return;
    std::string bytes;
    const long long size = platform::FileSize(file);
    if (size > 0) {
        const int last = platform::FileReadByteAt(file, size - 1);
        if (last != '\r' && last != '\n')
            bytes = "\r\n";
    }
    bytes += platform::Utf8ToCp1251(OneLine(line));
    bytes += "\r\n";
    // A full disk can take part of the line; the file then goes back to
    // its old end, so no part of a line stays in it.
    if (!platform::FileWrite(file, bytes.data(), bytes.size()) && size >= 0)
        platform::FileTruncate(file, size);
    platform::FileClose(file);
}

std::string OneLine(std::string line)
{
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    return line;
}

bool IsAcceptedAttributeWord(std::uint32_t word)
{
    return std::find(AcceptedAttributeWords.begin(), AcceptedAttributeWords.end(), word)
           != AcceptedAttributeWords.end();
}

bool FileExistsInFolder(const std::string& path)
{
    if (!platform::ChangeDir(FolderOf(path) + "/"))
        return false;
    const std::string target = LowerCase1251(FileNameOf(path));
    for (const platform::FolderEntry& entry : platform::ScanFolder(".")) {
        if (IsAcceptedAttributeWord(entry.Attributes) && LowerCase1251(entry.Name) == target)
            return true;
    }
    return false;
}

std::string ProgramFolder() { return FolderOf(platform::ExeName()); }

PathParts SplitPath(const std::string& path)
{
    const std::size_t separator = path.find_last_of("\\/");
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        dot = path.size();
    PathParts parts;
    if (separator != std::string::npos)
        parts.Folder = path.substr(0, separator);
    parts.Name = path.substr(nameStart, dot - nameStart);
    if (dot < path.size())
        parts.Extension = path.substr(dot + 1);
    return parts;
}

std::string FolderOf(const std::string& path) { return SplitPath(path).Folder; }

std::string FileNameOf(const std::string& path)
{
    const PathParts parts = SplitPath(path);
    std::string name = parts.Name + "." + parts.Extension;
    if (parts.Extension.empty()) {
        while (!name.empty() && name.back() == '.')
            name.pop_back();
    }
    return name;
}

std::string LowerCase1251(const std::string& text)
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
