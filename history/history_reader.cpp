/*
 * Reads a history file in pieces, cuts the bytes into lines and tells a visitor what each
 * recognised line means. The parser carries state from line to line: the session, the settings,
 * the delay mode and a drawn delay that lasts for one line. Recognition compares raw code page
 * 1251 bytes, and only a player's name is converted to UTF-8. Whoever drives the parser feeds the
 * pieces in file order and calls finish once the true end is reached; the file reading function
 * does so and reports how it went.
 */
#include "history/history_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/cp1251.h"
#include "platform/files.h"
#include "platform/integer_text.h"
#include "platform/problem_report.h"
#include "storage/text_file_store.h"

namespace history {
namespace {

// The fixed parts of the lines, as the file holds them (code page 1251).
struct LineParts {
    std::string win = platform::utf8ToCp1251(WinStart);
    std::string loss = platform::utf8ToCp1251(LossStart);
    std::string milliseconds = platform::utf8ToCp1251(ReactionEnd);
    std::string settings = platform::utf8ToCp1251(SettingsStart);
    std::string height = platform::utf8ToCp1251(FieldHeightPart);
    std::string delay = platform::utf8ToCp1251(RecolorDelayPart);
    std::string limit = platform::utf8ToCp1251(ReactionLimitPart);
    std::string nameEnd = platform::utf8ToCp1251(NameSeparator);
    std::string random = platform::utf8ToCp1251(RandomDelayStart);
    std::string randomMiddle = platform::utf8ToCp1251(RandomDelayMiddle);
    std::string fixed = platform::utf8ToCp1251(FixedDelayStart);
    std::string drawn = platform::utf8ToCp1251(DrawnDelayStart);
    std::string delayEnd = platform::utf8ToCp1251(DelayEnd);
};

// The parts are converted once, on the first call, even when two threads arrive together. Later
// calls only hand out the reference.
const LineParts& lineParts()
{
    // Never destroyed: a reading left running while the program ends still uses it.
    static const LineParts& parts = *new LineParts;
    return parts;
}

// Advances p past `part` when the text at p starts with it.
bool skip(const char*& p, const char* end, const std::string& part)
{
    // The length is compared first, so memcmp stays inside the line. On a mismatch p does not
    // move, which lets callers try one opening after another from the same place.
    if (static_cast<std::size_t>(end - p) < part.size() || std::memcmp(p, part.data(), part.size()) != 0)
        return false;
    p += part.size();
    return true;
}

constexpr std::int64_t MaxInt32 = 2147483647;
// The delays of the random mode reach twice the largest set delay.
constexpr std::int64_t MaxDelayMs = 2 * MaxInt32;

// 1 to 10 digits with a value of at most max.
bool number(const char*& p, const char* end, std::int64_t max, std::int64_t& value)
{
    std::int64_t n = 0;
    const char* const start = p;
    while (p < end && *p >= '0' && *p <= '9') {
        // An eleventh digit is refused before it is added, so n stays at or below 9999999999 and
        // cannot overflow 64 bits. Leading zeros use up digits too: "0000000007" is 7, but one
        // more zero fails.
        if (p - start == 10)
            return false;
        n = n * 10 + (*p - '0');
        ++p;
    }
    // On failure p may already stand past the digits while value is untouched, so a caller has to
    // give up the line rather than try again from p.
    if (p == start || n > max)
        return false;
    value = n;
    return true;
}

bool number(const char*& p, const char* end, std::int32_t& value)
{
    std::int64_t n = 0;
    if (!number(p, end, MaxInt32, n))
        return false;
    value = static_cast<std::int32_t>(n);
    return true;
}

// Does not check the length: the caller must know that count bytes are there.
bool digits(const char* p, int count, int& value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        value = value * 10 + (p[i] - '0');
    }
    return true;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month)
{
    // Indexed by month - 1, so the month has to be 1 to 12 before the call.
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : Days[month - 1];
}

// "dd.mm.yyyy hh:nn:ss", DateTimeTextBytes long.
bool parseDateTime(const char* p, HistoryDateTime& t)
{
    // Reads fixed positions up to p[18]; takeName makes sure that many bytes remain.
    if (p[2] != '.' || p[5] != '.' || p[10] != ' ' || p[13] != ':' || p[16] != ':')
        return false;
    if (!digits(p, 2, t.day) || !digits(p + 3, 2, t.month) || !digits(p + 6, 4, t.year) || !digits(p + 11, 2, t.hour)
        || !digits(p + 14, 2, t.minute) || !digits(p + 17, 2, t.second))
        return false;
    // The month's range is tested before daysInMonth uses it as an index. 29.02.2023 fails here,
    // since that February has 28 days, while 29.02.2024 passes. On failure t may be partly filled.
    return t.year >= 1 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= daysInMonth(t.year, t.month)
           && t.hour <= 23 && t.minute <= 59 && t.second <= 59;
}

const char* entryText(platform::EntryKind kind)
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

std::string errorText(int errorNumber) { return errorNumber ? " (" + platform::errorText(errorNumber) + ")" : ""; }

}  // namespace

