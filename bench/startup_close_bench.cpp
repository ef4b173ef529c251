// The program's first and last moments: from the process's start to the
// splash picture on the screen, and from Alt+F4 on the game window to the
// process's end, over the closing fade.

#include <cstdio>
#include <stdexcept>

#include <X11/keysym.h>

#include "bench/game_process.h"
#include "bench/player.h"
#include "bench/stats.h"
#include "bench/x_client.h"

namespace {

constexpr int FieldWidth = 600;
constexpr int FieldHeight = 500;

int run(const std::string& summaryPath, const std::string& binary, int runs)
{
    using namespace bench;
    // One connection to the X server serves every run, while each run has a GameProcess of its
    // own, gone before the next run begins.
    XClient x;
    std::vector<double> splash, fade;
    for (int run = 0; run < runs; ++run) {
        GameProcess game(binary);
        game.start();
        const Clock::time_point painted = waitSplashPainted(x, game.startedAt() + std::chrono::seconds(10));
        splash.push_back(msBetween(game.startedAt(), painted));

        // The deadline is counted afresh from here, so a slow splash takes nothing from the 20 s
        // allowed. The key press below has to come after this call, since the fade to be timed
        // begins at the game window.
        enterGame(x, FieldWidth, FieldHeight, Clock::now() + std::chrono::seconds(20));
        x.key(XK_F4, XK_Alt_L);
        // Read once the key has been sent, so the cost of sending it stays out of the fade.
        const Clock::time_point closed = Clock::now();
        const std::optional<int> status = game.waitExit(closed + std::chrono::seconds(10));
        // No status means the time ran out. This and a non-zero status both throw, so a crash is
        // never counted as a quick close.
        if (!status)
            throw std::runtime_error("the program did not end within 10 s of Alt+F4");
        if (*status != 0)
            throw std::runtime_error("the program ended with status " + std::to_string(*status));
        fade.push_back(msBetween(closed, game.endedAt()));
    }

    Table table("Start and close (" + std::to_string(runs) + " runs)");
    table.add("process start -> splash picture shown", splash, "ms");
    table.add("Alt+F4 -> process ended", fade, "ms");
    table.print();

    // Reached after all runs have succeeded: a failed run leaves no lines of this benchmark in the
    // summary.
    const Summary summary(summaryPath);
    summary.add("fade_ms", summarise(fade).median, "ms");
    summary.add("splash_ms", summarise(splash).median, "ms");
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) { return bench::gameBenchMain(argc, argv, "startup_close_bench", "RUNS", 5, run); }
