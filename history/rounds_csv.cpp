#include "history/rounds_csv.h"

#include <charconv>

namespace history {
namespace {

void AppendNumber(std::string& out, std::uint64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void AppendNumber(std::string& out, std::int32_t value)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

std::string SessionFields(const HistorySession& session)
{
    std::string fields;
    AppendNumber(fields, session.Number);
    fields += ',';
    if (session.Started)
        fields += session.Started->IsoText();
    fields += ',';
    fields += CsvNameField(session.Player);
    fields += ',';
    return fields;
}

}  // namespace

std::string CsvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string field = "\"";
    for (const char ch : text) {
        if (ch == '"')
            field += '"';
        field += ch;
    }
    field += '"';
    return field;
}

std::string CsvNameField(std::string_view name)
{
    if (!name.empty() && std::string_view("=+-@\t\r").find(name.front()) != std::string_view::npos)
        return CsvField("'" + std::string(name));
    return CsvField(name);
}

RoundsCsvWriter::RoundsCsvWriter(Sink sink) : m_sink(std::move(sink)), m_sessionFields(SessionFields({}))
{
    m_block.reserve(BlockBytes + 1024);
    m_block += RoundsCsvHeader;
    m_settingsFields = ",,,";
}

void RoundsCsvWriter::OnSession(const HistorySession& session) { m_sessionFields = SessionFields(session); }

void RoundsCsvWriter::OnSettings(const HistorySettings& settings)
{
    m_settingsFields.clear();
    AppendNumber(m_settingsFields, settings.FieldWidth);
    m_settingsFields += ',';
    AppendNumber(m_settingsFields, settings.FieldHeight);
    m_settingsFields += ',';
    AppendNumber(m_settingsFields, settings.RecolorDelayMs);
    m_settingsFields += ',';
    AppendNumber(m_settingsFields, settings.ReactionLimitMs);
}

void RoundsCsvWriter::OnRound(const HistorySession& /*session*/, const std::optional<HistorySettings>& /*settings*/,
                              const HistoryRound& round)
{
    m_block += m_sessionFields;
    m_block += round.Result == RoundResult::Win ? "win," : "loss,";
    AppendNumber(m_block, round.ReactionMs);
    m_block += ',';
    m_block += m_settingsFields;
    m_block += "\r\n";
    if (m_block.size() >= BlockBytes)
        Flush();
}

bool RoundsCsvWriter::Finish()
{
    Flush();
    return !m_failed;
}

void RoundsCsvWriter::Flush()
{
    if (!m_failed && !m_block.empty() && !m_sink(m_block))
        m_failed = true;
    m_block.clear();
}

}  // namespace history
