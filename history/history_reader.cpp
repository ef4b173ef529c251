#include "history/history_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/cp1251.h"
#include "platform/files.h"

namespace history {
namespace {

// The fixed parts of the lines, as the file holds them (code page 1251).
struct LineParts {
    std::string Win = platform::utf8ToCp1251(WinStart);
    std::string Loss = platform::utf8ToCp1251(LossStart);
    std::string Milliseconds = platform::utf8ToCp1251(ReactionEnd);
    std::string Settings = platform::utf8ToCp1251(SettingsStart);
    std::string Height = platform::utf8ToCp1251(FieldHeightPart);
    std::string Delay = platform::utf8ToCp1251(RecolorDelayPart);
    std::string Limit = platform::utf8ToCp1251(ReactionLimitPart);
    std::string NameEnd = platform::utf8ToCp1251(NameSeparator);
};

const LineParts& Parts()
{
    // Never destroyed: a reading left running while the program ends still uses it.
    static const LineParts& parts = *new LineParts;
    return parts;
}

// Advances p past `part` when the text at p starts with it.
bool Skip(const char*& p, const char* end, const std::string& part)
{
    if (static_cast<std::size_t>(end - p) < part.size() || std::memcmp(p, part.data(), part.size()) != 0)
        return false;
    p += part.size();
    return true;
}

// 1 to 10 digits with a value that fits a signed 32-bit number.
bool Number(const char*& p, const char* end, std::int32_t& value)
{
    std::uint64_t n = 0;
    const char* const start = p;
    while (p < end && *p >= '0' && *p <= '9') {
        if (p - start == 10)
            return false;
        n = n * 10 + static_cast<unsigned>(*p - '0');
        ++p;
    }
    if (p == start || n > 2147483647u)
        return false;
    value = static_cast<std::int32_t>(n);
    return true;
}

bool Digits(const char* p, int count, int& value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        value = value * 10 + (p[i] - '0');
    }
    return true;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// "dd.mm.yyyy hh:nn:ss", DateTimeTextBytes long.
bool ParseDateTime(const char* p, HistoryDateTime& t)
{
    if (p[2] != '.' || p[5] != '.' || p[10] != ' ' || p[13] != ':' || p[16] != ':')
        return false;
    if (!Digits(p, 2, t.Day) || !Digits(p + 3, 2, t.Month) || !Digits(p + 6, 4, t.Year) || !Digits(p + 11, 2, t.Hour)
        || !Digits(p + 14, 2, t.Minute) || !Digits(p + 17, 2, t.Second))
        return false;
    return t.Year >= 1 && t.Month >= 1 && t.Month <= 12 && t.Day >= 1 && t.Day <= DaysInMonth(t.Year, t.Month)
           && t.Hour <= 23 && t.Minute <= 59 && t.Second <= 59;
}

struct ClosedAtEnd {
    int File;
    ~ClosedAtEnd() { platform::closeFile(File); }
};

const char* EntryText(platform::EntryKind kind)
{
    switch (kind) {
    case platform::EntryKind::Folder:
        return "папка";
    case platform::EntryKind::Pipe:
        return "именованный канал";
    case platform::EntryKind::Device:
        return "устройство";
    case platform::EntryKind::RegularFile:
    case platform::EntryKind::Other:
        break;
    }
    return "особый объект";
}

std::string ErrorText(int errorNumber) { return errorNumber ? std::string(" (") + std::strerror(errorNumber) + ")" : ""; }

}  // namespace

std::string HistoryDateTime::IsoText() const
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", Year, Month, Day, Hour, Minute, Second);
    return text;
}

HistoryParser::HistoryParser(HistoryVisitor& visitor) : m_visitor(visitor) { m_partial.reserve(MaxLineBytes); }

void HistoryParser::Feed(std::string_view bytes)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    if (m_afterCr && p < end) {
        m_afterCr = false;
        if (*p == '\n')
            ++p;
    }
    // The next LF is remembered, so a file of lone CRs is not scanned to
    // the end of the piece for every line.
    const char* lf = nullptr;
    bool lfKnown = false;
    while (p < end) {
        if (!lfKnown || (lf && lf < p)) {
            lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            lfKnown = true;
        }
        const char* const stop = lf ? lf : end;
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
        const char* const lineEnd = cr ? cr : lf;
        if (!lineEnd) {
            KeepPartial(p, static_cast<std::size_t>(end - p));
            return;
        }
        if (m_partial.empty() && !m_partialTooLong) {
            TakeLine(p, static_cast<std::size_t>(lineEnd - p));
        } else {
            KeepPartial(p, static_cast<std::size_t>(lineEnd - p));
            TakePartial();
        }
        p = lineEnd + 1;
        if (*lineEnd == '\r') {
            if (p == end)
                m_afterCr = true;
            else if (*p == '\n')
                ++p;
        }
    }
}

void HistoryParser::Finish()
{
    if (!m_partial.empty() || m_partialTooLong)
        TakePartial();
    m_afterCr = false;
}

void HistoryParser::KeepPartial(const char* bytes, std::size_t length)
{
    if (m_partialTooLong)
        return;
    if (m_partial.size() + length > MaxLineBytes) {
        m_partial.clear();
        m_partialTooLong = true;
        return;
    }
    m_partial.append(bytes, length);
}

