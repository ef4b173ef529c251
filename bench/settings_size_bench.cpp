// Settings files far beyond any the program writes: 60 MiB of empty lines
// and 300 MiB of text. For each, and for the program's own seven lines beside
// them, the time from the process's start to the splash picture on the
// screen and the peak memory up to the welcome screen.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bench/game_process.h"
#include "bench/player.h"
#include "bench/stats.h"
#include "bench/x_client.h"

namespace {

constexpr long long MiB = 1024 * 1024;

double mb(std::uint64_t kb) { return static_cast<double>(kb) / 1024.0; }

// A file of `bytes` bytes: `line` over and over, the last one cut short.
void writeRepeated(const std::string& path, const std::string& line, long long bytes)
{
    std::string piece;
    while (piece.size() < static_cast<std::size_t>(MiB))
        piece += line;
    std::ofstream out(path, std::ios::binary);
    for (long long left = bytes; left > 0; left -= static_cast<long long>(piece.size()))
        out.write(piece.data(), static_cast<std::streamsize>(std::min<long long>(left, piece.size())));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

// Files of the benchmark's own, removed when it ends however it ends.
struct ScratchFiles {
    std::vector<std::string> paths;
    ~ScratchFiles()
    {
        std::error_code ignored;
        for (const std::string& path : paths)
            std::filesystem::remove(path, ignored);
    }
};

struct Case {
    const char* title;
    const char* key;   // of its figures in the summary; none for the reference
    std::string file;  // the settings file laid beside the copy; none: it writes its own
    std::vector<double> splashMs;
    std::vector<double> peakMb;
};

void runOnce(bench::XClient& x, const std::string& binary, Case& c)
{
    using namespace bench;
    GameProcess game(binary);
    const std::string settings = game.folder() + "/" + SettingsName;
    if (!c.file.empty()) {
        // Linked, not copied, for each run; the program leaves a file too
        // large to read as it is, which is checked below.
        std::error_code error;
        std::filesystem::create_hard_link(c.file, settings, error);
        if (error)
            std::filesystem::copy_file(c.file, settings);
    }
    game.start();
    const Clock::time_point painted = waitSplashPainted(x, game.startedAt() + std::chrono::seconds(30));
    c.splashMs.push_back(msBetween(game.startedAt(), painted));
    // Unread, the file leaves the defaults in force.
    enterGame(x, RoundsFieldWidth, RoundsFieldHeight, Clock::now() + std::chrono::seconds(30));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    c.peakMb.push_back(mb(game.peakRssKb()));
    if (!c.file.empty() && std::filesystem::file_size(settings) != std::filesystem::file_size(c.file))
        throw std::runtime_error("the program changed a settings file too large to read");
}

int run(const std::string& summaryPath, const std::string& binary, int runs)
{
    using namespace bench;
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp");
    const std::string emptyLines = folder + "/settings-empty-lines.ini";
    const std::string text = folder + "/settings-text.ini";
    const ScratchFiles scratch{{emptyLines, text}};
    writeRepeated(emptyLines, "\r\n", 60 * MiB);
    writeRepeated(text, settingsFile(600, 500, 7000, 350), 300 * MiB);

    std::vector<Case> cases;
    cases.push_back({"its own seven lines", nullptr, {}, {}, {}});
    cases.push_back({"60 MiB of empty lines", "settings_60mb_empty_lines", emptyLines, {}, {}});
    cases.push_back({"300 MiB of text", "settings_300mb_text", text, {}, {}});
    XClient x;
    // Side by side, so a drift of the machine touches every case alike.
    for (int run = 0; run < runs; ++run)
        for (Case& c : cases)
            runOnce(x, binary, c);

    Table table("Settings file of a hostile size (" + std::to_string(runs) + " runs)");
    for (const Case& c : cases) {
        table.add(std::string(c.title) + ": start->splash", c.splashMs, "ms");
        table.add(std::string(c.title) + ": peak memory", c.peakMb, "MB");
    }
    table.print();

    const Summary summary(summaryPath);
    for (const Case& c : cases) {
        if (!c.key)
            continue;
        summary.add(std::string(c.key) + "_splash_ms", summarise(c.splashMs).max, "ms");
        summary.add(std::string(c.key) + "_peak_rss_mb", summarise(c.peakMb).max, "MB");
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) { return bench::gameBenchMain(argc, argv, "settings_size_bench", "RUNS", 3, run); }
