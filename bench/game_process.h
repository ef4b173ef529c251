#pragma once
// The real program, run as a player runs it: a copy of the binary in a
// fresh folder under $TMPDIR (it keeps its settings and history files
// beside itself), with whatever files the benchmark lays there first.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline const std::string SettingsName = "Программа.ini";
inline const std::string HistoryName = "История.txt";
inline const std::string GameTitle = "Кварлонная тирзеля";

// A settings file as a player edits it by hand: the seven lines of the
// program's own file, CR LF after each, in code page 1251.
std::string settingsFile(int fieldWidth, int fieldHeight, int recolorDelayMs, int reactionLimitMs);

class GameProcess {
public:
    GameProcess(const std::string& binary, const std::vector<std::pair<std::string, std::string>>& files = {});
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Starts the copy; StartedAt() is the moment just before fork.
    void start();
    pid_t pid() const { return m_pid; }
    // The folder the copy runs in, where its two files are.
    const std::string& folder() const { return m_folder; }
    Clock::time_point startedAt() const { return m_startedAt; }

    // Waits for the end of the process until the deadline. Its exit status,
    // or nothing when it still runs; EndedAt() is the moment it was seen ended.
    std::optional<int> waitExit(Clock::time_point deadline);
    Clock::time_point endedAt() const { return m_endedAt; }
    bool running() const { return m_pid > 0 && !m_exited; }

    // Complete lines of the history file (cp1251, without CR LF).
    std::vector<std::string> historyLines() const;
    // The last line once the file holds more than `known` of them;
    // `meanwhile` runs between looks (by default a 2 ms sleep). Throws
    // std::runtime_error at the deadline.
    std::string waitHistoryLine(std::size_t known, Clock::time_point deadline,
                                const std::function<void()>& meanwhile = nullptr) const;
    // What the program has written to its standard output and error so far.
    std::string output() const;

    // CPU time used so far in clock ticks (utime + stime of /proc/<pid>/stat).
    std::uint64_t cpuTicks() const;
    // Times any thread of the process was woken: its context switches, both
    // kinds, summed over /proc/<pid>/task/*/status.
    std::uint64_t wakeups() const;
    // Resident memory (VmRSS of /proc/<pid>/status) in kB.
    std::uint64_t rssKb() const;
    // The most resident memory so far (VmHWM) in kB.
    std::uint64_t peakRssKb() const;

private:
    std::string m_folder;
    std::string m_binary;
    pid_t m_pid = -1;
    int m_pidFd = -1;
    bool m_exited = false;
    int m_status = 0;
    Clock::time_point m_startedAt;
    Clock::time_point m_endedAt;
};

// The reaction time of a history result line ("   Победа! N миллисекунд!"
// or "   Поражение! N миллисекунд!"), or nothing for any other line.
std::optional<int> reactionOfLine(const std::string& cp1251Line);

}  // namespace bench
