// tirzelya-stats against iconv on a 100 MB history: the time to sum up the
// file over the time to merely decode it from code page 1251, both run as
// processes on the same file, in turns, in one run. Then its peak memory
// on ten million wins, each with a time of its own, the worst a file can
// do to counts kept per distinct time (goal: at most 64 MB). Then the
// figures by day (--by-day) against the summary on a 1 GB history (goal:
// at most 1.5 times its time), and their peak memory on ten million rounds
// over five years and on the ten million distinct wins (goal: 64 MB).
//
//   stats_bench SUMMARY_FILE TIRZELYA_STATS

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/game_process.h"
#include "bench/stats.h"
#include "history/history_lines.h"
#include "platform/cp1251.h"

extern char** environ;

namespace {

constexpr std::uintmax_t HistoryBytes = 100u * 1000 * 1000;
constexpr int Pairs = 7;

// A long life of the game: runs of a few players, each opened by its name
// line, one to eighty rounds a run, now and then a settings line; wins
// within the limit, losses by an early click (up to the recolour delay)
// or a late one.
void writeHistory(const std::string& path, std::uintmax_t bytes)
{
    std::mt19937_64 random(20240201);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const std::vector<std::string> names = {platform::utf8ToCp1251("Игрок"), platform::utf8ToCp1251("Вася"),
                                            platform::utf8ToCp1251("Пётр Иванович"),
                                            platform::utf8ToCp1251("Маша, 5 \"Б\"")};
    // The lines as the game writes them, in code page 1251.
    const std::string nameEnd = platform::utf8ToCp1251(history::NameSeparator);
    const std::string win = platform::utf8ToCp1251(history::WinStart);
    const std::string loss = platform::utf8ToCp1251(history::LossStart);
    const std::string ms = platform::utf8ToCp1251(history::ReactionEnd) + "\r\n";
    const std::string settings = platform::utf8ToCp1251(history::SettingsStart);
    const std::string height = platform::utf8ToCp1251(history::FieldHeightPart);
    const std::string delayPart = platform::utf8ToCp1251(history::RecolorDelayPart);
    const std::string limitPart = platform::utf8ToCp1251(history::ReactionLimitPart);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string block;
    std::uintmax_t written = 0;
    int limit = 350;
    int delay = 7000;
    while (written < bytes) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%02d.%02d.%04d %02d:%02d:%02d\r\n", between(1, 28), between(1, 12),
                      between(2013, 2024), between(0, 23), between(0, 59), between(0, 59));
        block += names[static_cast<std::size_t>(between(0, static_cast<int>(names.size()) - 1))] + nameEnd + stamp;
        for (int rounds = between(1, 80); rounds > 0; --rounds) {
            const int kind = between(0, 99);
            if (kind < 2) {
                limit = between(100, 500);
                delay = between(3000, 20000);
                block += settings + std::to_string(between(400, 1200)) + height + std::to_string(between(400, 1200))
                         + delayPart + std::to_string(delay) + limitPart + std::to_string(limit) + "\r\n";
            } else if (kind < 70) {
                block += win + std::to_string(between(limit / 3, limit)) + ms;
            } else if (kind < 85) {
                block += loss + std::to_string(between(1, delay)) + ms;
            } else {
                block += loss + std::to_string(between(limit + 1, limit + 400)) + ms;
            }
        }
        if (block.size() >= (1u << 20)) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            written += block.size();
            block.clear();
        }
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// Ten million wins of one player, 1 ... 10,000,000 ms, in a scattered
// order so that the counts are not filled in a row.
constexpr std::int64_t DistinctWins = 10000000;

