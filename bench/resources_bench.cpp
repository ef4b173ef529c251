// What the program costs while it waits and while it is played: CPU time on
// the welcome screen, and resident memory there and after many rounds.

#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "bench/game_process.h"
#include "bench/player.h"
#include "bench/stats.h"
#include "bench/x_client.h"

namespace {

constexpr auto IdleTime = std::chrono::seconds(10);

double Mb(std::uint64_t kb) { return static_cast<double>(kb) / 1024.0; }

struct Idle {
    double cpuPercent;
    double drawingsPerSecond;
    double wakeupsPerSecond;
};

// CPU of the process over IdleTime, from utime + stime; each wake-up of the
// wait is a drawing on the game window.
Idle MeasureIdle(bench::XClient& x, const bench::GameProcess& game)
{
    using namespace bench;
    const std::uint64_t cpuBefore = game.CpuTicks();
    const std::uint64_t wakeupsBefore = game.Wakeups();
    const Clock::time_point start = Clock::now();
    int drawings = 0;
    for (const auto end = start + IdleTime; Clock::now() < end;)
        drawings += x.WaitForChange(end);
    const std::uint64_t cpuAfter = game.CpuTicks();
    const std::uint64_t wakeupsAfter = game.Wakeups();
    const double seconds = MsBetween(start, Clock::now()) / 1000.0;
    const double cpu = static_cast<double>(cpuAfter - cpuBefore) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return {cpu / seconds * 100.0, drawings / seconds, static_cast<double>(wakeupsAfter - wakeupsBefore) / seconds};
}

int Run(const std::string& summaryPath, const std::string& binary, int rounds)
{
    using namespace bench;
    XClient x;
    GameProcess game(binary, {{SettingsName, RoundsSettingsFile()}});
    game.Start();
    const GameScreen screen = EnterGameForRounds(x);
    std::this_thread::sleep_for(std::chrono::seconds(1));

    // The welcome screen as a player leaves it: the window has the keyboard.
    const Idle idle = MeasureIdle(x, game);
    const std::uint64_t welcomeKb = game.RssKb();
    // The same with the keyboard elsewhere, the program inactive.
    x.Focus(x.Root(), Clock::now() + std::chrono::seconds(2));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const Idle inactive = MeasureIdle(x, game);
    if (!x.Focus(screen.window, Clock::now() + std::chrono::seconds(2)))
        throw std::runtime_error("the game window did not take the keyboard back");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::vector<std::pair<int, std::uint64_t>> rssAt;
    for (int round = 1; round <= rounds; ++round) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        const std::size_t known = game.HistoryLines().size();
        StartRound(x, screen, deadline);
        WaitRedSquare(x, screen, deadline);
        x.Button(true);
        x.Button(false);
        WaitHistoryLine(game, known, deadline);
        if (round == 1 || round == 20 || round % 50 == 0)
            rssAt.emplace_back(round, game.RssKb());
    }
    // The result screen of the last round drawn a few times over.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::uint64_t afterKb = game.RssKb();

    Table table("Welcome screen for " + std::to_string(IdleTime.count()) + " s, then " + std::to_string(rounds)
                + " rounds");
    table.Add("CPU on the welcome screen", idle.cpuPercent, "% of a core");
    table.Add("wake-ups on the welcome screen", idle.wakeupsPerSecond, "per second");
    table.Add("drawings on the game window", idle.drawingsPerSecond, "per s");
    table.Add("CPU, the keyboard on another window", inactive.cpuPercent, "% of a core");
    table.Add("drawings, the keyboard elsewhere", inactive.drawingsPerSecond, "per s");
    table.Add("resident memory, welcome screen", Mb(welcomeKb), "MB");
    for (const auto& [round, kb] : rssAt)
        table.Add("resident memory after round " + std::to_string(round), Mb(kb), "MB");
    table.Add("resident memory at the end", Mb(afterKb), "MB");
    table.Print();

    const Summary summary(summaryPath);
    summary.Add("idle_cpu_percent", idle.cpuPercent, "%", 2);
    summary.Add("idle_wakeups_per_s", idle.wakeupsPerSecond, "/s", 1);
    summary.Add("rss_welcome_mb", Mb(welcomeKb), "MB");
    summary.Add("rss_after_" + std::to_string(rounds) + "_rounds_mb", Mb(afterKb), "MB");
    summary.Add("rss_growth_mb", Mb(afterKb) - Mb(welcomeKb), "MB");
    summary.Add("rss_mb", Mb(std::max(welcomeKb, afterKb)), "MB");
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    return bench::GameBenchMain(argc, argv, "resources_bench", "ROUNDS", 200, Run);
}
