#pragma once
// The statistics window's tables: their rows from the figures, and the
// tables themselves, reachable with Tab and read by a screen reader as
// tables under their column and row headers.

#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

#include "history/day_figures.h"
#include "history/reaction_statistics.h"

class QTableWidget;
class QWidget;

namespace ui {

// A row of the three figure tables: its title, and its cells in each table
// (none where the row is not in that table).
struct TableRow {
    QString title;
    QString fullName;  // when the title is cut
    QStringList figures;
    QStringList losses;
    QStringList vigilance;
};

// The column titles, with the decimal comma the game writes.
QStringList figureColumns();
QStringList lossColumns();
QStringList vigilanceColumns();
QStringList dayColumns();

// "Этот запуск", then "Вся история" and each player under it once the file
// is read; while it is not, one row of "…" (reading) or "—" for the history.
std::vector<TableRow> figureRows(const history::ReactionStatistics& run, const history::ReactionStatistics* recorded,
                                 bool reading);

QTableWidget* newTable(const char* name, const QString& accessibleName, const QStringList& columns, QWidget* parent);
// The rows that have cells for this table.
void fillTable(QTableWidget* table, const std::vector<TableRow>& rows, QStringList TableRow::*cells);
// One row a day, the day (and its mode, when split) as the row's title.
void fillDayTable(QTableWidget* table, const std::vector<history::DayRow>& rows, bool split);
// A table with what its columns count said under it, as a page of the tabs.
QWidget* tablePage(QTableWidget* table, std::string_view note, QWidget* parent);

// A name from the file as one visible line: control characters as escapes.
QString shownText(const std::string& text);
QString fromView(std::string_view text);

}  // namespace ui