void writeDistinctWins(const std::string& path)
{
    const std::string win = platform::utf8ToCp1251(history::WinStart);
    const std::string ms = platform::utf8ToCp1251(history::ReactionEnd) + "\r\n";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string block =
        platform::utf8ToCp1251("Игрок") + platform::utf8ToCp1251(history::NameSeparator) + "01.02.2024 10:15:07\r\n";
    // 7919 is prime to ten million, so every time comes once.
    for (std::int64_t i = 0; i < DistinctWins; ++i) {
        block += win + std::to_string((i * 7919) % DistinctWins + 1) + ms;
        if (block.size() >= (1u << 20)) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// Ten million rounds over five years, a session a day of a few players,
// as the game writes them.
constexpr std::int64_t FiveYearRounds = 10000000;

void writeFiveYears(const std::string& path)
{
    std::mt19937_64 random(20250101);
    const std::string nameEnd = platform::utf8ToCp1251(history::NameSeparator);
    const std::string win = platform::utf8ToCp1251(history::WinStart);
    const std::string loss = platform::utf8ToCp1251(history::LossStart);
    const std::string ms = platform::utf8ToCp1251(history::ReactionEnd) + "\r\n";
    const std::vector<std::string> names = {platform::utf8ToCp1251("Игрок"), platform::utf8ToCp1251("Вася")};
    constexpr int Days = 5 * 365;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string block;
    std::int64_t written = 0;
    const std::chrono::sys_days first = std::chrono::sys_days(std::chrono::year(2020) / 1 / 1);
    for (int day = 0; day < Days; ++day) {
        const std::chrono::year_month_day date(first + std::chrono::days(day));
        for (const std::string& name : names) {
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "%02u.%02u.%04d 18:00:00\r\n", static_cast<unsigned>(date.day()),
                          static_cast<unsigned>(date.month()), static_cast<int>(date.year()));
            block += name + nameEnd + stamp;
            for (std::int64_t i = 0; i < FiveYearRounds / Days / 2; ++i) {
                const auto value = static_cast<int>(random() % 1000);
                block += (value < 800 ? win + std::to_string(100 + value % 400) : loss + std::to_string(value)) + ms;
                ++written;
            }
            if (block.size() >= (1u << 20)) {
                out.write(block.data(), static_cast<std::streamsize>(block.size()));
                block.clear();
            }
        }
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

struct RunFigures {
    double ms = 0;
    double peakRssMb = 0;
};

// Runs the command with its output to /dev/null; its wall time and peak memory.
RunFigures measuredRun(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const bench::Clock::time_point start = bench::Clock::now();
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + command[0]);
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        throw std::runtime_error("lost " + command[0]);
    const double ms = std::chrono::duration<double, std::milli>(bench::Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command[0] + " failed");
    // ru_maxrss is in kilobytes on Linux.
    return {ms, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double timedRun(const std::vector<std::string>& command) { return measuredRun(command).ms; }

// The times of `first` and `second` run side by side `pairs` times, in
// alternating order; a pair before them only warms the page cache.
std::pair<std::vector<double>, std::vector<double>> timedPairs(const std::vector<std::string>& first,
                                                               const std::vector<std::string>& second, int pairs)
{
    std::pair<std::vector<double>, std::vector<double>> times;
    for (int pair = 0; pair <= pairs; ++pair) {
        double a = 0, b = 0;
        if (pair % 2) {
            a = timedRun(first);
            b = timedRun(second);
        } else {
            b = timedRun(second);
            a = timedRun(first);
        }
        if (pair > 0) {
            times.first.push_back(a);
            times.second.push_back(b);
        }
    }
    return times;
}

int run(const std::string& summaryPath, const std::string& stats)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/stats-XXXXXX";
    if (!mkdtemp(folder.data()))
        throw std::runtime_error("cannot make a folder");
    const std::string history = folder + "/История.txt";
    writeHistory(history, HistoryBytes);
    const std::uintmax_t size = std::filesystem::file_size(history);

    const std::vector<std::string> summarise = {stats, history};
    const std::vector<std::string> decode = {"iconv", "-f", "cp1251", "-t", "utf-8", history};
    const auto [statsMs, iconvMs] = timedPairs(summarise, decode, Pairs);
    std::filesystem::remove(history);

    const std::string distinct = folder + "/distinct.txt";
    writeDistinctWins(distinct);
    const std::uintmax_t distinctSize = std::filesystem::file_size(distinct);
    std::vector<double> peakMb, distinctMs;
    for (int run = 0; run < 3; ++run) {
        const RunFigures figures = measuredRun({stats, distinct});
        peakMb.push_back(figures.peakRssMb);
        distinctMs.push_back(figures.ms);
    }
    std::vector<double> distinctDaysMb;
    for (int run = 0; run < 3; ++run)
        distinctDaysMb.push_back(measuredRun({stats, "--by-day", distinct}).peakRssMb);
    std::filesystem::remove(distinct);

    // The figures by day beside the summary, on a history ten times as long.
    const std::string big = folder + "/big.txt";
    writeHistory(big, 10 * HistoryBytes);
    const std::uintmax_t bigSize = std::filesystem::file_size(big);
    const std::vector<std::string> byDay = {stats, "--by-day", big};
    const std::vector<std::string> summariseBig = {stats, big};
    const auto [bigStatsMs, bigDaysMs] = timedPairs(summariseBig, byDay, 3);
    std::filesystem::remove(big);

    const std::string years = folder + "/years.txt";
    writeFiveYears(years);
    std::vector<double> yearsMb, yearsMs;
    for (int run = 0; run < 3; ++run) {
        const RunFigures figures = measuredRun({stats, "--by-day", years});
        yearsMb.push_back(figures.peakRssMb);
        yearsMs.push_back(figures.ms);
    }
    std::filesystem::remove_all(folder);

    const double ratio = bench::summarise(statsMs).median / bench::summarise(iconvMs).median;
    bench::Table table("A " + std::to_string(size / 1000000) + " MB history, " + std::to_string(Pairs)
                       + " pairs taken in turns");
    table.add("tirzelya-stats FILE", statsMs, "ms");
    table.add("iconv -f cp1251 -t utf-8 FILE", iconvMs, "ms");
    table.add("ratio of the medians", ratio, "x");
    table.print();

    const double peak = bench::summarise(peakMb).max;
    bench::Table memory("Ten million wins with distinct times, " + std::to_string(distinctSize / 1000000)
                        + " MB, 3 runs");
    memory.add("tirzelya-stats FILE", distinctMs, "ms");
    memory.add("peak resident memory", peakMb, "MB");
    memory.print();

    const double daysRatio = bench::summarise(bigDaysMs).median / bench::summarise(bigStatsMs).median;
    bench::Table days("Figures by day on a " + std::to_string(bigSize / 1000000)
                      + " MB history, 3 pairs taken in turns");
    days.add("tirzelya-stats FILE", bigStatsMs, "ms");
    days.add("tirzelya-stats --by-day FILE", bigDaysMs, "ms");
    days.add("ratio of the medians", daysRatio, "x");
    days.print();
    bench::Table daysMemory("Figures by day: peak memory, 3 runs each");
    daysMemory.add("ten million rounds over five years", yearsMb, "MB");
    daysMemory.add("  its time", yearsMs, "ms");
    daysMemory.add("ten million distinct wins in one day", distinctDaysMb, "MB");
    daysMemory.print();

    const bench::Summary summary(summaryPath);
    summary.add("stats_100mb_ratio", ratio, "x", 2);
    summary.add("stats_10m_distinct_peak_rss_mb", peak, "MB", 1);
    summary.add("stats_by_day_1gb_ratio", daysRatio, "x", 2);
    summary.add("stats_by_day_5y_peak_rss_mb", bench::summarise(yearsMb).max, "MB", 1);
    summary.add("stats_by_day_10m_distinct_peak_rss_mb", bench::summarise(distinctDaysMb).max, "MB", 1);
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SUMMARY_FILE TIRZELYA_STATS\n", argv[0]);
        return 2;
    }
    try {
        return run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stats_bench: %s\n", e.what());
        return 1;
    }
}
