#pragma once
// Problems no window shows: a failed save, a lost history line, a file of
// the wrong kind. Each goes to standard error as one line, "tirzelya: ...",
// the first time its kind occurs in a run, so a maintainer can see why a
// file stayed as it was without the player being bothered.

#include <functional>
#include <string>

namespace platform {

// First thing in main(): whichever of descriptors 0, 1 and 2 is not open is
// opened on /dev/null the wrong way round (standard input for writing, the
// other two for reading). Otherwise the next file the program opens, the
// display server's connection above all, takes that number, and a report
// meant for standard error is written into it. A write to a closed stream
// still fails as it did. A write to a pipe whose reader has gone fails
// too (EPIPE), where SIGPIPE would end the program: a report that cannot
// be written must never end it.
void guardStandardStreams();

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