std::string HistoryDateTime::isoText() const
{
    using platform::zeroPadded;
    return zeroPadded(year, 4) + '-' + zeroPadded(month, 2) + '-' + zeroPadded(day, 2) + 'T' + zeroPadded(hour, 2) + ':'
           + zeroPadded(minute, 2) + ':' + zeroPadded(second, 2);
}

// The visitor is kept by reference and must outlive the parser. The reserved room covers the
// longest partial line ever kept, so appending to it needs no new allocation.
HistoryParser::HistoryParser(HistoryVisitor& visitor) : m_visitor(visitor) { m_partial.reserve(MaxLineBytes); }

// A line that lies whole within one piece is taken straight from the caller's bytes; only one that
// crosses a piece's end is gathered in m_partial. How the file is cut into pieces does not change
// the result.
void HistoryParser::feed(std::string_view bytes)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // An empty piece leaves the flag standing for the next one.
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
        // A null lf with lfKnown set means the rest of the piece holds no LF, so the search is not
        // repeated. An lf behind p has been used up, and the next one is looked for.
        if (!lfKnown || (lf && lf < p)) {
            lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            lfKnown = true;
        }
        const char* const stop = lf ? lf : end;
        // Looks for a CR only before the next LF, so whichever comes first ends the line.
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
        const char* const lineEnd = cr ? cr : lf;
        if (!lineEnd) {
            keepPartial(p, static_cast<std::size_t>(end - p));
            return;
        }
        // Both are tested because an overlong partial line has been emptied and only its flag
        // remains.
        if (m_partial.empty() && !m_partialTooLong) {
            takeLine(p, static_cast<std::size_t>(lineEnd - p));
        } else {
            keepPartial(p, static_cast<std::size_t>(lineEnd - p));
            takePartial();
        }
        p = lineEnd + 1;
        // CR LF is one line end. When the CR is the piece's last byte the LF may still come, as in
        // "ab\r" followed by "\ncd"; without the flag that LF would count as an empty, skipped
        // line.
        if (*lineEnd == '\r') {
            if (p == end)
                m_afterCr = true;
            else if (*p == '\n')
                ++p;
        }
    }
}

void HistoryParser::finish()
{
    // A file that ends with a line end leaves nothing here, so no extra line is counted.
    if (!m_partial.empty() || m_partialTooLong)
        takePartial();
    m_afterCr = false;
}

void HistoryParser::keepPartial(const char* bytes, std::size_t length)
{
    if (m_partialTooLong)
        return;
    // The bound is on the whole line: 4000 bytes held and 96 more are kept, 97 more are not. From
    // then on the bytes are dropped until the line ends, and takePartial counts it once as
    // skipped.
    if (m_partial.size() + length > MaxLineBytes) {
        m_partial.clear();
        m_partialTooLong = true;
        return;
    }
    m_partial.append(bytes, length);
}

void HistoryParser::takePartial()
{
    if (m_partialTooLong) {
        ++m_lines;
        ++m_skipped;
        // This line does not go through takeLine, so the drawn delay has to be dropped here;
        // otherwise it would pass over the overlong line to a later result.
        m_drawnDelayMs.reset();
    } else {
        takeLine(m_partial.data(), m_partial.size());
    }
    // Cleared only after takeLine, which reads the line from this very buffer.
    m_partial.clear();
    m_partialTooLong = false;
}

void HistoryParser::takeLine(const char* line, std::size_t length)
{
    ++m_lines;
    // Taken out before the line is recognised, so the delay lasts one line whatever that line is.
    // After a drawn delay of 3000 and then a settings line, the next result gets none. takeDelay
    // may set a new one for the line to come.
    const std::optional<std::int64_t> drawnDelayMs = std::exchange(m_drawnDelayMs, std::nullopt);
    // Needed for lines found whole within a piece, which keepPartial never measured.
    if (length <= MaxLineBytes) {
        // Every line but a name begins with three blanks; a name seldom does.
        if (length > 3 && line[0] == ' ' && line[1] == ' ' && line[2] == ' '
            && (takeResult(line, length, drawnDelayMs) || takeSettings(line, length) || takeDelay(line, length)))
            return;
        // Also tried for a line with three leading blanks that matched nothing else, since a
        // player's name may begin with blanks.
        if (takeName(line, length))
            return;
    }
    ++m_skipped;
}

