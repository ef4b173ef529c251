#pragma once
// The rounds of a history file as UTF-8 CSV (RFC 4180: comma-separated,
// CR LF after every record, a field in double quotes with its quotes
// doubled when it holds a comma, a quote, CR or LF), one record a round:
//   session,started,player,result,ms,field_width,field_height,delay_ms,limit_ms,
//   delay_mode,loss_kind
// `started` is the session's start as 2024-02-01T10:15:07 (empty before
// the first name line); `player` is always quoted (csvNameField); `result` is win or loss; `ms` as the file holds it,
// so an early press with the random delay is negative; the settings fields
// stay empty until a settings line has given them. `delay_ms` is the
// round's own delay: the set one with the fixed delay, the drawn one with
// the random, empty when unknown. `delay_mode` is fixed or random;
// `loss_kind` early, false_start, slow, or empty for a win and where the
// file cannot tell. The new columns come last, so readers of the first
// nine keep working.
// No byte-order mark.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "history/day_figures.h"
#include "history/history_reader.h"

namespace history {

inline constexpr std::string_view RoundsCsvHeader = "session,started,player,result,ms,field_width,field_height,delay_"
                                                    "ms,limit_ms,delay_mode,loss_kind\r\n";

// One field, quoted when it holds a comma, a semicolon (the separator of
// spreadsheets in many locales), a quote, CR or LF.
std::string quotedField(std::string_view text);
std::string csvField(std::string_view text);

// A player's name as a field, safe in any spreadsheet and on a terminal:
// - its control characters as the table view shows them (\e, \xHH, \\);
// - an apostrophe before =, +, -, @, a tab or a CR at the start of the name
//   and after every ; and , in it, since a spreadsheet that splits the
//   line there would take that piece for a formula;
// - always in quotes, so no separator inside it splits it.
std::string csvNameField(std::string_view name);

// The figures by day, one record a player's day in one delay mode:
// `date` as 2024-02-01, `delay_mode` fixed or random, `median_ms` and
// `best_ms` of the day's wins (the median to the half millisecond: 287 or
// 287.5), both empty without a win.
inline constexpr std::string_view DayRowsCsvHeader = "player,date,delay_mode,rounds,wins,median_ms,best_ms\r\n";
// One record, CR LF at its end.
std::string dayRowCsv(const DayRow& row);

// Writes the header and a record for every round it is shown, in blocks,
// so a file of any length takes little memory.
class RoundsCsvWriter : public HistoryVisitor {
public:
    // Receives the text block by block; false when it could not be written,
    // after which nothing more is handed over.
    using Sink = std::function<bool(std::string_view)>;

    explicit RoundsCsvWriter(Sink sink);

    void onSession(const HistorySession& session) override;
    void onSettings(const HistorySettings& settings) override;
    void onRound(const HistorySession& session, const std::optional<HistorySettings>& settings,
                 const HistoryRound& round) override;

    // Hands over what is left (the header at least); false when any block
    // could not be written.
    bool finish();
    bool failed() const { return m_failed; }

private:
    void flush();

    static constexpr std::size_t BlockBytes = 64 * 1024;
    Sink m_sink;
    std::string m_block;
    // The fields of the current session and settings, ready to copy: they
    // change rarely, rounds come often.
    std::string m_sessionFields;
    // Field width and height, and the limit, as the last settings line gave them.
    std::string m_settingsFields;
    std::string m_limitField;
    bool m_failed = false;
};

// What saving a history's rounds as CSV came to.
struct CsvSaveResult {
    bool ok = false;
    // Set when the history could not be read to its end.
    std::optional<HistoryReadStatus> readFailure;
    // Otherwise, when not ok: why the CSV file could not be written.
    std::string writeError;
};

// Reads the history at historyPath with read (readHistoryFile, or a test's)
// and writes its rounds as CSV to csvPath, all or nothing: the file there
// is replaced only once every round is written.
CsvSaveResult saveRoundsCsv(
    const std::string& csvPath, const std::string& historyPath,
    const std::function<HistoryReadStatus(const std::string&, HistoryVisitor&, const HistoryReadOptions&)>& read,
    const HistoryReadOptions& options);

}  // namespace history
