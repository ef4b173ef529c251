#pragma once
// The statistics window's charts, built from the numbers history/ worked
// out. Each chart is given a text equivalent too: its figures as a short
// list, for a screen reader (the view's accessible description) and as its
// tooltip.

#include <vector>

#include <QString>

#include "history/day_figures.h"
#include "history/reaction_statistics.h"

class QChartView;
class QWidget;

namespace ui {

QChartView* newChartView(const QString& name, const QString& accessibleName, QWidget* parent);

// The winning reactions of the history in bins; an empty chart without it.
void showHistogram(QChartView* view, const history::ReactionStatistics* recorded);
// The recent rounds under the limit.
void showRecentRounds(QChartView* view, const std::vector<history::RecentRound>& rounds);
// A player's daily median and best over the calendar, each mode its own
// pair of lines where both were played, broken on days not played.
void showDailyChart(QChartView* view, const std::vector<history::DayRow>& rows);

}  // namespace ui