bool HistoryParser::takeResult(const char* line, std::size_t length, std::optional<std::int64_t> drawnDelayMs)
{
    const LineParts& parts = lineParts();
    const char* p = line;
    const char* const end = line + length;
    HistoryRound round;
    if (skip(p, end, parts.win))
        round.result = RoundResult::Win;
    else if (skip(p, end, parts.loss))
        round.result = RoundResult::Loss;
    else
        return false;
    // A result right after its drawn delay is a random round whatever the
    // last mode line says: that line may be another copy's.
    const DelayMode mode = drawnDelayMs ? DelayMode::Random : m_delayMode;
    // For a win or the fixed delay the minus is left in place, and number then fails on it.
    const bool minus = round.result == RoundResult::Loss && mode == DelayMode::Random && p < end && *p == '-';
    if (minus)
        ++p;
    // No member has changed up to here, so a line refused now can still be tried as another kind.
    if (!number(p, end, round.reactionMs) || !skip(p, end, parts.milliseconds) || p != end)
        return false;
    round.delayMode = mode;
    // Without a drawn delay line the round's delay stays empty: the set delay is only the lower
    // bound of a random one.
    if (mode == DelayMode::Random)
        round.delayMs = drawnDelayMs;
    else if (m_setDelayMs)
        round.delayMs = *m_setDelayMs;
    if (round.result == RoundResult::Loss)
        round.lossKind = lossKindOf(mode, round.reactionMs, minus,
                                    m_settings ? std::optional(m_settings->reactionLimitMs) : std::nullopt);
    m_visitor.onRound(m_session, m_settings, round);
    return true;
}

bool HistoryParser::takeSettings(const char* line, std::size_t length)
{
    const LineParts& parts = lineParts();
    const char* p = line;
    const char* const end = line + length;
    HistorySettings s;
    if (!skip(p, end, parts.settings) || !number(p, end, s.fieldWidth) || !skip(p, end, parts.height)
        || !number(p, end, s.fieldHeight) || !skip(p, end, parts.delay) || !number(p, end, s.recolorDelayMs)
        || !skip(p, end, parts.limit) || !number(p, end, s.reactionLimitMs) || p != end)
        return false;
    // Stored only once the whole line has matched, so a damaged line leaves the earlier settings
    // in force. The delay mode is not touched.
    m_settings = s;
    m_setDelayMs = s.recolorDelayMs;
    m_visitor.onSettings(s);
    return true;
}

bool HistoryParser::takeDelay(const char* line, std::size_t length)
{
    const LineParts& parts = lineParts();
    const char* p = line;
    const char* const end = line + length;
    std::int64_t value = 0;
    if (skip(p, end, parts.drawn)) {
        if (!number(p, end, MaxDelayMs, value) || !skip(p, end, parts.delayEnd) || p != end)
            return false;
        m_drawnDelayMs = value;
        m_visitor.onDrawnDelay(value);
        return true;
    }
    DelayMode mode = DelayMode::Fixed;
    if (skip(p, end, parts.random)) {
        std::int64_t upper = 0;
        // The bound is compared in 64 bits: "1000 до 2000" passes, "1000 до 1999" makes the line
        // unknown.
        if (!number(p, end, MaxInt32, value) || !skip(p, end, parts.randomMiddle) || !number(p, end, MaxDelayMs, upper)
            || upper != 2 * value)
            return false;
        mode = DelayMode::Random;
    } else if (!skip(p, end, parts.fixed) || !number(p, end, MaxInt32, value)) {
        return false;
    }
    if (!skip(p, end, parts.delayEnd) || p != end)
        return false;
    m_delayMode = mode;
    // Replaces the delay from the last settings line, while m_settings keeps its own. The cast is
    // exact, as number held the value to MaxInt32.
    m_setDelayMs = static_cast<std::int32_t>(value);
    m_visitor.onDelayMode(mode, static_cast<std::int32_t>(value));
    return true;
}

