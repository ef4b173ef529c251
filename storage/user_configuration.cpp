/*
 * Keeps the player's choices in two small INI files of one folder, one for the delay and one for
 * the statistics window's size. Both are read by readOurLines, which passes the bytes to
 * configurationLines and gives up the whole file on one foreign line; generalKeyLine then finds a
 * key among the lines. A change goes the other way, through withGeneralValue and then
 * saveOurLines. A refusal of the delay's file stays in m_refusal and stops later reads and writes
 * of it by the same object, while the window size methods hold theirs in a local variable and look
 * at their file afresh on each call.
 */
#include "storage/user_configuration.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/problem_report.h"
#include "storage/data_folder.h"
#include "storage/file_locations.h"

namespace storage {
namespace {

const std::string RandomDelayKey = "randomDelay";
const std::string GeneralSection = "[General]";

// Drops blanks at both ends, '\r' among them, so the lines of a file with CRLF ends are recognised
// too. The result is a view into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Expects trimmed text. The size test comes first because front() and back() may not be called on
// an empty view.
bool isSection(std::string_view line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }

// The key of a key=value line; empty for any other line.
std::string_view keyOf(std::string_view line)
{
    // The first '=' divides the line, so a value may hold more of them: "a=b=c" has the key "a"
    // and the value "b=c".
    const auto equals = line.find('=');
    return equals == std::string_view::npos ? std::string_view() : trimmed(line.substr(0, equals));
}

// For lines known to hold '=', such as those generalKeyLine finds. Without one, npos + 1 wraps to
// 0 and the whole line comes back.
std::string_view valueOf(std::string_view line) { return trimmed(line.substr(line.find('=') + 1)); }

bool isKey(std::string_view key)
{
    const auto keyCharacter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
               || c == '.' || c == '%' || c == '\\';
    };
    // The empty key must fail here: keyOf gives it both for a line without '=' and for one like
    // "=5", and configurationLines counts on this to reject them.
    return !key.empty() && std::all_of(key.begin(), key.end(), keyCharacter);
}

// Keys before any section are in [General] too, as QSettings reads them.
std::optional<std::size_t> generalKeyLine(const std::vector<std::string>& lines, const std::string& key)
{
    bool inGeneral = true;
    // The first match wins and later duplicates are left alone. With the lines "a=1", "[Other]",
    // "b=2", "[General]", "c=3", the key a is found at 0 and c at 4, but b is not found, being in
    // another section.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = trimmed(lines[i]);
        if (isSection(line))
            inGeneral = line == GeneralSection;
        else if (inGeneral && keyOf(line) == key)
            return i;
    }
    return std::nullopt;
}

std::string reasonForKind(platform::EntryKind kind)
{
    return kind == platform::EntryKind::Folder ? "это папка" : "это не обычный файл";
}

void reportUnread(const std::string& path, const std::string& why)
{
    platform::reportOnce("configuration read",
                         "не прочитан «" + path + "» (" + why + "); задержка перекраски постоянная");
}

void reportUnsaved(const std::string& path, const std::string& why)
{
    platform::reportOnce("configuration save",
                         "не сохранён «" + path + "» (" + why + "); выбор задержки действует до выхода из игры");
}

bool makeFolder(const std::string& folder, std::string& why)
{
    std::error_code error;
    // A folder that is already there is taken as it is; the permissions below are set only on one
    // made here.
    if (std::filesystem::is_directory(folder, error))
        return true;
    // create_directories also returns false, with no error, when the folder has appeared since the
    // check above, so the folder itself is asked again before this counts as a failure.
    if (!std::filesystem::create_directories(folder, error) && !std::filesystem::is_directory(folder)) {
        why = error ? platform::errorText(error.value()) : "папка не создана";
        return false;
    }
    // The program's own folder of the user's configuration is the user's alone.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    return true;
}

}  // namespace

std::optional<std::vector<std::string>> configurationLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const auto end = bytes.find('\n');
        // Without a '\n', end is npos and substr takes all that is left, so a last line with no
        // line end is kept. Both "a=1" and "a=1\n" give one line.
        const std::string_view line = bytes.substr(0, end);
        const std::string_view content = trimmed(line);
        if (!content.empty() && !isSection(content) && !isKey(keyOf(content)))
            return std::nullopt;
        // The untrimmed line is kept, so that spaces and '\r' in the lines that are not changed
        // survive a rewrite.
        lines.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string> withGeneralValue(std::vector<std::string> lines, const std::string& key,
                                          const std::string& value)
{
    const std::string line = key + "=" + value;
    if (const std::optional<std::size_t> at = generalKeyLine(lines, key)) {
        // The whole line is replaced, with any blanks or '\r' around the old value.
        lines[*at] = line;
        return lines;
    }
    const auto section =
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return trimmed(l) == GeneralSection; });
    if (section != lines.end()) {
        // Right after the header, the key is sure to be in [General] whatever sections follow. If
        // the header is the last line, section + 1 is end(), which insert accepts.
        lines.insert(section + 1, line);
        return lines;
    }
    // Keys before the first section are already in [General].
    const auto first =
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return !trimmed(l).empty(); });
    if (first != lines.end() && !isSection(trimmed(*first))) {
        lines.insert(lines.begin(), line);
        return lines;
    }
    // Reached when there are no lines but blank ones, or when another section comes first. The
    // header and the key go in front, so "[Other]", "a=1" becomes "[General]", "randomDelay=true",
    // "[Other]", "a=1" and the old keys keep their section.
    lines.insert(lines.begin(), {GeneralSection, line});
    return lines;
}

