#pragma once
// Problems no window shows: a failed save, a lost history line, a file of
// the wrong kind. Each goes to standard error as one line, "tirzelya: ...",
// the first time its kind occurs in a run, so a maintainer can see why a
// file stayed as it was without the player being bothered.

#include <functional>
#include <string>

namespace platform {

// Writes the message unless a message of this kind was written before.
void reportOnce(const std::string& kind, const std::string& message);

// The system's text for an errno value.
std::string errorText(int error);

// Tests take the lines instead of standard error for as long as the guard
// lives; the kinds reported so far are forgotten at its start and its end.
class ScopedReportSink {
public:
    explicit ScopedReportSink(std::function<void(const std::string& line)> sink);
    ~ScopedReportSink();
    ScopedReportSink(const ScopedReportSink&) = delete;
    ScopedReportSink& operator=(const ScopedReportSink&) = delete;

private:
    std::function<void(const std::string& line)> m_previous;
};

}  // namespace platform
