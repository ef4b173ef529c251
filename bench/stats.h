#pragma once
// Figures of a benchmark: distributions summarised as median, 95th
// percentile and maximum, a small table for the reader, and the summary
// lines that bench/run.sh gathers ("name: value unit").

#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Distribution {
    std::size_t count = 0;
    double median = 0;
    double p95 = 0;
    double max = 0;
};

// Nearest-rank percentiles; an empty sample gives zeros.
Distribution summarise(std::vector<double> sample);

// A table of rows: a distribution or a single value, each with its unit.
class Table {
public:
    explicit Table(std::string title);
    void add(const std::string& name, const std::vector<double>& sample, const std::string& unit);
    void add(const std::string& name, double value, const std::string& unit);
    void print() const;

private:
    struct Row {
        std::string name;
        std::string unit;
        bool single;
        double value;
        Distribution d;
    };
    std::string m_title;
    std::vector<Row> m_rows;
};

// Appends "name: value unit" to the summary file named on the command line.
class Summary {
public:
    explicit Summary(std::string path) : m_path(std::move(path)) {}
    void add(const std::string& name, double value, const std::string& unit, int decimals = 1) const;

private:
    std::string m_path;
};

// The entry of a benchmark that drives the game: SUMMARY_FILE GAME_BINARY
// [COUNT]. Runs run(summary, binary, count) and turns an exception into
// exit status 1, a wrong call into 2.
int gameBenchMain(int argc, char* argv[], const char* name, const char* countName, int defaultCount,
                  const std::function<int(const std::string&, const std::string&, int)>& run);

}  // namespace bench
