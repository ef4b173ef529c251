/*
 * Checks how figures become the strings of a table row, and how the line about the moment of the
 * red square is worded. The cell functions take a struct of figures and a decimal separator and
 * return one string per column, so the tests compare whole rows and check their length against the
 * column lists. A missing value becomes a dash. The last test adds moments one by one to
 * RedMomentCounts and compares the line it builds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/figure_table.h"
#include "history/red_moments.h"

namespace {

using Cells = std::vector<std::string>;

// A single win is its own best, median and mean, and its deviation is 0.
history::ReactionFigures wonOnce(std::int32_t ms) { return {1, 1, 0, ms, ms, ms, 0.0, false, {}}; }

TEST(FigureTable, CellsOfEachKindOfRow)
{
    // The flag before the last braces says that the median came from bins. It puts the mark on the
    // median alone: the mean and the deviation stay unmarked.
    history::ReactionFigures coarse{3, 3, 0, 250, 70015.0, 50083.3, 32000.04, true, {}};
    // Converting -1 and -3 to an unsigned 64-bit type gives 2^64 - 1 and 2^64 - 3, so the counts
    // must be printed as unsigned numbers. The deviation of .25 is an exact half at one decimal
    // and goes to the even .2.
    history::ReactionFigures huge{
        std::uint64_t(-1), 2, std::uint64_t(-3), 2147483647, 2147483647.0, 1800000000.5, 347483647.25, true, {}};
    const struct {
        const char* what;
        history::ReactionFigures figures;
        char separator;
        Cells cells;
    } cases[] = {
        {"no rounds", {}, ',', {"0", "0", "0", "—", "—", "—", "—"}},
        {"losses only", {2, 0, 2, {}, {}, {}, {}, false, {2, 0, 0, 0}}, ',', {"2", "0", "2", "—", "—", "—", "—"}},
        {"one win, the window's comma", wonOnce(250), ',', {"1", "1", "0", "250", "250,0", "250,0", "0,0"}},
        {"one win, the terminal's point", wonOnce(250), '.', {"1", "1", "0", "250", "250.0", "250.0", "0.0"}},
        {"a third rounds to one decimal",
         {4, 3, 1, 199, 200.0, 686.0 / 3, 41.24318125460256, false, {}},
         ',',
         {"4", "3", "1", "199", "200,0", "228,7", "41,2"}},
        // As printf: the double nearest 0.05 lies above it, an exact half
        // goes to the even digit.
        {"halves", {2, 2, 0, 1, 1.25, 0.05, 1.75, false, {}}, '.', {"2", "2", "0", "1", "1.2", "0.1", "1.8"}},
        {"a median from bins is marked", coarse, ',', {"3", "3", "0", "250", "≈70015,0", "50083,3", "32000,0"}},
        {"no median, no mark", {1, 0, 1, {}, {}, {}, {}, true, {}}, ',', {"1", "0", "1", "—", "—", "—", "—"}},
        {"the largest counts and times",
         huge,
         '.',
         {"18446744073709551615", "2", "18446744073709551613", "2147483647", "≈2147483647.0", "1800000000.5",
          "347483647.2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(history::figureCells(c.figures, c.separator), c.cells);
        // A row with more or fewer cells than there are columns would shift its values under the
        // wrong titles.
        EXPECT_EQ(history::figureCells(c.figures, c.separator).size(), history::FigureColumns.size());
    }
}

TEST(FigureTable, CellsOfTheLossesAndOfTheVigilanceMeasures)
{
    EXPECT_EQ(history::lossCells({3, 1, 2, 18446744073709551615u}), Cells({"3", "1", "2", "18446744073709551615"}));
    // The first three figures are counts, and false starts without any response still leave dashes
    // for the rest. Times keep one decimal and speeds two: 47 / 12 = 3.9167 reads 3.92, and 150.25
    // ms reads 150,2.
    const struct {
        const char* what;
        history::VigilanceFigures figures;
        char separator;
        Cells cells;
    } cases[] = {
        {"no response", {0, 0, 2, {}, {}, {}}, ',', {"0", "0", "2", "—", "—", "—"}},
        // Speeds with two decimals, as they are a few per second.
        {"speeds to the hundredth", {4, 1, 1, 47.0 / 12, 150, 5.0 / 3}, '.', {"4", "1", "1", "3.92", "150.0", "1.67"}},
        {"the window's comma", {11, 0, 0, 4.5, 150.25, 2}, ',', {"11", "0", "0", "4,50", "150,2", "2,00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(history::vigilanceCells(c.figures, c.separator), c.cells);
        EXPECT_EQ(c.cells.size(), history::VigilanceColumns.size());
    }
}

TEST(FigureTable, TitlesWithAndWithoutTheUnit)
{
    // The unit is appended to the time columns only. Counts take none, and the speed titles carry
    // their own, whatever is passed in.
    EXPECT_EQ(history::figureColumnTitles(),
              Cells({"Раундов", "Побед", "Поражений", "Лучшее", "Медиана", "Среднее", "Ст. откл."}));
    EXPECT_EQ(history::figureColumnTitles(", мс"),
              Cells({"Раундов", "Побед", "Поражений", "Лучшее, мс", "Медиана, мс", "Среднее, мс", "Ст. откл., мс"}));
    EXPECT_EQ(history::coarseNoteLine(), "≈ " + std::string(history::CoarseNote));
    EXPECT_EQ(history::lossColumnTitles(),
              Cells({"Раньше красного", "Фальстарт", "Дольше предела", "Раньше или дольше"}));
    EXPECT_EQ(history::vigilanceColumnTitles(", мс"), Cells({"Откликов", "Провалов", "Фальстартов", "Скорость, 1/с",
                                                             "Быстрые 10 %, мс", "Медленные 10 %, 1/с"}));
}

TEST(RedMomentLine, SaysFromWhichFrameTheRedMomentsCameWithFiguresOnlyForTheFramesKnown)
{
    using history::RedMoment;
    struct Row {
        const char* what;
        std::vector<std::pair<RedMoment, int>> rounds;
        std::string line;
    };
    // Rounds where the red was not shown drop out of the total: 48 by the compositor, 2 estimated
    // and 4 not shown read as 48 of 50. Frames from both sources are added together, 10 + 11 = 21,
    // under a wording that fits either. The noun follows the total: 1 and 21 take "раунда", while
    // 2, 11 and 50 take "раундов".
    const Row rows[] = {
        {"no round", {}, ""},
        {"only presses before the red square", {{RedMoment::NotShown, 3}}, ""},
        {"under a compositor",
         {{RedMoment::CompositorFrame, 48}, {RedMoment::Estimated, 2}, {RedMoment::NotShown, 4}},
         "Момент красного: по кадру композитора — 48 из 50 раундов"},
        {"on a bare X server", {{RedMoment::ServerDrawing, 1}}, "Момент красного: по кадру X-сервера — 1 из 1 раунда"},
        {"a compositor that came in the run",
         {{RedMoment::ServerDrawing, 10}, {RedMoment::CompositorFrame, 11}},
         "Момент красного: по кадру на экране — 21 из 21 раунда"},
        {"eleven, and a hundred and eleven",
         {{RedMoment::CompositorFrame, 11}},
         "Момент красного: по кадру композитора — 11 из 11 раундов"},
        {"two",
         {{RedMoment::CompositorFrame, 1}, {RedMoment::Estimated, 1}},
         "Момент красного: по кадру композитора — 1 из 2 раундов"},
        {"no frame known", {{RedMoment::Estimated, 5}}, "Момент красного: по часам программы, кадр неизвестен"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        history::RedMomentCounts counts;
        for (const auto& [moment, count] : row.rounds)
            for (int i = 0; i < count; ++i)
                counts.add(moment);
        EXPECT_EQ(counts.line(), row.line);
    }
}

}  // namespace
