// What a hand-edited field far beyond any screen costs: the peak memory of
// the program with dlinax=8192 and dlinay=8192 beside that of the default
// 600 x 500 field, each through the welcome screen and one round.

#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

#include <X11/keysym.h>

#include "bench/game_process.h"
#include "bench/player.h"
#include "bench/stats.h"
#include "bench/x_client.h"

namespace {

constexpr int HugeExtent = 8192;

double mb(std::uint64_t kb) { return static_cast<double>(kb) / 1024.0; }

struct Run {
    double peakMb = 0;
    bench::Rect window;
};

// The welcome screen, then a round: F2, a click well after the red square
// (a loss, whatever the square's place, which may lie beyond the screen),
// and its result screen drawn a few times over.
Run playOneRound(bench::XClient& x, const std::string& binary, int fieldWidth, int fieldHeight)
{
    using namespace bench;
    GameProcess game(
        binary, {{SettingsName, settingsFile(fieldWidth, fieldHeight, RoundsRecolorDelayMs, RoundsReactionLimitMs)}});
    game.start();
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    const GameScreen screen = enterGameUnseen(x, game, fieldWidth, fieldHeight, deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    const std::size_t known = game.historyLines().size();
    x.movePointer(screen.field.x + 2, screen.field.y + 2);
    x.key(XK_F2);
    std::this_thread::sleep_for(std::chrono::milliseconds(RoundsRecolorDelayMs + 2 * RoundsReactionLimitMs));
    x.button(true);
    x.button(false);
    game.waitHistoryLine(known, deadline);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return {mb(game.peakRssKb()), x.geometry(screen.window)};
}

int run(const std::string& summaryPath, const std::string& binary, int runs)
{
    using namespace bench;
    XClient x;
    std::vector<double> normal, huge;
    Rect normalWindow, hugeWindow;
    // Side by side, so a drift of the machine touches both alike.
    for (int run = 0; run < runs; ++run) {
        const Run n = playOneRound(x, binary, RoundsFieldWidth, RoundsFieldHeight);
        const Run h = playOneRound(x, binary, HugeExtent, HugeExtent);
        normal.push_back(n.peakMb);
        huge.push_back(h.peakMb);
        normalWindow = n.window;
        hugeWindow = h.window;
    }
    const double extra = summarise(huge).max - summarise(normal).max;

    Table table("Peak memory through the welcome screen and one round (" + std::to_string(runs) + " runs)");
    table.add("600 x 500 field", normal, "MB");
    table.add("8192 x 8192 field", huge, "MB");
    table.add("more for the 8192 x 8192 field (max)", extra, "MB");
    table.add("game window width, 600 x 500", normalWindow.width, "px");
    table.add("game window height, 600 x 500", normalWindow.height, "px");
    table.add("game window width, 8192 x 8192", hugeWindow.width, "px");
    table.add("game window height, 8192 x 8192", hugeWindow.height, "px");
    table.print();

    const Summary summary(summaryPath);
    summary.add("field_600x500_peak_rss_mb", summarise(normal).max, "MB");
    summary.add("field_8192x8192_peak_rss_mb", summarise(huge).max, "MB");
    summary.add("huge_field_extra_mb", extra, "MB");
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) { return bench::gameBenchMain(argc, argv, "huge_field_bench", "RUNS", 3, run); }
