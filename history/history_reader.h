#pragma once
// Reads the history file back: a stream of sessions (a name line opens
// one), settings lines and rounds, handed to a visitor line by line. The
// game itself never reads the file; this is for the statistics only.
//
// What counts as which line (history_lines.h), on the file's code page 1251 bytes:
// - A line ends at CR LF, a lone CR or a lone LF; a last line without an
//   end still counts. An empty line is an unknown line.
// - Win and loss: exactly "   Победа! N миллисекунд!" and
//   "   Поражение! N миллисекунд!"; settings: exactly
//   "   Параметры: dlinax = W; dlinay = H; tim = D; ms = L".
//   Every number is 1 to 10 decimal digits with a value of at most
//   2147483647, as the game writes its 32-bit values; leading zeros are
//   taken. A sign, a blank too many or a larger value makes the line unknown.
// - The delay: "   Задержка случайная: от D до 2D миллисекунд" (the upper
//   bound twice the lower, up to 4294967294) turns the random delay on,
//   "   Задержка постоянная: D миллисекунд" off; a name line turns it off
//   too, since a run starts with the fixed delay and the game writes the
//   random line right after the name when it is on. A file without these
//   lines is all fixed-delay rounds. "   Перекраска через N миллисекунд"
//   (N up to 4294967294) is the drawn delay of the result line right after
//   it; it belongs to no other line. That result is a random-delay round
//   whatever the last delay line said, since two copies of the game may
//   write to one file in two modes; a result without it goes by the last
//   delay line.
// - With the random delay a loss may carry a minus sign, an early press:
//   "   Поражение! -N миллисекунд!". A minus anywhere else (a win, the fixed
//   delay) is no line the game writes, and makes the line unknown.
// - Name: "<name> :> dd.mm.yyyy hh:nn:ss" with the date-time ending the
//   line, a day that exists in that month (years 0001 to 9999), hours
//   00 to 23, minutes and seconds 00 to 59. The name is everything before
//   the last " :> ", so it may itself hold " :> "; it may be empty.
//   Players are told apart by their names, byte for byte.
// - Any line holding a NUL byte, and any line longer than MaxLineBytes, is
//   unknown. Unknown lines are skipped and counted; reading goes on.
// - Results before the first name line belong to session 0, with an empty
//   name and no start. A settings line is in effect for the rounds after
//   it, across later name lines too, since the game keeps its settings
//   from run to run.
// Memory stays bounded whatever the file: it is read in pieces of
// PieceBytes, and a line is kept only up to MaxLineBytes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "history/history_lines.h"
#include "platform/files.h"

namespace history {

struct HistoryDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // "2024-02-01T10:15:07"
    std::string isoText() const;
    friend bool operator==(const HistoryDateTime&, const HistoryDateTime&) = default;
};

struct HistorySession {
    // 0 for the rounds before the first name line, then 1, 2, ... in file order.
    std::uint64_t number = 0;
    std::string player;  // UTF-8
    std::optional<HistoryDateTime> started;
};

// Receives what the reader recognises, in file order. The session and
// settings passed with a round are those in effect for it; the references
// are valid during the call only.
class HistoryVisitor {
public:
    virtual ~HistoryVisitor() = default;
    virtual void onSession(const HistorySession& session) { (void)session; }
    virtual void onSettings(const HistorySettings& settings) { (void)settings; }
    // A random or fixed delay line, with the set delay it names.
    virtual void onDelayMode(DelayMode mode, std::int32_t setDelayMs)
    {
        (void)mode;
        (void)setDelayMs;
    }
    // A drawn delay line; the round after it carries the delay too.
    virtual void onDrawnDelay(std::int64_t delayMs) { (void)delayMs; }
    virtual void onRound(const HistorySession& session, const std::optional<HistorySettings>& settings,
                         const HistoryRound& round) = 0;
};

// Lines of the file, fed in pieces of any size, split and recognised.
class HistoryParser {
public:
    static constexpr std::size_t MaxLineBytes = 4096;

    explicit HistoryParser(HistoryVisitor& visitor);

    void feed(std::string_view bytes);
    // The end of the file: a last line without a line end is taken.
    void finish();

    std::uint64_t lines() const { return m_lines; }
    std::uint64_t skippedLines() const { return m_skipped; }

private:
    void keepPartial(const char* bytes, std::size_t length);
    void takePartial();
    void takeLine(const char* line, std::size_t length);
    bool takeResult(const char* line, std::size_t length, std::optional<std::int64_t> drawnDelayMs);
    bool takeSettings(const char* line, std::size_t length);
    bool takeDelay(const char* line, std::size_t length);
    bool takeName(const char* line, std::size_t length);

    HistoryVisitor& m_visitor;
    HistorySession m_session;
    std::optional<HistorySettings> m_settings;
    DelayMode m_delayMode = DelayMode::Fixed;
    // The set delay, from the last settings or delay line.
    std::optional<std::int32_t> m_setDelayMs;
    // From a drawn delay line, for the line right after it only.
    std::optional<std::int64_t> m_drawnDelayMs;
    // The start of a line that runs on into the next piece.
    std::string m_partial;
    bool m_partialTooLong = false;
    // The last piece ended with a CR: an LF opening the next one belongs to it.
    bool m_afterCr = false;
    std::uint64_t m_lines = 0;
    std::uint64_t m_skipped = 0;
};

struct HistoryReadStatus {
    enum class Outcome { Read, Missing, NotAFile, NotReadable, ReadError, Cancelled };
    Outcome result = Outcome::Read;
    int errorNumber = 0;  // errno of the failed step, 0 when none
    // For NotAFile: what stands at the path (a folder, a pipe, a device).
    platform::EntryKind entry = platform::EntryKind::RegularFile;
    std::uint64_t lines = 0;
    std::uint64_t skippedLines = 0;
    std::uint64_t bytesRead = 0;

    bool ok() const { return result == Outcome::Read; }
    // A sentence for the user (Russian, UTF-8) naming the path; empty when read.
    std::string message(const std::string& path) const;
};

struct HistoryReadOptions {
    // Called now and then with the bytes read so far and the file's size
    // (0 when unknown), and once more at the end.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
    // Checked between pieces; set from another thread to stop early.
    const std::atomic<bool>* cancel = nullptr;
};

constexpr std::size_t PieceBytes = 64 * 1024;

// Reads the whole file through a parser. Holds no lock on the file, so the
// game can go on appending meanwhile; a last line caught half-written is
// unknown. Reading stops at a read error, with what came before kept.
// Only a regular file, or a link to one, is read: a folder, a named pipe
// or a device at the path is refused at once (NotAFile), before anything
// could block or run on without end.
HistoryReadStatus readHistoryFile(const std::string& path, HistoryVisitor& visitor,
                                  const HistoryReadOptions& options = {});

}  // namespace history
