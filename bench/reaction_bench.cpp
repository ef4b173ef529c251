// How exactly the game measures a reaction. We watch the field on the
// screen, click a chosen delay after the square shows red, and compare the
// time the game writes to its history file with the bounds of the true
// reaction as we see it: the red reached the screen between our last look
// that proved it absent (a grab without it, or a round trip answered with no
// drawing reported before it, one each millisecond) and the grab that showed
// it, and the click was taken between sending it and the server's answer to
// the next request. How far the game's figure lies outside those bounds is
// its error. Once on an idle machine, once with a busy loop on every core,
// then on an idle machine again with the random delay, switched on by the
// user's configuration as a player's earlier run would leave it.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "bench/game_process.h"
#include "bench/load.h"
#include "bench/player.h"
#include "bench/stats.h"
#include "bench/x_client.h"
#include "platform/cp1251.h"

namespace {

using namespace bench;

// With the random delay a press less than 100 ms after the red square is a
// false start. Still measured and written with its time, but our clicks keep
// clear of that edge, so each round is an ordinary one.
constexpr int ShortestRandomDelayClickMs = 150;

// Rounds whose press or red square the game could not take from the display
// server's clock, from the lines it writes with TIRZELYA_TIMING_REPORT set.
int fallbacks(const GameProcess& game)
{
    std::istringstream output(game.output());
    int count = 0;
    for (std::string line; std::getline(output, line);)
        if (line.rfind("timing: ", 0) == 0 && line != "timing: press stamp, red window"
            && line != "timing: press stamp, red composed" && line != "timing: press stamp, red presented")
            ++count;
    return count;
}

void report(const Summary& summary, const std::string& prefix, const Rounds& r, const std::string& fallbackName,
            int fallbacks)
{
    const Distribution d = summarise(r.outside);
    summary.add(prefix + "median_ms", d.median, "ms", 2);
    summary.add(prefix + "p95_ms", d.p95, "ms", 2);
    summary.add(prefix + "max_ms", d.max, "ms", 2);
    summary.add(fallbackName, fallbacks, "rounds", 0);
}

void print(const std::string& title, const Rounds& r)
{
    Table table(title);
    table.add("true reaction at least (red seen -> click sent)", r.lowest, "ms");
    table.add("true reaction at most (no red yet -> click taken)", r.highest, "ms");
    table.add("game's reaction (history file)", r.reported, "ms");
    table.add("error: outside those bounds", r.outside, "ms");
    table.print();
}

// The user's configuration of the games started while it lives, in a folder
// of our own: never the real one's delay mode.
class ConfigurationHome {
public:
    explicit ConfigurationHome(bool randomDelay)
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/config-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a configuration folder");
        m_folder = pattern;
        if (randomDelay) {
            std::filesystem::create_directory(m_folder + "/org.tirzelya.Tirzelya");
            std::ofstream(m_folder + "/org.tirzelya.Tirzelya/tirzelya.conf") << "[General]\nrandomDelay=true\n";
        }
        setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
    }
    ~ConfigurationHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    ConfigurationHome(const ConfigurationHome&) = delete;
    ConfigurationHome& operator=(const ConfigurationHome&) = delete;

private:
    std::string m_folder;
};

// The random delay's rounds, idle, in a game of their own.
Rounds playRandomDelay(XClient& x, const std::string& binary, int rounds, std::mt19937& random, int& fallbackCount)
{
    const ConfigurationHome configuration(true);
    GameProcess game(binary, {{SettingsName, roundsSettingsFile()}});
    game.start();
    const GameScreen screen = enterGameForRounds(x, game);
    Rounds result = playRounds(x, game, screen, rounds, random, ShortestRandomDelayClickMs, 2);
    fallbackCount = fallbacks(game);
    const std::vector<std::string> lines = game.historyLines();
    const std::string randomLine = "   Задержка случайная: от " + std::to_string(RoundsRecolorDelayMs) + " до "
                                   + std::to_string(2 * RoundsRecolorDelayMs) + " миллисекунд";
    if (lines.size() < 2 || lines[1] != platform::utf8ToCp1251(randomLine))
        throw std::runtime_error("the game did not take the random delay from the configuration");
    return result;
}

int run(const std::string& summaryPath, const std::string& binary, int rounds)
{
    // The game says where each round's two moments came from.
    setenv("TIRZELYA_TIMING_REPORT", "1", 1);
    XClient x;
    std::optional<ConfigurationHome> fixedDelay(std::in_place, false);
    std::optional<GameProcess> game(
        std::in_place, binary, std::vector<std::pair<std::string, std::string>>{{SettingsName, roundsSettingsFile()}});
    game->start();
    const GameScreen screen = enterGameForRounds(x, *game);

    // A fixed seed: the same delays on every run. Fractions of a
    // millisecond too, so the game's whole milliseconds do not line up
    // with ours.
    std::mt19937 random(20240201);
    const std::string what = " (" + std::to_string(rounds) + " rounds, click 0-" + std::to_string(LongestClickMs)
                             + " ms after red on screen)";
    const Rounds idle = playRounds(x, *game, screen, rounds, random);
    const int idleFallbacks = fallbacks(*game);
    print("Reaction measured by the game against the true one, idle" + what, idle);

    const int cores = coresOnline();
    Rounds loaded;
    {
        const Load load(cores);
        loaded = playRounds(x, *game, screen, rounds, random);
    }
    const int loadedFallbacks = fallbacks(*game) - idleFallbacks;
    print("The same with a busy loop on each of " + std::to_string(cores) + " cores" + what, loaded);
    game.reset();
    fixedDelay.reset();

    int randomFallbacks = 0;
    const Rounds randomDelay = playRandomDelay(x, binary, rounds, random, randomFallbacks);
    print("The random delay (" + std::to_string(RoundsRecolorDelayMs) + "-" + std::to_string(2 * RoundsRecolorDelayMs)
              + " ms), idle (" + std::to_string(rounds) + " rounds, click " + std::to_string(ShortestRandomDelayClickMs)
              + "-" + std::to_string(LongestClickMs) + " ms after red on screen)",
          randomDelay);

    const Summary summary(summaryPath);
    report(summary, "reaction_error_", idle, "reaction_fallbacks", idleFallbacks);
    report(summary, "reaction_error_loaded_", loaded, "reaction_loaded_fallbacks", loadedFallbacks);
    report(summary, "reaction_error_random_", randomDelay, "reaction_random_fallbacks", randomFallbacks);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) { return bench::gameBenchMain(argc, argv, "reaction_bench", "ROUNDS", 50, run); }
