/*
 * Runs a program in a throwaway folder and observes it from outside, through its exit status, its
 * files and /proc. The constructor lays out the folder, start() forks into it, and the destructor
 * ends the child and deletes the folder. Nothing is cached between looks: history, output and
 * memory are read afresh on each call. Only waitExit() records the child's end, and running() and
 * the destructor rely on that record.
 */
#include "bench/game_process.h"

#include "platform/cp1251.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace bench {
namespace {

// A file that cannot be opened gives empty text, so a history file not yet written reads as no
// lines.
std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value after "key:" in a /proc status file, in its own unit.
std::uint64_t statusField(const std::string& text, const std::string& key)
{
    // This is a plain substring search that takes the first match. "voluntary_ctxt_switches" also
    // occurs inside "nonvoluntary_ctxt_switches"; the right line is found because the kernel lists
    // the voluntary count first.
    const auto at = text.find(key + ":");
    if (at == std::string::npos)
        return 0;
    // strtoull skips the blanks after the colon and stops at the unit: "VmRSS:   5120 kB" gives
    // 5120.
    return std::strtoull(text.c_str() + at + key.size() + 1, nullptr, 10);
}

}  // namespace

std::string settingsFile(int fieldWidth, int fieldHeight, int recolorDelayMs, int reactionLimitMs)
{
    const std::string lines[] = {
        "[Программа: " + GameTitle + "]",        "",
        "[Настройки пользователя программы]",    "dlinax=" + std::to_string(fieldWidth),
        "dlinay=" + std::to_string(fieldHeight), "tim=" + std::to_string(recolorDelayMs),
        "ms=" + std::to_string(reactionLimitMs),
    };
    std::string text;
    for (const std::string& line : lines)
        text += platform::utf8ToCp1251(line) + "\r\n";
    return text;
}

GameProcess::GameProcess(const std::string& binary, const std::vector<std::pair<std::string, std::string>>& files)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/game-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder for the program");
    m_folder = pattern;
    m_binary = m_folder + "/" + std::filesystem::path(binary).filename().string();
    std::filesystem::copy_file(binary, m_binary);
    for (const auto& [name, data] : files) {
        std::ofstream out(m_folder + "/" + name, std::ios::binary);
        out << data;
    }
}

GameProcess::~GameProcess()
{
    // An ended child that waitExit() has not reaped still counts as running. Its pid stays
    // reserved until then, so the kill cannot hit another process. The child must be gone before
    // the folder is removed, or it could still write there.
    if (running()) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_pidFd >= 0)
        close(m_pidFd);
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

void GameProcess::start()
{
    const std::string log = m_folder + "/output.log";
    m_startedAt = Clock::now();
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            // Both streams share one open file and its offset, so neither overwrites the other's
            // text.
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        execl(m_binary.c_str(), m_binary.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl failed. _exit leaves the parent's copied stdio buffers unflushed;
        // waitExit() then reports 127.
        _exit(127);
    }
    // Stays negative where the call fails; waitExit() then polls by sleeping.
    m_pidFd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
}

std::string GameProcess::output() const { return readWhole(m_folder + "/output.log"); }

std::optional<int> GameProcess::waitExit(Clock::time_point deadline)
{
    while (!m_exited) {
        if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
            m_endedAt = Clock::now();
            m_exited = true;
            break;
        }
        const double left = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
        if (left <= 0)
            return std::nullopt;
        if (m_pidFd >= 0) {
            // Readable the moment the process has ended.
            pollfd fd{m_pidFd, POLLIN, 0};
            // Rounded up, so 0.3 ms left waits 1 ms and does not spin with a zero timeout. The
            // next turn's waitpid collects the status.
            poll(&fd, 1, static_cast<int>(std::ceil(left)));
        } else {
            usleep(500);
        }
    }
    // A death by signal becomes 128 plus its number, as in a shell: SIGKILL gives 137. Later calls
    // return the same stored status.
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : 128 + WTERMSIG(m_status);
}

std::vector<std::string> GameProcess::historyLines() const
{
    const std::string text = readWhole(m_folder + "/" + HistoryName);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A tail without CR LF is left out, so a half-written line is not taken for a result.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::string GameProcess::waitHistoryLine(std::size_t known, Clock::time_point deadline,
                                         const std::function<void()>& meanwhile) const
{
    for (;;) {
        // Looks before checking the deadline, so a line that is already there counts even when
        // time is up.
        const std::vector<std::string> lines = historyLines();
        if (lines.size() > known)
            return lines.back();
        if (Clock::now() > deadline)
            throw std::runtime_error("no new line in the history file");
        if (meanwhile)
            meanwhile();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::uint64_t GameProcess::cpuTicks() const
{
    const std::string stat = readWhole("/proc/" + std::to_string(m_pid) + "/stat");
    // The fields after the command name, which is in parentheses and may hold blanks.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    std::uint64_t utime = 0, stime = 0;
    // Counting starts at 3, the state letter, since the pid and the name were cut off.
    for (int n = 3; fields >> field; ++n) {
        if (n == 14)
            utime = std::stoull(field);
        if (n == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return utime + stime;
}

std::uint64_t GameProcess::wakeups() const
{
    std::uint64_t switches = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(m_pid) + "/task";
    std::error_code error;
    // A thread that ended takes its count with it, so the sum can fall between two calls.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        const std::string status = readWhole((task.path() / "status").string());
        switches += statusField(status, "voluntary_ctxt_switches") + statusField(status, "nonvoluntary_ctxt_switches");
    }
    return switches;
}

std::uint64_t GameProcess::rssKb() const
{
    return statusField(readWhole("/proc/" + std::to_string(m_pid) + "/status"), "VmRSS");
}

std::uint64_t GameProcess::peakRssKb() const
{
    return statusField(readWhole("/proc/" + std::to_string(m_pid) + "/status"), "VmHWM");
}

std::optional<int> reactionOfLine(const std::string& line)
{
    static const std::string prefixes[] = {platform::utf8ToCp1251("   Победа! "),
                                           platform::utf8ToCp1251("   Поражение! ")};
    static const std::string suffix = platform::utf8ToCp1251(" миллисекунд!");
    for (const std::string& prefix : prefixes) {
        // The length test demands at least one character between prefix and suffix and keeps the
        // two from overlapping.
        if (line.size() <= prefix.size() + suffix.size() || line.compare(0, prefix.size(), prefix) != 0
            || line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string digits = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return std::stoi(digits);
    }
    return std::nullopt;
}

}  // namespace bench
