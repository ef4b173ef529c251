#include "ui/statistics_rows.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "history/figure_table.h"
#include "platform/terminal_text.h"

namespace ui {
namespace {

QStringList toQStringList(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& text : texts)
        list << QString::fromStdString(text);
    return list;
}

// With the decimal comma the game writes.
QStringList figureCells(const history::ReactionFigures& figures)
{
    return toQStringList(history::figureCells(figures, ','));
}

QString playerTitle(const std::string& player) { return QString::fromStdString(history::shownPlayerName(player)); }

// An entry's row, then, when split, a row for each delay mode it played,
// indented under it.
void addEntryRows(std::vector<TableRow>& rows, const QString& title, const QString& fullName,
                  const history::PlayerRounds& entry, bool split, const QString& indent)
{
    const history::ReactionFigures all = entry.figures();
    rows.push_back({title, fullName, figureCells(all), toQStringList(history::lossCells(all.lossKinds)),
                    entry.played(storage::DelayMode::Random)
                        ? toQStringList(history::vigilanceCells(entry.vigilance(), ','))
                        : QStringList()});
    for (const storage::DelayMode mode : history::rowModes(entry, split)) {
        const history::ReactionFigures figures = entry.figures(mode);
        rows.push_back({indent + fromView(history::delayModeTitle(mode)),
                        {},
                        figureCells(figures),
                        toQStringList(history::lossCells(figures.lossKinds)),
                        {}});
    }
}

}  // namespace

QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString shownText(const std::string& text) { return QString::fromStdString(platform::visibleControls(text)); }

QStringList figureColumns() { return toQStringList(history::figureColumnTitles(", мс")); }
QStringList lossColumns() { return toQStringList(history::lossColumnTitles()); }
QStringList vigilanceColumns() { return toQStringList(history::vigilanceColumnTitles(", мс")); }
// Without ", мс": the page says so, and the narrow table shows its titles whole.
QStringList dayColumns() { return toQStringList(history::dayColumnTitles()); }

std::vector<TableRow> figureRows(const history::ReactionStatistics& run, const history::ReactionStatistics* recorded,
                                 bool reading)
{
    std::vector<TableRow> rows;
    const bool split = run.anyRandom() || (recorded && recorded->anyRandom());
    addEntryRows(rows, QStringLiteral("Этот запуск"), {}, run.total(), split, QStringLiteral("  "));
    if (!recorded) {
        // "…" while the file is being read, "—" when it could not be.
        const QString unknown = reading ? QStringLiteral("…") : QStringLiteral("—");
        rows.push_back({QStringLiteral("Вся история"),
                        {},
                        QStringList(figureColumns().size(), unknown),
                        QStringList(lossColumns().size(), unknown),
                        QStringList(vigilanceColumns().size(), unknown)});
        return rows;
    }
    addEntryRows(rows, QStringLiteral("Вся история"), {}, recorded->total(), split, QStringLiteral("  "));
    for (const history::PlayerRounds& player : recorded->players()) {
        const QString title = playerTitle(player.player);
        const QString full = shownText(player.player);
        addEntryRows(rows, QStringLiteral("  ") + title, title == full ? QString() : full, player, split,
                     QStringLiteral("    "));
    }
    if (const history::PlayerRounds* others = recorded->otherPlayers())
        addEntryRows(rows, QStringLiteral("  (остальные игроки)"), {}, *others, split, QStringLiteral("    "));
    return rows;
}

QTableWidget* newTable(const char* name, const QString& accessibleName, const QStringList& columns, QWidget* parent)
{
    auto* table = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    table->setObjectName(name);
    table->setAccessibleName(accessibleName);
    table->setHorizontalHeaderLabels(columns);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab reaches the table and the arrows walk its cells, each read under
    // its row and column headers; nothing is selected for editing.
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setFocusPolicy(Qt::StrongFocus);
    table->setTabKeyNavigation(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return table;
}

void fillTable(QTableWidget* table, const std::vector<TableRow>& rows, QStringList TableRow::*cells)
{
    std::vector<const TableRow*> shown;
    for (const TableRow& row : rows)
        if (!(row.*cells).isEmpty())
            shown.push_back(&row);
    table->setRowCount(static_cast<int>(shown.size()));
    for (int row = 0; row < static_cast<int>(shown.size()); ++row) {
        auto* title = new QTableWidgetItem(shown[row]->title);
        title->setToolTip(shown[row]->fullName);
        table->setVerticalHeaderItem(row, title);
        const QStringList& texts = shown[row]->*cells;
        for (int column = 0; column < texts.size(); ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(row, column, item);
        }
    }
}

void fillDayTable(QTableWidget* table, const std::vector<history::DayRow>& rows, bool split)
{
    std::vector<TableRow> tableRows;
    for (const history::DayRow& row : rows)
        tableRows.push_back({QString::fromStdString(history::dayTitle(row, split)),
                             {},
                             toQStringList(history::dayCells(row, ',')),
                             {},
                             {}});
    fillTable(table, tableRows, &TableRow::figures);
}

QWidget* tablePage(QTableWidget* table, std::string_view note, QWidget* parent)
{
    auto* page = new QWidget(parent);
    table->setParent(page);
    auto* label = new QLabel(fromView(note), page);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(table, 1);
    layout->addWidget(label);
    return page;
}

}  // namespace ui
