#include "platform/problem_report.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <set>
#include <utility>

#include <fcntl.h>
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

void guardStandardStreams()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lower numbers are open by now, so the lowest free one is fd.
        // Without /dev/null, as in a bare container, the root folder holds it.
        if (::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) == -1)
            ::open("/", O_RDONLY | O_DIRECTORY);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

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