bool HistoryParser::takeName(const char* line, std::size_t length)
{
    const std::string& separator = lineParts().nameEnd;
    // Keeps the unsigned subtraction below from wrapping. The shortest line that passes has 4 + 19
    // = 23 bytes and an empty name.
    if (length < separator.size() + DateTimeTextBytes)
        return false;
    // Counted from the end of the line, so the last separator is the one that divides: a 29-byte
    // line with the name "a :> b" gives 29 - 4 - 19 = 6.
    const std::size_t nameLength = length - separator.size() - DateTimeTextBytes;
    HistoryDateTime started;
    if (std::memcmp(line + nameLength, separator.data(), separator.size()) != 0
        || !parseDateTime(line + nameLength + separator.size(), started) || std::memchr(line, '\0', length))
        return false;
    // The same name again opens a new session with its own number.
    m_session.number += 1;
    m_session.player = platform::cp1251ToUtf8(std::string_view(line, nameLength));
    m_session.started = started;
    // A run starts with the fixed delay; the random one says so right after the name.
    m_delayMode = DelayMode::Fixed;
    m_visitor.onSession(m_session);
    return true;
}

std::string HistoryReadStatus::message(const std::string& path) const
{
    switch (result) {
    case Outcome::Read:
        return {};
    case Outcome::Missing:
        return "Файл истории не найден: " + path;
    case Outcome::NotAFile:
        return "Файл истории не открывается: " + path + " (" + entryText(entry) + ", а не файл)";
    case Outcome::NotReadable:
        return "Файл истории не открывается: " + path + errorText(errorNumber);
    case Outcome::ReadError:
        return "Файл истории прочитан не до конца: " + path + errorText(errorNumber);
    case Outcome::Cancelled:
        return "Чтение файла истории прервано: " + path;
    }
    return {};
}

HistoryReadStatus readHistoryFile(const std::string& path, HistoryVisitor& visitor, const HistoryReadOptions& options)
{
    using Outcome = HistoryReadStatus::Outcome;
    HistoryReadStatus status;
    // Stays RegularFile unless the open call reports another kind, which is how the failure branch
    // tells a refused entry from a file that would not open.
    platform::EntryKind refused = platform::EntryKind::RegularFile;
    // The file the game writes, whatever the letter case of its name.
    const platform::FileHandle file =
        platform::openRegularForReading(storage::findFileInFolder(path).value_or(path), &refused);
    if (!file.valid()) {
        status.entry = refused;
        if (refused != platform::EntryKind::RegularFile)
            status.result = Outcome::NotAFile;
        else
            status.result = platform::lastFileError() == ENOENT ? Outcome::Missing : Outcome::NotReadable;
        status.errorNumber = platform::lastFileError();
        return status;
    }
    const long long size = platform::sizeOfFile(file);
    // The size is taken once, so when the game appends meanwhile, the bytes read can exceed this
    // total.
    const std::uint64_t total = size > 0 ? static_cast<std::uint64_t>(size) : 0;

    HistoryParser parser(visitor);
    // One buffer serves every read; the parser copies the part of a line it must keep before the
    // next read overwrites it.
    std::vector<char> piece(PieceBytes);
    constexpr std::uint64_t ProgressStepBytes = 1u << 20;
    std::uint64_t reportedAt = 0;
    for (;;) {
        // Relaxed order is enough, since the flag guards no other data. It is looked at before
        // each read, so a flag set beforehand stops the reading with no bytes read.
        if (options.cancel && options.cancel->load(std::memory_order_relaxed)) {
            status.result = Outcome::Cancelled;
            break;
        }
        const long long count = platform::readSome(file, piece.data(), piece.size());
        if (count < 0) {
            status.result = Outcome::ReadError;
            status.errorNumber = platform::lastFileError();
            break;
        }
        if (count == 0)
            break;
        parser.feed(std::string_view(piece.data(), static_cast<std::size_t>(count)));
        status.bytesRead += static_cast<std::uint64_t>(count);
        // The step is 1 MiB, which is 16 full pieces, so the callback does not run for each piece.
        if (options.progress && status.bytesRead - reportedAt >= ProgressStepBytes) {
            reportedAt = status.bytesRead;
            options.progress(status.bytesRead, total);
        }
    }
    // After a cancel or a read error the held bytes are a line cut short, not the file's last one,
    // so they are neither taken nor counted.
    if (status.ok())
        parser.finish();
    status.lines = parser.lines();
    status.skippedLines = parser.skippedLines();
    // Runs after a cancel or a read error too, but not when the open failed, since that returns
    // earlier.
    if (options.progress)
        options.progress(status.bytesRead, total);
    return status;
}

}  // namespace history
