#include "platform/problem_report.h"

#include <cstring>
#include <set>
#include <utility>

#include <unistd.h>

namespace platform {
namespace {

struct Reports {
    std::set<std::string> seen;
    std::function<void(const std::string&)> sink;
};

Reports& state()
{
    static Reports reports;
    return reports;
}

}  // namespace

void reportOnce(const std::string& kind, const std::string& message)
{
    if (!state().seen.insert(kind).second)
        return;
    const std::string line = "tirzelya: " + message + "\n";
    if (state().sink) {
        state().sink(line);
        return;
    }
    // One write, so lines of two copies sharing a terminal stay whole.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

std::string errorText(int error)
{
    char buffer[256] = {};
    // The GNU form returns the text, which need not be the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

ScopedReportSink::ScopedReportSink(std::function<void(const std::string& line)> sink)
    : m_previous(std::exchange(state().sink, std::move(sink)))
{
    state().seen.clear();
}

ScopedReportSink::~ScopedReportSink()
{
    state().sink = std::move(m_previous);
    state().seen.clear();
}

}  // namespace platform
