#include "storage/line_appender.h"

#include <utility>

#include "storage/text_file_store.h"

namespace storage {

LineAppender::LineAppender(std::string path) : m_path(std::move(path)) {}

LineAppender::~LineAppender()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_writer.joinable())
        m_writer.join();
}

void LineAppender::append(std::string line) { append(std::vector<std::string>{std::move(line)}); }

void LineAppender::append(std::vector<std::string> lines)
{
    if (m_path.empty())
        return;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_waiting.empty()) {
            m_waiting.push_back(std::move(lines));
            m_changed.notify_all();
            return;
        }
    }
    // Nothing waits, so the writer thread is idle and stays so: this is
    // the only thread that gives it lines.
    if (appendLinesWithoutWaiting(m_path, lines))
        return;
    const std::lock_guard lock(m_mutex);
    m_waiting.push_back(std::move(lines));
    if (!m_writer.joinable())
        m_writer = std::thread(&LineAppender::writeWaitingLines, this);
    m_changed.notify_all();
}

void LineAppender::waitUntilWritten()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_waiting.empty(); });
}

void LineAppender::writeWaitingLines()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_waiting.empty())
            return;
        // The lines stay at the front while they are written, so new lines
        // queue behind them rather than going first.
        const std::vector<std::string> lines = m_waiting.front();
        lock.unlock();
        appendLines(m_path, lines, WaitingLineAttempts);
        lock.lock();
        m_waiting.pop_front();
        m_changed.notify_all();
    }
}

}  // namespace storage
