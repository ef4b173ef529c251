#include "platform/problem_report.h"

#include <cstring>
#include <set>
#include <utility>

#include <unistd.h>

namespace platform {
namespace {

struct Reports {
    std::set<std::string> Seen;
    std::function<void(const std::string&)> Sink;
};

Reports& State()
{
    static Reports reports;
    return reports;
}

}  // namespace

void ReportOnce(const std::string& kind, const std::string& message)
{
    if (!State().Seen.insert(kind).second)
        return;
    const std::string line = "tirzelya: " + message + "\n";
    if (State().Sink) {
        State().Sink(line);
        return;
    }
    // One write, so lines of two copies sharing a terminal stay whole.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

std::string ErrorText(int error)
{
    char buffer[256] = {};
    // The GNU form returns the text, which need not be the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

ScopedReportSink::ScopedReportSink(std::function<void(const std::string& line)> sink)
    : m_previous(std::exchange(State().Sink, std::move(sink)))
{
    State().Seen.clear();
}

ScopedReportSink::~ScopedReportSink()
{
    State().Sink = std::move(m_previous);
    State().Seen.clear();
}

}  // namespace platform