void HistoryParser::TakePartial()
{
    if (m_partialTooLong) {
        ++m_lines;
        ++m_skipped;
    } else {
        TakeLine(m_partial.data(), m_partial.size());
    }
    m_partial.clear();
    m_partialTooLong = false;
}

void HistoryParser::TakeLine(const char* line, std::size_t length)
{
    ++m_lines;
    if (length <= MaxLineBytes) {
        // Results and settings lines begin with three blanks; a name seldom does.
        if (length > 3 && line[0] == ' ' && line[1] == ' ' && line[2] == ' '
            && (TakeResult(line, length) || TakeSettings(line, length)))
            return;
        if (TakeName(line, length))
            return;
    }
    ++m_skipped;
}

bool HistoryParser::TakeResult(const char* line, std::size_t length)
{
    const LineParts& parts = Parts();
    const char* p = line;
    const char* const end = line + length;
    HistoryRound round;
    if (Skip(p, end, parts.Win))
        round.Result = RoundResult::Win;
    else if (Skip(p, end, parts.Loss))
        round.Result = RoundResult::Loss;
    else
        return false;
    if (!Number(p, end, round.ReactionMs) || !Skip(p, end, parts.Milliseconds) || p != end)
        return false;
    m_visitor.OnRound(m_session, m_settings, round);
    return true;
}

bool HistoryParser::TakeSettings(const char* line, std::size_t length)
{
    const LineParts& parts = Parts();
    const char* p = line;
    const char* const end = line + length;
    HistorySettings s;
    if (!Skip(p, end, parts.Settings) || !Number(p, end, s.FieldWidth) || !Skip(p, end, parts.Height)
        || !Number(p, end, s.FieldHeight) || !Skip(p, end, parts.Delay) || !Number(p, end, s.RecolorDelayMs)
        || !Skip(p, end, parts.Limit) || !Number(p, end, s.ReactionLimitMs) || p != end)
        return false;
    m_settings = s;
    m_visitor.OnSettings(s);
    return true;
}

bool HistoryParser::TakeName(const char* line, std::size_t length)
{
    const std::string& separator = Parts().NameEnd;
    if (length < separator.size() + DateTimeTextBytes)
        return false;
    const std::size_t nameLength = length - separator.size() - DateTimeTextBytes;
    HistoryDateTime started;
    if (std::memcmp(line + nameLength, separator.data(), separator.size()) != 0
        || !ParseDateTime(line + nameLength + separator.size(), started) || std::memchr(line, '\0', length))
        return false;
    m_session.Number += 1;
    m_session.Player = platform::cp1251ToUtf8(std::string_view(line, nameLength));
    m_session.Started = started;
    m_visitor.OnSession(m_session);
    return true;
}

std::string HistoryReadStatus::Message(const std::string& path) const
{
    switch (Result) {
    case Outcome::Read:
        return {};
    case Outcome::Missing:
        return "Файл истории не найден: " + path;
    case Outcome::NotAFile:
        return "Файл истории не открывается: " + path + " (" + EntryText(Entry) + ", а не файл)";
    case Outcome::NotReadable:
        return "Файл истории не открывается: " + path + ErrorText(ErrorNumber);
    case Outcome::ReadError:
        return "Файл истории прочитан не до конца: " + path + ErrorText(ErrorNumber);
    case Outcome::Cancelled:
        return "Чтение файла истории прервано: " + path;
    }
    return {};
}

HistoryReadStatus ReadHistoryFile(const std::string& path, HistoryVisitor& visitor, const HistoryReadOptions& options)
{
    using Outcome = HistoryReadStatus::Outcome;
    HistoryReadStatus status;
    platform::EntryKind refused = platform::EntryKind::RegularFile;
    const int file = platform::openRegularForReading(path, &refused);
    if (file == platform::InvalidFile) {
        status.Entry = refused;
        if (refused != platform::EntryKind::RegularFile)
            status.Result = Outcome::NotAFile;
        else
            status.Result = platform::lastFileError() == ENOENT ? Outcome::Missing : Outcome::NotReadable;
        status.ErrorNumber = platform::lastFileError();
        return status;
    }
    const ClosedAtEnd closer{file};
    const long long size = platform::sizeOfFile(file);
    const std::uint64_t total = size > 0 ? static_cast<std::uint64_t>(size) : 0;

    HistoryParser parser(visitor);
    std::vector<char> piece(PieceBytes);
    constexpr std::uint64_t ProgressStepBytes = 1u << 20;
    std::uint64_t reportedAt = 0;
    for (;;) {
        if (options.Cancel && options.Cancel->load(std::memory_order_relaxed)) {
            status.Result = Outcome::Cancelled;
            break;
        }
        const long long count = platform::readSome(file, piece.data(), piece.size());
        if (count < 0) {
            status.Result = Outcome::ReadError;
            status.ErrorNumber = platform::lastFileError();
            break;
        }
        if (count == 0)
            break;
        parser.Feed(std::string_view(piece.data(), static_cast<std::size_t>(count)));
        status.BytesRead += static_cast<std::uint64_t>(count);
        if (options.Progress && status.BytesRead - reportedAt >= ProgressStepBytes) {
            reportedAt = status.BytesRead;
            options.Progress(status.BytesRead, total);
        }
    }
    if (status.Ok())
        parser.Finish();
    status.Lines = parser.Lines();
    status.SkippedLines = parser.SkippedLines();
    if (options.Progress)
        options.Progress(status.BytesRead, total);
    return status;
}

}  // namespace history
