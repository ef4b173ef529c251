// The cost of one history line against the file's length: appends to a
// 100 MB history file and to an empty one, taken in turns in one run so
// the machine's drift touches both alike.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "bench/game_process.h"
#include "bench/stats.h"
#include "history/history_writer.h"
#include "platform/cp1251.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uintmax_t BigBytes = 100u * 1000 * 1000;
constexpr int Pairs = 41;

// A history file of about `bytes` bytes of result lines, as a long life of
// the game leaves it.
void writeHistory(const std::string& path, std::uintmax_t bytes)
{
    const std::string line = platform::utf8ToCp1251("   Победа! 287 миллисекунд!") + "\r\n";
    std::string block;
    while (block.size() < (1u << 20))
        block += line;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::uintmax_t written = 0; written < bytes; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// One win line through the game's own history writer; its time in µs, and
// whether the file grew.
double timedAppend(const std::string& path, bool& grew)
{
    const history::HistoryWriter writer(path);
    const std::uintmax_t before = std::filesystem::file_size(path);
    const Clock::time_point start = Clock::now();
    writer.appendResult(history::RoundResult::Win, 287);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    grew = grew && std::filesystem::file_size(path) > before;
    return us;
}

int run(const std::string& summaryPath)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/append-XXXXXX";
    if (!mkdtemp(folder.data()))
        throw std::runtime_error("cannot make a folder");
    const std::string big = folder + "/big.txt";
    const std::string empty = folder + "/empty.txt";
    writeHistory(big, BigBytes);

    std::vector<double> bigUs, emptyUs;
    bool grew = true;
    for (int pair = 0; pair <= Pairs; ++pair) {
        std::ofstream(empty, std::ios::binary | std::ios::trunc).close();
        // Alternating order; the first pair only warms up.
        double b = 0, e = 0;
        if (pair % 2) {
            b = timedAppend(big, grew);
            e = timedAppend(empty, grew);
        } else {
            e = timedAppend(empty, grew);
            b = timedAppend(big, grew);
        }
        if (pair > 0) {
            bigUs.push_back(b);
            emptyUs.push_back(e);
        }
    }
    const std::uintmax_t bigSize = std::filesystem::file_size(big);
    std::filesystem::remove_all(folder);

    if (!grew)
        throw std::runtime_error("a file did not grow: the history append wrote nothing");

    const double ratio = bench::summarise(bigUs).median / bench::summarise(emptyUs).median;
    bench::Table table("One history line appended, " + std::to_string(Pairs) + " pairs taken in turns");
    table.add("append to an empty file", emptyUs, "µs");
    table.add("append to a " + std::to_string(bigSize / 1000000) + " MB file", bigUs, "µs");
    table.add("ratio of the medians", ratio, "x");
    table.print();

    bench::Summary(summaryPath).add("append_ratio_100mb", ratio, "x", 2);
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SUMMARY_FILE\n", argv[0]);
        return 2;
    }
    try {
        return run(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "append_bench: %s\n", e.what());
        return 1;
    }
}
