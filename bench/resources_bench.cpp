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

double mb(std::uint64_t kb) { return static_cast<double>(kb) / 1024.0; }

struct Idle {
    double cpuPercent;
    double drawingsPerSecond;
    double wakeupsPerSecond;
};

// CPU of the process over IdleTime, from utime + stime; each wake-up of the
// wait is a drawing on the game window.
Idle measureIdle(bench::XClient& x, const bench::GameProcess& game)
{
    using namespace bench;
    const std::uint64_t cpuBefore = game.cpuTicks();
    const std::uint64_t wakeupsBefore = game.wakeups();
    const Clock::time_point start = Clock::now();
    int drawings = 0;
    for (const auto end = start + IdleTime; Clock::now() < end;)
        drawings += x.waitForChange(end);
    const std::uint64_t cpuAfter = game.cpuTicks();
    const std::uint64_t wakeupsAfter = game.wakeups();
    const double seconds = msBetween(start, Clock::now()) / 1000.0;
    const double cpu = static_cast<double>(cpuAfter - cpuBefore) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return {cpu / seconds * 100.0, drawings / seconds, static_cast<double>(wakeupsAfter - wakeupsBefore) / seconds};
}

int run(const std::string& summaryPath, const std::string& binary, int rounds)
{
    using namespace bench;
    XClient x;
    GameProcess game(binary, {{SettingsName, roundsSettingsFile()}});
    game.start();
    const GameScreen screen = enterGameForRounds(x, game);
    std::this_thread::sleep_for(std::chrono::seconds(1));

    // The welcome screen as a player leaves it: the window has the keyboard.
    const Idle idle = measureIdle(x, game);
    const std::uint64_t welcomeKb = game.rssKb();
    // The same with the keyboard elsewhere, the program inactive.
    x.focus(x.root(), Clock::now() + std::chrono::seconds(2));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const Idle inactive = measureIdle(x, game);
    if (!x.focus(screen.window, Clock::now() + std::chrono::seconds(2)))
        throw std::runtime_error("the game window did not take the keyboard back");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::vector<std::pair<int, std::uint64_t>> rssAt;
    for (int round = 1; round <= rounds; ++round) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        const std::size_t known = game.historyLines().size();
        startRound(x, screen, deadline);
        waitRedSquare(x, screen, deadline);
        x.button(true);
        x.button(false);
        game.waitHistoryLine(known, deadline);
        if (round == 1 || round == 20 || round % 50 == 0)
            rssAt.emplace_back(round, game.rssKb());
    }
    // The result screen of the last round drawn a few times over.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::uint64_t afterKb = game.rssKb();

    Table table("Welcome screen for " + std::to_string(IdleTime.count()) + " s, then " + std::to_string(rounds)
                + " rounds");
    table.add("CPU on the welcome screen", idle.cpuPercent, "% of a core");
    table.add("wake-ups on the welcome screen", idle.wakeupsPerSecond, "per second");
    table.add("drawings on the game window", idle.drawingsPerSecond, "per s");
    table.add("CPU, the keyboard on another window", inactive.cpuPercent, "% of a core");
    table.add("drawings, the keyboard elsewhere", inactive.drawingsPerSecond, "per s");
    table.add("resident memory, welcome screen", mb(welcomeKb), "MB");
    for (const auto& [round, kb] : rssAt)
        table.add("resident memory after round " + std::to_string(round), mb(kb), "MB");
    table.add("resident memory at the end", mb(afterKb), "MB");
    table.print();

    const Summary summary(summaryPath);
    summary.add("idle_cpu_percent", idle.cpuPercent, "%", 2);
    summary.add("idle_wakeups_per_s", idle.wakeupsPerSecond, "/s", 1);
    summary.add("rss_welcome_mb", mb(welcomeKb), "MB");
    summary.add("rss_after_" + std::to_string(rounds) + "_rounds_mb", mb(afterKb), "MB");
    summary.add("rss_growth_mb", mb(afterKb) - mb(welcomeKb), "MB");
    summary.add("rss_mb", mb(std::max(welcomeKb, afterKb)), "MB");
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) { return bench::gameBenchMain(argc, argv, "resources_bench", "ROUNDS", 200, run); }
