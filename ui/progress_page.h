#pragma once
// The «Прогресс» page of the statistics window: for the player chosen, the
// personal best with the day it was set, the last seven days beside all the
// days before them, the daily median and best over the calendar, and the
// days as a table; each delay mode apart where both were played.

#include <memory>

#include <QWidget>

#include "history/day_figures.h"

class QChartView;
class QComboBox;
class QLabel;
class QTableWidget;

namespace ui {

class ProgressPage : public QWidget {
    Q_OBJECT
public:
    explicit ProgressPage(QWidget* parent = nullptr);

    // The history's days, today being the day the last week ends with;
    // nothing while the history is not read.
    void setDays(std::shared_ptr<const history::DayStatistics> days, history::CalendarDay today);

private:
    void showPlayer();

    QComboBox* m_playerBox;
    QLabel* m_bestLabel;
    QLabel* m_weekLabel;
    QChartView* m_chartView;
    QTableWidget* m_daysTable;
    std::shared_ptr<const history::DayStatistics> m_days;
    history::CalendarDay m_today;
};

}  // namespace ui
