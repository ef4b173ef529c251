// How exactly the game measures a reaction. We watch the field on the
// screen, click a chosen delay after the square shows red, and compare the
// time the game writes to its history file with our own from the red on
// screen to the click sent. The difference is what the game adds: the way
// from its clock reading to the pixels, and from our click to its handler.

#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <thread>

#include "bench/game_process.h"
#include "bench/player.h"
#include "bench/stats.h"
#include "bench/x_client.h"

namespace {

constexpr int LongestDelayMs = 400;

int Run(const std::string& summaryPath, const std::string& binary, int rounds)
{
    using namespace bench;
    XClient x;
    GameProcess game(binary, {{SettingsName, RoundsSettingsFile()}});
    game.Start();
    const GameScreen screen = EnterGameForRounds(x);

    // A fixed seed: the same delays on every run. Fractions of a
    // millisecond too, so the game's whole milliseconds do not line up
    // with ours.
    std::mt19937 random(20240201);
    std::uniform_real_distribution<double> delayOf(0, LongestDelayMs);
    std::vector<double> own, reported, error, absError;
    for (int round = 0; round < rounds; ++round) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        const std::size_t known = game.HistoryLines().size();
        StartRound(x, screen, deadline);
        const Clock::time_point seen = WaitRedSquare(x, screen, deadline);
        std::this_thread::sleep_until(seen + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double, std::milli>(delayOf(random))));
        x.Button(true);
        const Clock::time_point sent = Clock::now();
        x.Button(false);

        const std::string line = WaitHistoryLine(game, known, deadline);
        const std::optional<int> ms = ReactionOfLine(line);
        if (!ms)
            throw std::runtime_error("the history file's last line is no result");
        const double ours = MsBetween(seen, sent);
        own.push_back(ours);
        reported.push_back(*ms);
        error.push_back(*ms - ours);
        absError.push_back(std::abs(*ms - ours));
    }

    Table table("Reaction measured by the game against ours (" + std::to_string(rounds) + " rounds, click 0-"
                + std::to_string(LongestDelayMs) + " ms after red on screen)");
    table.Add("our reaction (red seen -> click sent)", own, "ms");
    table.Add("game's reaction (history file)", reported, "ms");
    table.Add("error: game - ours", error, "ms");
    table.Add("error: |game - ours|", absError, "ms");
    table.Print();

    const Distribution d = Summarise(absError);
    const Summary summary(summaryPath);
    summary.Add("reaction_error_median_ms", d.median, "ms", 2);
    summary.Add("reaction_error_p95_ms", d.p95, "ms", 2);
    summary.Add("reaction_error_max_ms", d.max, "ms", 2);
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    return bench::GameBenchMain(argc, argv, "reaction_bench", "ROUNDS", 50, Run);
}
