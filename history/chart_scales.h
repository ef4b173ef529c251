#pragma once
// The numbers behind the statistics charts, worked out before any chart
// sees them: the bars of the winning reactions, the recent rounds as points
// under the limit's steps, and axes whose ticks fall on whole numbers. In
// double and 64 bits throughout, since a hand-edited history may hold a win
// of a billion milliseconds.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "history/day_figures.h"
#include "history/reaction_statistics.h"

namespace history {

// The smallest of steps (ascending) times a power of ten, 1 or more, that
// reaches value.
double nextStep(double value, std::initializer_list<double> steps);
// The next of 1, 2, 2.5 and 5 times a power of ten: an even top for an axis.
double roundUp(double value);
// A step of 1, 2 or 5 times a power of ten that cuts 0 ... top into at most
// pieces parts, so that every tick falls on a whole number.
double wholeStep(double top, int pieces);

// A value axis from min to max, ticked at tickAnchor plus the multiples of tickStep.
struct AxisScale {
    double min = 0;
    double max = 0;
    double tickAnchor = 0;
    double tickStep = 1;
};

struct ChartPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ChartPoint&) const = default;
};

// The winning reactions as bars, one per bin of histogram(), with a whole
// count axis from 0.
struct HistogramChart {
    std::vector<ReactionBin> bins;  // nothing when there is no win
    // Of each bin's count, the wins with the random delay; nothing when
    // there is none, so the bars need not be split.
    std::vector<std::uint64_t> randomCounts;
    std::int64_t binWidthMs = 0;
    AxisScale counts;
};
HistogramChart histogramChart(const ReactionCounts& winningMs);
// The wins of both delay modes, the random ones told apart.
HistogramChart histogramChart(const PlayerRounds& entry);

// The rounds in order at x = 1, 2, ...: the wins, the losses up to topMs,
// and the longer losses on the top edge, so that an early click lost by
// seconds leaves the wins and the limit their scale. The top is twice the
// longest win or limit, rounded up (1000 ms when there is neither).
struct RecentRoundsChart {
    std::vector<ChartPoint> wins;
    std::vector<ChartPoint> losses;
    std::vector<ChartPoint> lossesAbove;
    // Some loss on the top edge may have been a press that long before the
    // red square: with the fixed delay the file does not tell.
    bool lossesAboveMayBeEarly = false;
    // The limit as a step half a round either side of each round; a stretch
    // of rounds whose limit is unknown breaks it into pieces.
    std::vector<std::vector<ChartPoint>> limitLines;
    double topMs = 0;
    AxisScale rounds;
    // A little above topMs, so the markers on the edge show whole.
    AxisScale ms;
};
// Nothing for no rounds.
RecentRoundsChart recentRoundsChart(const std::vector<RecentRound>& rounds);

// A player's days in one delay mode over the calendar: x is the day's
// number (CalendarDay::number), the median and the best of its wins as
// lines broken wherever a day was not played (or had no win), so a gap
// shows as a gap. The ms axis from 0 to a little above the slowest median.
struct DailyChart {
    std::vector<std::vector<ChartPoint>> medianPieces;
    std::vector<std::vector<ChartPoint>> bestPieces;
    // From half a day before the first day to half a day after the last.
    double firstDay = 0;
    double lastDay = 0;
    AxisScale ms;
};
// Of the rows of that mode; nothing when none of them has a win.
DailyChart dailyChart(const std::vector<DayRow>& rows, DelayMode mode);

}  // namespace history
