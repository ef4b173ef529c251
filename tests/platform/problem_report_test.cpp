/*
 * Checks how the process treats its standard streams and its error messages. inChild forks, runs a
 * body that may close descriptors 0 to 2, and brings the failure text back through a pipe, so the
 * test process keeps its own streams. The first test closes sets of streams before
 * guardStandardStreams and inspects what fills the gaps; the second reports into a pipe without a
 * reader. The errorText test runs directly, without a child.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "platform/problem_report.h"

namespace {

// Runs body in a child process, where it may close the standard streams
// without harm to the test; what went wrong there, or "" when nothing did.
std::string inChild(const std::function<std::string()>& body)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return "no pipe";
    // Above the standard numbers, which the body closes.
    const int readEnd = ::fcntl(ends[0], F_DUPFD, 10);
    const int writeEnd = ::fcntl(ends[1], F_DUPFD, 10);
    ::close(ends[0]);
    ::close(ends[1]);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(readEnd);
        // The child then leaves through _exit, which runs no exit handlers and flushes none of the
        // stdio buffers copied from the test process.
        const std::string failure = body();
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, failure.data(), failure.size());
        ::_exit(0);
    }
    ::close(writeEnd);
    // The read ends when no write end is left open, which is why the parent closes its copy first.
    // Reading before waitpid keeps a child with a long message from blocking on a full pipe.
    std::string failure;
    char buffer[256];
    for (ssize_t n; (n = ::read(readEnd, buffer, sizeof buffer)) > 0;)
        failure.append(buffer, static_cast<std::size_t>(n));
    ::close(readEnd);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed before it could write leaves an empty text, which would otherwise pass for
    // success.
    if (WIFSIGNALED(status))
        failure += "killed by signal " + std::to_string(WTERMSIG(status));
    return failure;
}

// Device and inode together name an open file, so two descriptors on the same file compare equal
// whatever their access mode.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

FileId idOf(int fd)
{
    struct stat s {};
    ::fstat(fd, &s);
    return {s.st_dev, s.st_ino};
}

struct ClosedStreams {
    const char* name;
    std::vector<int> closed;
};

const ClosedStreams ClosedCases[] = {
    {"none", {}},
    {"standard error", {2}},
    {"standard output and error", {1, 2}},
    {"standard input", {0}},
    {"all three", {0, 1, 2}},
};

TEST(GuardStandardStreams, ClosedStreamsAreHeldOnNullSoNoFileTakesTheirNumber)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath(QStringLiteral("later.txt")).toStdString();
    for (const ClosedStreams& c : ClosedCases) {
        const std::string failure = inChild([&]() -> std::string {
            // This process's own reports stay out of the test's output.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            ::close(null);
            std::vector<FileId> before;
            for (int fd = 0; fd < 3; ++fd)
                before.push_back(idOf(fd));
            for (const int fd : c.closed)
                ::close(fd);

            platform::guardStandardStreams();

            // Standard error was moved to /dev/null before the identities were taken, so entry 2
            // is the identity that a filled gap must have.
            const FileId nullId = before[STDERR_FILENO];
            for (int fd = 0; fd < 3; ++fd) {
                const bool wasClosed = std::find(c.closed.begin(), c.closed.end(), fd) != c.closed.end();
                if (::fcntl(fd, F_GETFD) == -1)
                    return "descriptor " + std::to_string(fd) + " is not open";
                if (idOf(fd) != (wasClosed ? nullId : before[static_cast<std::size_t>(fd)]))
                    return "descriptor " + std::to_string(fd) + " is not where it should be";
                if (!wasClosed)
                    continue;
                char byte = 'x';
                errno = 0;
                // A gap is filled the opposite way: descriptor 0 cannot be read, and 1 and 2
                // cannot be written. A stray use then still fails with EBADF, as it does on a
                // closed descriptor.
                const ssize_t done = fd == 0 ? ::read(fd, &byte, 1) : ::write(fd, &byte, 1);
                if (done != -1 || errno != EBADF)
                    return "descriptor " + std::to_string(fd) + " can be used the way it was closed to";
            }
            // The next file keeps its own number, and a report goes nowhere near it.
            const int later = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
            // open returns the lowest free number, so a result below 3 betrays an unfilled gap.
            if (later < 3)
                return "a later file took descriptor " + std::to_string(later);
            platform::reportOnce("guard test", "a report");
            // The file was truncated on opening, so an end offset of 0 means that nothing was
            // written to it.
            if (::lseek(later, 0, SEEK_END) != 0)
                return "the report went into a later file";
            return {};
        });
        EXPECT_EQ(failure, "") << c.name;
    }
}

TEST(GuardStandardStreams, AReportToAPipeWhoseReaderHasGoneFailsQuietly)
{
    const std::string failure = inChild([]() -> std::string {
        platform::guardStandardStreams();
        int ends[2];
        if (::pipe(ends) != 0)
            return "no pipe";
        ::close(ends[0]);
        ::dup2(ends[1], STDERR_FILENO);
        // With the default action SIGPIPE would kill the child at such a write, and inChild would
        // return "killed by signal 13".
        platform::reportOnce("guard test", "a report nobody reads");
        errno = 0;
        if (::write(ends[1], "x", 1) != -1 || errno != EPIPE)
            return "a write to the pipe did not fail with EPIPE";
        return {};
    });
    EXPECT_EQ(failure, "");
}

TEST(ErrorText, InTheProgramsOneLanguageWhateverTheLocale)
{
    for (const int error :
         {EPERM,  ENOENT, EIO,    EAGAIN, EACCES, EBUSY,        EEXIST, ENOTDIR,    EISDIR, EINVAL, EMFILE,
          ENFILE, EFBIG,  ENOSPC, EROFS,  ELOOP,  ENAMETOOLONG, ENOLCK, EOPNOTSUPP, EDQUOT, 4095}) {
        // The list ends with 4095, which names no Linux error: an unknown number needs a text too.
        const std::string text = platform::errorText(error);
        SCOPED_TRACE(error);
        EXPECT_FALSE(text.empty());
        EXPECT_TRUE(
            std::none_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
            << "a Latin letter in " << text;
    }
    EXPECT_EQ(platform::errorText(EWOULDBLOCK), "ресурс временно недоступен");
}

}  // namespace
