#include "history/history_writer.h"

#include <utility>

#include "platform/files.h"
#include "storage/text_file_store.h"

namespace history {

HistoryWriter::HistoryWriter(std::string path, WallClock wallClock)
    : m_path(std::move(path)), m_wallClock(std::move(wallClock))
{
}

void HistoryWriter::CreateFileIfMissing() const
{
    if (!m_path.empty() && !platform::entryExists(m_path))
        platform::closeFile(platform::createNewFile(m_path));
}

void HistoryWriter::AppendName(std::string_view player) const
{
    Append(NameLine(player, DateTimeText(ToLocalTime(m_wallClock()))));
}

void HistoryWriter::AppendResult(RoundResult result, std::int32_t reactionMs) const
{
    Append(ResultLine(result, reactionMs));
}

void HistoryWriter::AppendSettings(const storage::GameParameters& parameters) const
{
    Append(SettingsLine(
        {parameters.fieldWidth, parameters.fieldHeight, parameters.recolorDelayMs, parameters.reactionLimitMs}));
}

void HistoryWriter::Append(const std::string& line) const
{
    if (!m_path.empty())
        storage::appendLine(m_path, line);
}

}  // namespace history
