/*
 * Turns history rounds into CSV text and saves it to a file. The reader's callbacks drive the
 * writer: those for session and settings only refresh ready-made field strings, and the one for a
 * round copies them into a block that goes to the sink once it is large enough. finish() has to
 * come after the last round, since the tail of the block leaves through it. saveRoundsCsv joins
 * the reader, the writer and a QSaveFile.
 */
#include "history/rounds_csv.h"

#include <charconv>

#include <QSaveFile>
#include <QString>

#include "platform/terminal_text.h"

namespace history {
namespace {

void appendNumber(std::string& out, std::uint64_t value)
{
    // The longest 64-bit value takes 20 characters, so to_chars cannot run out of room and its
    // error code needs no check.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void appendNumber(std::string& out, std::int64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// The text ends with a comma, so the round's result can be appended straight after it.
std::string sessionFields(const HistorySession& session)
{
    std::string fields;
    appendNumber(fields, session.number);
    fields += ',';
    if (session.started)
        fields += session.started->isoText();
    fields += ',';
    fields += csvNameField(session.player);
    fields += ',';
    return fields;
}

std::string_view lossKindField(LossKind kind)
{
    switch (kind) {
    case LossKind::Early:
        return "early";
    case LossKind::FalseStart:
        return "false_start";
    case LossKind::Slow:
        return "slow";
    case LossKind::None:
    case LossKind::Unclear:
        break;
    }
    return {};
}

}  // namespace

std::string quotedField(std::string_view text)
{
    std::string field = "\"";
    for (const char ch : text) {
        if (ch == '"')
            field += '"';
        field += ch;
    }
    field += '"';
    return field;
}

std::string csvField(std::string_view text)
{
    if (text.find_first_of(",;\"\r\n") == std::string_view::npos)
        return std::string(text);
    return quotedField(text);
}

// cellStart stays true across spaces after a separator, since a formula may follow them: in "a;
// =1" the semicolon sets it, the space keeps it, and the result is "a; '=1". A space in the middle
// of a word does not set it.
std::string csvNameField(std::string_view name)
{
    std::string guarded;
    bool cellStart = true;
    for (const char ch : platform::visibleControls(name)) {
        if (cellStart && std::string_view("=+-@\t\r").find(ch) != std::string_view::npos)
            guarded += '\'';
        guarded += ch;
        cellStart = ch == ';' || ch == ',' || (cellStart && ch == ' ');
    }
    return quotedField(guarded);
}

std::string dayRowCsv(const DayRow& row)
{
    std::string record = csvNameField(row.player);
    record += ',';
    record += row.day.isoText();
    record += row.mode == DelayMode::Random ? ",random," : ",fixed,";
    appendNumber(record, row.rounds);
    record += ',';
    appendNumber(record, row.wins);
    record += ',';
    if (row.medianMs) {
        // The shortest text that reads back as the value: 287 or 287.5.
        char digits[400];
        // The fixed format keeps exponents out: without it 100000 would come out as 1e+05.
        const auto end =
            std::to_chars(std::begin(digits), std::end(digits), *row.medianMs, std::chars_format::fixed).ptr;
        record.append(digits, end);
    }
    record += ',';
    // Naming std::int64_t picks the signed overload; a plain int would suit both equally and not
    // compile.
    if (row.bestMs)
        appendNumber(record, std::int64_t{*row.bestMs});
    record += "\r\n";
    return record;
}

RoundsCsvWriter::RoundsCsvWriter(Sink sink) : m_sink(std::move(sink)), m_sessionFields(sessionFields({}))
{
    // The size is checked only after a whole record is added, so the extra room takes the record
    // that crosses the limit. A longer one just makes the string grow.
    m_block.reserve(BlockBytes + 1024);
    m_block += RoundsCsvHeader;
    // One comma makes two empty fields, width and height, so a round that comes before any
    // settings still has eleven columns.
    m_settingsFields = ",";
    m_limitField.clear();
}

void RoundsCsvWriter::onSession(const HistorySession& session) { m_sessionFields = sessionFields(session); }

// The limit is kept apart from the width and height because the round's own delay stands between
// them in the record.
void RoundsCsvWriter::onSettings(const HistorySettings& settings)
{
    m_settingsFields.clear();
    appendNumber(m_settingsFields, std::int64_t{settings.fieldWidth});
    m_settingsFields += ',';
    appendNumber(m_settingsFields, std::int64_t{settings.fieldHeight});
    m_limitField.clear();
    appendNumber(m_limitField, std::int64_t{settings.reactionLimitMs});
}

// Relies on onSession and onSettings having been called before the rounds they apply to: the
// fields come from the stored strings, not from the parameters.
void RoundsCsvWriter::onRound(const HistorySession& /*session*/, const std::optional<HistorySettings>& /*settings*/,
                              const HistoryRound& round)
{
    m_block += m_sessionFields;
    m_block += round.result == RoundResult::Win ? "win," : "loss,";
    // An older file's "-0" is written 0: the kind's column says it was early.
    if (writtenWithMinus(round) && round.reactionMs != 0)
        m_block += '-';
    appendNumber(m_block, std::int64_t{round.reactionMs});
    m_block += ',';
    m_block += m_settingsFields;
    m_block += ',';
    // The round's own delay: the drawn one with the random delay.
    if (round.delayMs)
        appendNumber(m_block, *round.delayMs);
    m_block += ',';
    m_block += m_limitField;
    m_block += round.delayMode == DelayMode::Random ? ",random," : ",fixed,";
    m_block += lossKindField(round.lossKind);
    m_block += "\r\n";
    // Checked between records, so a block handed to the sink ends with a complete record.
    if (m_block.size() >= BlockBytes)
        flush();
}

bool RoundsCsvWriter::finish()
{
    flush();
    return !m_failed;
}

// After a failed write the block is still emptied, so memory stays bounded while the reader goes
// on delivering rounds.
void RoundsCsvWriter::flush()
{
    if (!m_failed && !m_block.empty() && !m_sink(m_block))
        m_failed = true;
    m_block.clear();
}

CsvSaveResult saveRoundsCsv(
    const std::string& csvPath, const std::string& historyPath,
    const std::function<HistoryReadStatus(const std::string&, HistoryVisitor&, const HistoryReadOptions&)>& read,
    const HistoryReadOptions& options)
{
    CsvSaveResult result;
    QSaveFile file(QString::fromStdString(csvPath));
    if (file.open(QIODevice::WriteOnly)) {
        RoundsCsvWriter writer([&file](std::string_view block) {
            // A short write counts as a failure too.
            return file.write(block.data(), static_cast<qint64>(block.size())) == static_cast<qint64>(block.size());
        });
        const HistoryReadStatus status = read(historyPath, writer, options);
        // Returning before the commit leaves the old file in place. writeError stays empty here,
        // so a caller can tell a read failure from a write failure.
        if (!status.ok()) {
            file.cancelWriting();
            result.readFailure = status;
            return result;
        }
        // The last block must be in the file before it is committed. When any block failed, commit
        // is skipped and QSaveFile discards its temporary file.
        result.ok = writer.finish() && file.commit();
    }
    if (!result.ok)
        result.writeError = file.errorString().toStdString();
    return result;
}

}  // namespace history
