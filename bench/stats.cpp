/*
 * Boils measured samples down to a few figures, prints them as an aligned table and appends chosen
 * ones to a text file, one line each. A table row is summarised when it is added, so printing
 * merely formats what is stored. The summary keeps nothing but its path and opens the file anew
 * for each line. The entry function wraps a benchmark's run and turns its exceptions into an exit
 * status.
 */
#include "bench/stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace bench {

// Takes its sample by value, because it sorts it; the caller's order of measurements stays as it
// was.
Distribution summarise(std::vector<double> sample)
{
    Distribution d;
    d.count = sample.size();
    if (sample.empty())
        return d;
    std::sort(sample.begin(), sample.end());
    // The rank is rounded up and counted from one: of 30 values, 0.95 gives 28.5, so the 29th, at
    // index 28. With 7 values it is the 7th, the maximum. The clamp keeps the index inside the
    // sample.
    const auto rank = [&](double p) {
        const auto k = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sample.size())));
        return sample[std::clamp<std::size_t>(k, 1, sample.size()) - 1];
    };
    const std::size_t n = sample.size();
    // An even count has no middle value, so the two around the middle are averaged: 1, 2, 3, 10
    // gives 2.5.
    d.median = n % 2 ? sample[n / 2] : (sample[n / 2 - 1] + sample[n / 2]) / 2;
    d.p95 = rank(0.95);
    d.max = sample.back();
    return d;
}

Table::Table(std::string title) : m_title(std::move(title)) {}

void Table::add(const std::string& name, const std::vector<double>& sample, const std::string& unit)
{
    m_rows.push_back({name, unit, false, 0, summarise(sample)});
}

void Table::add(const std::string& name, double value, const std::string& unit)
{
    m_rows.push_back({name, unit, true, value, {}});
}

void Table::print() const
{
    std::printf("\n%s\n", m_title.c_str());
    std::printf("  %-50s %6s %10s %10s %10s  %s\n", "", "n", "median", "p95", "max", "unit");
    for (const Row& r : m_rows) {
        if (r.single)
            std::printf("  %-50s %6s %10.2f %10s %10s  %s\n", r.name.c_str(), "", r.value, "", "", r.unit.c_str());
        else
            std::printf("  %-50s %6zu %10.2f %10.2f %10.2f  %s\n", r.name.c_str(), r.d.count, r.d.median, r.d.p95,
                        r.d.max, r.unit.c_str());
    }
    std::fflush(stdout);
}

void Summary::add(const std::string& name, double value, const std::string& unit, int decimals) const
{
    // Opened for appending, so lines already in the file stay; it closes again on return.
    std::ofstream out(m_path, std::ios::app);
    if (!out)
        throw std::runtime_error("cannot write the summary file " + m_path);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    out << name << ": " << text << ' ' << unit << '\n';
}

int gameBenchMain(int argc, char* argv[], const char* name, const char* countName, int defaultCount,
                  const std::function<int(const std::string&, const std::string&, int)>& run)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SUMMARY_FILE GAME_BINARY [%s]\n", argv[0], countName);
        return 2;
    }
    try {
        // The count is parsed inside the try, so a COUNT that is no number ends with status 1 and
        // a message, not with 2.
        return run(argv[1], argv[2], argc > 3 ? std::stoi(argv[3]) : defaultCount);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 1;
    }
}

}  // namespace bench
