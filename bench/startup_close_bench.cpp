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

int Run(const std::string& summaryPath, const std::string& binary, int runs)
{
    using namespace bench;
    XClient x;
    std::vector<double> splash, fade;
    for (int run = 0; run < runs; ++run) {
        GameProcess game(binary);
        game.Start();
        const Clock::time_point painted = WaitSplashPainted(x, game.StartedAt() + std::chrono::seconds(10));
        splash.push_back(MsBetween(game.StartedAt(), painted));

        EnterGame(x, FieldWidth, FieldHeight, Clock::now() + std::chrono::seconds(20));
        x.Key(XK_F4, XK_Alt_L);
        const Clock::time_point closed = Clock::now();
        const std::optional<int> status = game.WaitExit(closed + std::chrono::seconds(10));
        if (!status)
            throw std::runtime_error("the program did not end within 10 s of Alt+F4");
        if (*status != 0)
            throw std::runtime_error("the program ended with status " + std::to_string(*status));
        fade.push_back(MsBetween(closed, game.EndedAt()));
    }

    Table table("Start and close (" + std::to_string(runs) + " runs)");
    table.Add("process start -> splash picture shown", splash, "ms");
    table.Add("Alt+F4 -> process ended", fade, "ms");
    table.Print();

    const Summary summary(summaryPath);
    summary.Add("fade_ms", Summarise(fade).median, "ms");
    summary.Add("splash_ms", Summarise(splash).median, "ms");
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    return bench::GameBenchMain(argc, argv, "startup_close_bench", "RUNS", 5, Run);
}
