/*
 * Turns each game event into text with the line builders of history_lines.h and hands it to one
 * LineAppender, through append() or, for a round of two lines, directly. The object holds only the
 * path, the clock and that shared appender, so its methods are const although the file grows.
 * createFileIfMissing() works on the path itself, outside the queue of lines.
 */
#include "history/history_writer.h"

#include <utility>

#include "platform/files.h"
#include "storage/line_appender.h"
#include "storage/text_file_store.h"

namespace history {

// The appender is built from m_path, since path is already moved from by then; this needs m_path
// declared before m_lines.
HistoryWriter::HistoryWriter(std::string path, WallClock wallClock)
    : m_path(std::move(path)), m_wallClock(std::move(wallClock)),
      m_lines(std::make_shared<storage::LineAppender>(m_path))
{
}

void HistoryWriter::createFileIfMissing() const
{
    if (!m_path.empty() && !platform::entryExists(m_path) && !storage::fileExistsInFolder(m_path))
        platform::createNewFile(m_path);  // closed again at once
}

void HistoryWriter::appendName(std::string_view player) const
{
    // The clock is read here, not when the line is written, so a line that waits for the file
    // still carries the time of the call.
    append(nameLine(player, dateTimeText(toLocalTime(m_wallClock()))));
}

void HistoryWriter::appendResult(RoundResult result, std::int32_t reactionMs) const
{
    append(resultLine(result, reactionMs));
}

void HistoryWriter::appendRound(const DecidedRound& round) const
{
    if (round.delayMode == DelayMode::Fixed) {
        appendResult(round.result, round.reactionMs);
        return;
    }
    // Both lines in one write: another copy's line never comes between them.
    m_lines->append(std::vector<std::string>{drawnDelayLine(round.delayMs),
                                             round.early ? earlyLossLine(round.reactionMs)
                                                         : resultLine(round.result, round.reactionMs)});
}

void HistoryWriter::appendDelayMode(DelayMode mode, std::int32_t delayMs) const
{
    append(mode == DelayMode::Random ? randomDelayLine(delayMs) : fixedDelayLine(delayMs));
}

void HistoryWriter::appendSettings(const storage::GameParameters& parameters) const
{
    append(settingsLine(
        {parameters.fieldWidth, parameters.fieldHeight, parameters.recolorDelayMs, parameters.reactionLimitMs}));
}

void HistoryWriter::waitUntilWritten() const { m_lines->waitUntilWritten(); }

void HistoryWriter::append(const std::string& line) const { m_lines->append(line); }

}  // namespace history
