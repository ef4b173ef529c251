/*
 * Checks the arithmetic that turns counted wins, recent rounds and daily rows into axes, bars and
 * line pieces. Tables of inputs with expected literals drive most of the tests: each row goes
 * through one chart function, and the fields of the returned chart are compared. The step
 * functions are pinned first, because the axis checks further down lean on them. The helpers win,
 * loss and limitSteps build rounds and expected lines for the recent-rounds tests. No test leaves
 * state behind for another, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "history/chart_scales.h"

namespace history {

// For gtest's messages.
std::ostream& operator<<(std::ostream& out, const ChartPoint& point)
{
    // The operator has to live in ChartPoint's own namespace, because gtest finds printers by
    // argument-dependent lookup.
    return out << "(" << point.x << ", " << point.y << ")";
}

}  // namespace history

namespace {

using history::ChartPoint;
using history::RoundResult;
using Points = std::vector<ChartPoint>;

TEST(ChartScales, StepsAreRoundNumbersThatReachTheValue)
{
    // roundUp climbs 1, 2, 2.5, 5 and their tenfolds to the first that is not below the value.
    // wholeStep divides the value by the number of steps and rounds up likewise, but skips
    // fractions: 11 over 5 steps is 2.2, which gives 5 and not 2.5. For 0 both give 1, so an axis
    // without data still has a usable step.
    const struct {
        const char* what;
        double value;
        double roundUp;
        double wholeStepOf5;
        double wholeStepOf10;
    } cases[] = {
        {"nothing", 0, 1, 1, 1},
        {"one", 1, 1, 1, 1},
        {"just over one", 1.01, 2, 1, 1},
        {"two and a half is a step up", 2.5, 2.5, 1, 1},
        {"past two and a half", 2.6, 5, 1, 1},
        {"eleven rounds", 11, 20, 5, 2},
        {"twice a limit of 300", 600, 1000, 200, 100},
        {"a top of 1000", 1000, 1000, 200, 100},
        {"a top of 2000", 2000, 2000, 500, 200},
        {"twice a win of 1 500 000 000 ms", 3e9, 5e9, 1e9, 5e8},
        {"a top of 5 000 000 000 ms", 5e9, 5e9, 1e9, 5e8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The comparison is exact, not approximate, so a step that picks up a rounding error on
        // its way through powers of ten fails here.
        EXPECT_EQ(history::roundUp(c.value), c.roundUp);
        EXPECT_EQ(history::wholeStep(c.value, 5), c.wholeStepOf5);
        EXPECT_EQ(history::wholeStep(c.value, 10), c.wholeStepOf10);
    }
}

TEST(ChartScales, HistogramCountsOnAWholeAxis)
{
    // Bins start on multiples of their width: 199 falls in the bin from 190 and 310 in the one
    // from 310, so there are (310 - 190) / 10 + 1 = 13. The count axis ends on a tick: seven wins
    // give a step of 2 and a top of 8, while a hundred give a step of 20 and end on 100 itself.
    const struct {
        const char* what;
        std::vector<std::int32_t> wins;
        std::size_t bins;
        std::int64_t widthMs;
        std::int64_t firstMs;
        double countTop, countStep;
    } cases[] = {
        {"no win", {}, 0, 0, 0, 0, 1},
        {"one win", {250}, 1, 1, 250, 1, 1},
        {"199 to 310 in bins of 10", {199, 250, 287, 300, 310, 200}, 13, 10, 190, 1, 1},
        {"seven in one bin: the top a tick above", std::vector<std::int32_t>(7, 250), 1, 1, 250, 8, 2},
        {"a hundred in one bin", std::vector<std::int32_t>(100, 280), 1, 1, 280, 100, 20},
        {"a hand-edited win of 1 500 000 000 ms", {250, 1500000000}, 16, 100000000, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        history::ReactionCounts counts;
        for (const std::int32_t ms : c.wins)
            counts.add(ms);
        const history::HistogramChart chart = history::histogramChart(counts);
        // The size is asserted, not just expected, as front() below needs a bin to exist.
        ASSERT_EQ(chart.bins.size(), c.bins);
        EXPECT_EQ(chart.binWidthMs, c.widthMs);
        // front() on an empty vector is undefined, so the case without wins ends after its size
        // and width.
        if (c.bins == 0)
            continue;
        EXPECT_EQ(chart.bins.front().fromMs, c.firstMs);
        EXPECT_EQ(chart.counts.min, 0);
        EXPECT_EQ(chart.counts.max, c.countTop);
        EXPECT_EQ(chart.counts.tickAnchor, 0);
        EXPECT_EQ(chart.counts.tickStep, c.countStep);
    }
}

// The wins of the fixture of both delay modes: 200 and 220 with the fixed
// delay, 150, 200, 250, 300 and 500 with the random one, in bins of 20 from 140.
TEST(ChartScales, HistogramBarsTellTheRandomDelaysWinsApart)
{
    history::PlayerRounds entry;
    const auto add = [&](storage::DelayMode mode, std::int32_t ms) { entry.add({RoundResult::Win, ms, mode, {}, {}}); };
    for (const std::int32_t ms : {200, 220})
        add(storage::DelayMode::Fixed, ms);
    // With wins in the fixed mode alone there is no second series, and randomCounts stays empty
    // instead of holding zeros.
    EXPECT_TRUE(history::histogramChart(entry).randomCounts.empty()) << "nothing to tell apart";
    for (const std::int32_t ms : {150, 200, 250, 300, 500})
        add(storage::DelayMode::Random, ms);
    // A loss adds no bar.
    entry.add({RoundResult::Loss, 600, storage::DelayMode::Random, {}, history::LossKind::Slow});

    const history::HistogramChart chart = history::histogramChart(entry);
    // From 140 to 500 in steps of 20 makes 19 bins. Had the loss of 600 been counted, there would
    // be 24.
    ASSERT_EQ(chart.bins.size(), 19u);
    EXPECT_EQ(chart.bins.front().fromMs, 140);
    EXPECT_EQ(chart.binWidthMs, 20);
    std::vector<std::uint64_t> counts;
    for (const history::ReactionBin& bin : chart.bins)
        counts.push_back(bin.count);
    //                                      140 160 180 200 220 240 260 280 300 ...                 500
    EXPECT_EQ(counts, (std::vector<std::uint64_t>{1, 0, 0, 2, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    // randomCounts runs parallel to the bins and holds a part of each count: the bin from 200 has
    // 2 wins, 1 of them random, and the bin from 220 has 1 win, none random.
    EXPECT_EQ(chart.randomCounts,
              (std::vector<std::uint64_t>{1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(chart.counts.max, 2);
}

history::RecentRound win(std::int32_t ms, std::optional<std::int32_t> limit = 300)
{
    return {RoundResult::Win, ms, limit};
}

history::RecentRound loss(std::int32_t ms, std::optional<std::int32_t> limit = 300)
{
    return {RoundResult::Loss, ms, limit};
}

// The limit's step over rounds from first to last (from 1).
Points limitSteps(int first, int last, double limit)
{
    // Each round gives two points, half a round to either side of its number, so neighbouring
    // rounds meet at the same x. Rounds 1 to 2 at 300 give x of 0.5, 1.5, 1.5 and 2.5.
    Points points;
    for (int x = first; x <= last; ++x) {
        points.push_back({x - 0.5, limit});
        points.push_back({x + 0.5, limit});
    }
    return points;
}

TEST(ChartScales, RecentRoundsUnderTheLimit)
{
    // The top is twice the larger of the longest win and the highest limit, passed through
    // roundUp: 2 * 300 = 600 gives 1000, and 2 * 700 = 1400 gives 2000. Losses do not raise it. A
    // loss of exactly 1000 still counts among the losses, while one of 5000 moves to lossesAbove
    // with its y cut to 1000. The x values are positions in the list, counted from 1 across wins
    // and losses together.
    const struct {
        const char* what;
        std::vector<history::RecentRound> rounds;
        double topMs;
        Points wins, losses, lossesAbove;
        std::vector<Points> limitLines;
    } cases[] = {
        {"no rounds", {}, 0, {}, {}, {}, {}},
        {"neither a win nor a limit: a top of 1000", {loss(120, {})}, 1000, {}, {{1, 120}}, {}, {}},
        {"twice the limit, rounded up",
         {win(250), loss(120)},
         1000,
         {{1, 250}},
         {{2, 120}},
         {},
         {limitSteps(1, 2, 300)}},
        {"twice the longest win, rounded up", {win(700, 500)}, 2000, {{1, 700}}, {}, {}, {limitSteps(1, 1, 500)}},
        {"a loss by seconds sits on the top edge",
         {win(250), loss(5000), loss(1000)},
         1000,
         {{1, 250}},
         {{3, 1000}},
         {{2, 1000}},
         {limitSteps(1, 3, 300)}},
        {"an unknown limit breaks the line",
         {win(250), win(260, {}), win(270, 400), loss(90, 400)},
         1000,
         {{1, 250}, {2, 260}, {3, 270}},
         {{4, 90}},
         {},
         {limitSteps(1, 1, 300), limitSteps(3, 4, 400)}},
        {"a hand-edited win of 1 500 000 000 ms",
         {win(1500000000), loss(2147483647)},
         5e9,
         {{1, 1500000000}},
         {{2, 2147483647}},
         {},
         {limitSteps(1, 2, 300)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const history::RecentRoundsChart chart = history::recentRoundsChart(c.rounds);
        EXPECT_EQ(chart.topMs, c.topMs);
        EXPECT_EQ(chart.wins, c.wins);
        EXPECT_EQ(chart.losses, c.losses);
        EXPECT_EQ(chart.lossesAbove, c.lossesAbove);
        EXPECT_EQ(chart.limitLines, c.limitLines);
        if (c.rounds.empty())
            continue;
        // A little room above the top for the markers on the edge, ticks on whole milliseconds.
        EXPECT_EQ(chart.ms.min, 0);
        // The factor 1.04 has no exact binary form, so this one comparison allows for rounding.
        EXPECT_DOUBLE_EQ(chart.ms.max, c.topMs * 1.04);
        EXPECT_EQ(chart.ms.tickAnchor, 0);
        EXPECT_EQ(chart.ms.tickStep, history::wholeStep(c.topMs, 5));
    }
}

// A loss on the top edge is named for what it may have been: with the fixed
// delay the file does not tell a long wait from a press long before the red.
TEST(ChartScales, ALossOnTheTopEdgeMayHaveBeenEarly)
{
    // The limit of 300 puts the top at 1000, so a loss of 5000 lies above it, while the loss of
    // 900 in the first case does not.
    const auto longLoss = [](history::LossKind kind) {
        return history::RecentRound{RoundResult::Loss, 5000, 300, kind};
    };
    // One loss above the top that is Early or Unclear is enough to set the flag, even beside
    // others known to be Slow.
    const struct {
        const char* what;
        std::vector<history::RecentRound> rounds;
        bool mayBeEarly;
    } cases[] = {
        {"none on the edge", {win(250), loss(900)}, false},
        {"known slow", {win(250), longLoss(history::LossKind::Slow)}, false},
        {"known early", {longLoss(history::LossKind::Early)}, true},
        {"early or slow", {longLoss(history::LossKind::Slow), longLoss(history::LossKind::Unclear)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(history::recentRoundsChart(c.rounds).lossesAboveMayBeEarly, c.mayBeEarly);
    }
}

TEST(ChartScales, RoundsTickOnWholeRoundsFromTheFirstTick)
{
    // The step is that of ten ticks: 35 rounds give 3.5, which becomes 5. Anchoring at the step
    // puts the ticks on 5, 10, 15 and not on 1, 6, 11. The axis runs half a round past either end,
    // where the limit's line also starts and stops.
    const struct {
        std::size_t rounds;
        double step;
    } cases[] = {{1, 1}, {8, 1}, {11, 2}, {35, 5}, {100, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rounds);
        const history::RecentRoundsChart chart =
            history::recentRoundsChart(std::vector<history::RecentRound>(c.rounds, win(250)));
        EXPECT_EQ(chart.rounds.min, 0.5);
        EXPECT_EQ(chart.rounds.max, static_cast<double>(c.rounds) + 0.5);
        EXPECT_EQ(chart.rounds.tickAnchor, c.step);
        EXPECT_EQ(chart.rounds.tickStep, c.step);
    }
}

}  // namespace

namespace {

TEST(DailyChart, LinesBreakOnDaysNotPlayedAndEachModeHasItsOwn)
{
    using history::CalendarDay;
    using history::DayRow;
    using storage::DelayMode;
    const auto row = [](CalendarDay day, DelayMode mode, std::optional<double> median,
                        std::optional<std::int32_t> best) {
        DayRow r;
        r.day = day;
        r.mode = mode;
        r.medianMs = median;
        r.bestMs = best;
        return r;
    };
    const std::vector<DayRow> rows = {
        row({2024, 2, 28}, DelayMode::Fixed, 290, 280),
        row({2024, 2, 29}, DelayMode::Fixed, 265, 250),
        row({2024, 2, 29}, DelayMode::Random, 240, 240),
        row({2024, 3, 1}, DelayMode::Fixed, 300, 300),
        row({2024, 3, 2}, DelayMode::Fixed, std::nullopt, std::nullopt),
        row({2024, 3, 3}, DelayMode::Fixed, 270, 260),
        row({2024, 4, 5}, DelayMode::Fixed, 310, 310),
    };
    // number() counts days without a break at a month's end, so 29 February is feb28 + 1 and 1
    // March is feb28 + 2. Consecutive numbers are what joins days into one piece.
    const double feb28 = CalendarDay{2024, 2, 28}.number();
    const double apr5 = CalendarDay{2024, 4, 5}.number();
    const history::DailyChart fixed = history::dailyChart(rows, DelayMode::Fixed);
    // Three pieces: 28 February to 1 March, 3 March alone, and 5 April alone. The random row on 29
    // February lies between fixed rows and must not split the first.
    ASSERT_EQ(fixed.medianPieces.size(), 3u);
    EXPECT_EQ(fixed.medianPieces[0],
              (std::vector<history::ChartPoint>{{feb28, 290}, {feb28 + 1, 265}, {feb28 + 2, 300}}));
    // A day without a win breaks the line as a day not played does.
    EXPECT_EQ(fixed.medianPieces[1], (std::vector<history::ChartPoint>{{feb28 + 4, 270}}));
    EXPECT_EQ(fixed.bestPieces[1], (std::vector<history::ChartPoint>{{feb28 + 4, 260}}));
    EXPECT_EQ(fixed.medianPieces[2].front().x, apr5);
    EXPECT_EQ(fixed.firstDay, feb28 - 0.5);
    EXPECT_EQ(fixed.lastDay, apr5 + 0.5);
    EXPECT_EQ(fixed.ms.min, 0);
    EXPECT_GT(fixed.ms.max, 310);

    const history::DailyChart random = history::dailyChart(rows, DelayMode::Random);
    ASSERT_EQ(random.medianPieces.size(), 1u);
    EXPECT_EQ(random.bestPieces[0], (std::vector<history::ChartPoint>{{feb28 + 1, 240}}));
    // No rows at all must give a chart without pieces.
    EXPECT_TRUE(history::dailyChart({}, DelayMode::Fixed).medianPieces.empty());
}

}  // namespace
