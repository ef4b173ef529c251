/*
 * Turns reaction counts, recent rounds and daily rows into the points, bins and axis ranges of
 * three charts. nextStep finds a round value at or above a given one, and roundUp and wholeStep
 * build the axis tops and tick steps on it. The chart functions keep no state; when there is
 * nothing to show they return early, with the chart's axes at their defaults.
 */
#include "history/chart_scales.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace history {

// The steps must ascend and stay below 10, so that the first hit is the smallest: with 1, 2 and 5,
// 37 gives 50. Values under 1 give 1.
double nextStep(double value, std::initializer_list<double> steps)
{
    // Past the largest double nothing reaches: the value itself.
    for (double power = 1; std::isfinite(power); power *= 10)
        for (const double step : steps)
            if (step * power >= value)
                return step * power;
    return value;
}

double roundUp(double value) { return nextStep(value, {1.0, 2.0, 2.5, 5.0}); }

// 2.5 is left out here, since it would put ticks on fractions of a count.
double wholeStep(double top, int pieces) { return nextStep(top / pieces, {1.0, 2.0, 5.0}); }

HistogramChart histogramChart(const ReactionCounts& winningMs)
{
    HistogramChart chart;
    chart.bins = histogram(winningMs);
    if (chart.bins.empty())
        return chart;
    // Both bin edges are inclusive, hence the 1: a bin from 100 to 149 is 50 wide.
    chart.binWidthMs = chart.bins.front().toMs - chart.bins.front().fromMs + 1;
    std::uint64_t most = 0;
    for (const ReactionBin& bin : chart.bins)
        most = std::max(most, bin.count);
    const double step = wholeStep(static_cast<double>(most), 5);
    // The top is a whole number of steps: a highest count of 12 gives a step of 5 and a top of 15.
    chart.counts = {0, std::ceil(static_cast<double>(most) / step) * step, 0, step};
    return chart;
}

HistogramChart histogramChart(const PlayerRounds& entry)
{
    HistogramChart chart = histogramChart(entry.winningMs());
    const ReactionCounts& random = entry.mode(DelayMode::Random).winningMs;
    if (chart.bins.empty() || random.empty())
        return chart;
    chart.randomCounts.assign(chart.bins.size(), 0);
    const std::int64_t first = chart.bins.front().fromMs;
    random.forEach([&](std::int32_t ms, std::uint64_t count) {
        // The random wins must lie within the bins of all wins, or the index would leave the
        // array. With a first edge of 100 and width 50, 230 ms falls in bin 2.
        chart.randomCounts[static_cast<std::size_t>((ms - first) / chart.binWidthMs)] += count;
    });
    return chart;
}

RecentRoundsChart recentRoundsChart(const std::vector<RecentRound>& rounds)
{
    RecentRoundsChart chart;
    if (rounds.empty())
        return chart;
    double scale = 0;
    for (const RecentRound& round : rounds) {
        if (round.result == RoundResult::Win)
            scale = std::max(scale, static_cast<double>(round.reactionMs));
        if (round.reactionLimitMs)
            scale = std::max(scale, static_cast<double>(*round.reactionLimitMs));
    }
    // Losses do not stretch the scale: a best-known limit of 500 and a slowest win of 320 give a
    // top of 1000, and a loss above that is pinned to the top.
    chart.topMs = roundUp(scale > 0 ? scale * 2 : 1000);

    bool inLine = false;
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        const double x = static_cast<double>(i + 1);
        const RecentRound& round = rounds[i];
        const double ms = round.reactionMs;
        if (round.result == RoundResult::Win) {
            chart.wins.push_back({x, ms});
        } else if (ms <= chart.topMs) {
            chart.losses.push_back({x, ms});
        } else {
            chart.lossesAbove.push_back({x, chart.topMs});
            chart.lossesAboveMayBeEarly = chart.lossesAboveMayBeEarly || round.lossKind != LossKind::Slow;
        }
        if (!round.reactionLimitMs) {
            inLine = false;
            continue;
        }
        if (!inLine)
            chart.limitLines.emplace_back();
        inLine = true;
        const double limit = *round.reactionLimitMs;
        // Each round covers half a unit either way, so neighbours meet: round 3 runs from 2.5 to
        // 3.5, and a changed limit shows as a vertical step. A round without a limit breaks the
        // line.
        chart.limitLines.back().push_back({x - 0.5, limit});
        chart.limitLines.back().push_back({x + 0.5, limit});
    }

    const double count = static_cast<double>(rounds.size());
    const double roundStep = wholeStep(count, 10);
    chart.rounds = {0.5, count + 0.5, roundStep, roundStep};
    chart.ms = {0, chart.topMs * 1.04, 0, wholeStep(chart.topMs, 5)};
    return chart;
}

DailyChart dailyChart(const std::vector<DayRow>& rows, DelayMode mode)
{
    DailyChart chart;
    double top = 0;
    std::optional<std::int32_t> previous;
    for (const DayRow& row : rows) {
        if (row.mode != mode || !row.medianMs || !row.bestMs)
            continue;
        const std::int32_t day = row.day.number();
        // A missing day starts new pieces, so no line bridges it: days 10, 11 and 13 give two
        // pieces. This relies on rows in ascending day order.
        if (!previous || day != *previous + 1) {
            chart.medianPieces.emplace_back();
            chart.bestPieces.emplace_back();
        }
        previous = day;
        chart.medianPieces.back().push_back({static_cast<double>(day), *row.medianMs});
        chart.bestPieces.back().push_back({static_cast<double>(day), static_cast<double>(*row.bestMs)});
        top = std::max(top, *row.medianMs);
    }
    if (chart.medianPieces.empty())
        return chart;
    chart.firstDay = chart.medianPieces.front().front().x - 0.5;
    chart.lastDay = chart.medianPieces.back().back().x + 0.5;
    const double rounded = roundUp(top > 0 ? top : 1);
    chart.ms = {0, rounded * 1.04, 0, wholeStep(rounded, 5)};
    return chart;
}

}  // namespace history