UserConfiguration UserConfiguration::forThisUser()
{
    return UserConfiguration(userConfigurationHome(thisProcessEnvironment()));
}

UserConfiguration::UserConfiguration(const std::string& configurationHome)
{
    // m_path stays empty, which the other methods take as "no file": reads give nothing and saves
    // write nothing.
    if (configurationHome.empty())
        return;
    // One slash at the end is dropped, so that the joined path has no double one: "/home/a/"
    // becomes "/home/a".
    const std::string home =
        configurationHome.back() == '/' ? configurationHome.substr(0, configurationHome.size() - 1) : configurationHome;
    m_path = home + "/" + ApplicationId + "/" + UserConfigurationFileName;
}

namespace {

// The lines of our file at path; nothing when it is missing, or when it is
// there but not to be used, with `refusal` saying why.
std::optional<std::vector<std::string>> readOurLines(const std::string& path, std::optional<std::string>& refusal)
{
    platform::EntryKind kind = platform::EntryKind::RegularFile;
    const platform::FileHandle file = platform::openRegularForReading(path, &kind);
    if (!file.valid()) {
        // A kind other than the initial RegularFile means that something else stands at the path,
        // and it is named as the reason. Otherwise the last error decides, and ENOENT sets no
        // refusal: a missing file may still be created by a save.
        if (kind != platform::EntryKind::RegularFile)
            refusal = reasonForKind(kind);
        else if (platform::lastFileError() != ENOENT)
            refusal = platform::lastFileFailure();
        return std::nullopt;
    }
    const long long size = platform::sizeOfFile(file);
    const std::string tooLarge = "больше " + std::to_string(MaxUserConfigurationBytes) + " байт";
    if (size > MaxUserConfigurationBytes) {
        refusal = tooLarge;
        return std::nullopt;
    }
    // One byte over the bound tells a file that grew meanwhile.
    std::string bytes(static_cast<std::size_t>(MaxUserConfigurationBytes) + 1, '\0');
    std::size_t filled = 0;
    // One read may bring less than was asked for, so reading goes on until the end of the file (0)
    // or a full buffer. A file of exactly 65536 bytes leaves the last byte of the buffer unfilled
    // and passes; one more byte fills it and is refused below.
    while (filled < bytes.size()) {
        const long long count = platform::readSome(file, bytes.data() + filled, bytes.size() - filled);
        if (count < 0) {
            refusal = platform::lastFileFailure();
            return std::nullopt;
        }
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    if (filled > static_cast<std::size_t>(MaxUserConfigurationBytes)) {
        refusal = tooLarge;
        return std::nullopt;
    }
    bytes.resize(filled);
    // An empty file gives an empty list, not a refusal, so a save can fill it.
    std::optional<std::vector<std::string>> lines = configurationLines(bytes);
    if (!lines)
        refusal = "это не файл настроек игры";
    return lines;
}

bool isLink(const std::string& path)
{
    // lstat looks at the link itself, where stat would follow it. A missing path is not a link, so
    // a first save can go on.
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Saves the lines to path by a new file moved over the old one, the folder
// made when missing; why not, when it is not saved.
std::optional<std::string> saveOurLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\n";
    std::string why;
    if (!makeFolder(platform::splitPath(path).folder, why))
        return why;
    platform::removeStaleTempFiles(path);
    std::string tempPath;
    platform::FileHandle file = platform::createTempFileBeside(path, tempPath);
    if (!file.valid())
        return platform::lastFileFailure();
    // The order matters: the bytes are written and synced before the move, so that the real name
    // never leads to a half-written file. A failed step skips those after it, and the old file
    // stays.
    bool saved = platform::writeAll(file, bytes.data(), bytes.size()) && platform::syncFile(file);
    file.reset();
    // The move replaces whatever is at the path, a link put there meanwhile
    // included, and never writes into what it leads to.
    saved = saved && platform::replaceFile(tempPath, path);
    if (saved)
        return std::nullopt;
    // Taken before the deletion, which could put an error of its own in place of this one.
    why = platform::lastFileFailure();
    platform::deleteFile(tempPath);
    return why;
}

// The whole number of a [General] key within [least, most].
std::optional<int> generalNumber(const std::vector<std::string>& lines, const std::string& key, int least, int most)
{
    const std::optional<std::size_t> at = generalKeyLine(lines, key);
    if (!at)
        return std::nullopt;
    const std::string_view text = valueOf(lines[*at]);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must take up the whole text: "300px" and an empty value fail, as does a number
    // too large for int. With bounds of 100 and 16384, "99" fails and "100" passes.
    if (error != std::errc() || end != text.data() + text.size() || value < least || value > most)
        return std::nullopt;
    return value;
}

const std::string StatisticsWidthKey = "statisticsWidth";
const std::string StatisticsHeightKey = "statisticsHeight";

}  // namespace

std::optional<std::vector<std::string>> UserConfiguration::readLines()
{
    // Once refused, the file is not opened again by this object, even if it has been put right
    // meanwhile.
    if (m_path.empty() || m_refusal)
        return std::nullopt;
    return readOurLines(m_path, m_refusal);
}

bool UserConfiguration::randomDelay()
{
    const std::optional<std::vector<std::string>> lines = readLines();
    // Tested before the lines, because a refused file and a missing one both give none, and only
    // the refused one is reported.
    if (m_refusal) {
        reportUnread(m_path, *m_refusal);
        return false;
    }
    if (!lines)
        return false;
    const std::optional<std::size_t> at = generalKeyLine(*lines, RandomDelayKey);
    const std::string_view value = at ? valueOf((*lines)[*at]) : std::string_view();
    // Only these exact spellings count, so "True" or "1" is reported as well. This sets no
    // m_refusal: the file is still ours, and setRandomDelay can put the line right.
    if (value != "true" && value != "false") {
        reportUnread(m_path, "нет строки randomDelay=true или randomDelay=false");
        return false;
    }
    return value == "true";
}

void UserConfiguration::setRandomDelay(bool on)
{
    if (m_path.empty()) {
        reportUnsaved("~/.config/" + std::string(ApplicationId) + "/" + UserConfigurationFileName,
                      "нет домашней папки");
        return;
    }
    // A link is never written through, nor replaced: it is the player's.
    if (!m_refusal && isLink(m_path))
        m_refusal = "это символическая ссылка";
    // A missing file starts from no lines. A refused one gives none either, so m_refusal must be
    // tested before the save, or someone else's file would be replaced by ours.
    std::vector<std::string> lines = readLines().value_or(std::vector<std::string>());
    if (m_refusal) {
        reportUnsaved(m_path, *m_refusal);
        return;
    }
    lines = withGeneralValue(std::move(lines), RandomDelayKey, on ? "true" : "false");
    // A failed save is not kept in m_refusal, so the next change tries again.
    if (const std::optional<std::string> why = saveOurLines(m_path, lines))
        reportUnsaved(m_path, *why);
}

std::string UserConfiguration::windowSizesPath() const
{
    // Cuts the delay file's name off the end of m_path, leaving the folder with its slash, and
    // adds the other name.
    return m_path.empty() ? std::string()
                          : m_path.substr(0, m_path.size() - UserConfigurationFileName.size()) + WindowSizesFileName;
}

std::optional<std::pair<int, int>> UserConfiguration::statisticsWindowSize() const
{
    const std::string path = windowSizesPath();
    if (path.empty())
        return std::nullopt;
    std::optional<std::string> refusal;
    const std::optional<std::vector<std::string>> lines = readOurLines(path, refusal);
    if (!lines)
        return std::nullopt;
    // Within what any screen could show.
    const std::optional<int> width = generalNumber(*lines, StatisticsWidthKey, 100, 16384);
    const std::optional<int> height = generalNumber(*lines, StatisticsHeightKey, 100, 16384);
    // Half a size is no use, so one missing or unfit number drops both, without a report.
    if (!width || !height)
        return std::nullopt;
    return std::pair(*width, *height);
}

void UserConfiguration::setStatisticsWindowSize(int width, int height) const
{
    const std::string path = windowSizesPath();
    if (path.empty())
        return;
    std::optional<std::string> refusal;
    if (isLink(path))
        refusal = "это символическая ссылка";
    std::vector<std::string> lines =
        refusal ? std::vector<std::string>() : readOurLines(path, refusal).value_or(std::vector<std::string>());
    if (!refusal) {
        // Both values are set before the one save, so the file never holds a new width with an old
        // height. From no lines, 800 by 600 gives "[General]", "statisticsHeight=600",
        // "statisticsWidth=800": the height is added last, right under the header.
        lines = withGeneralValue(std::move(lines), StatisticsWidthKey, std::to_string(width));
        lines = withGeneralValue(std::move(lines), StatisticsHeightKey, std::to_string(height));
        refusal = saveOurLines(path, lines);
    }
    if (refusal)
        platform::reportOnce("window size save", "не сохранён «" + path + "» (" + *refusal + ")");
}

}  // namespace storage
