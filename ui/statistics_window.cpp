#include "ui/statistics_window.h"

#include <algorithm>
#include <vector>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QShowEvent>
#include <QStackedBarSeries>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include "history/chart_scales.h"
#include "history/figure_table.h"
#include "history/history_reader.h"
#include "history/rounds_csv.h"
#include "platform/problem_report.h"
#include "platform/terminal_text.h"
#include "ui/fixed_window.h"

namespace ui {

struct StatisticsWindow::ReadResult {
    history::HistoryReadStatus status;
    history::ReactionStatistics statistics;
};

namespace {

QStringList toQStringList(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& text : texts)
        list << QString::fromStdString(text);
    return list;
}

const QStringList FigureColumns = toQStringList(history::figureColumnTitles(", мс"));
const QStringList LossColumns = toQStringList(history::lossColumnTitles());
const QStringList VigilanceColumns = toQStringList(history::vigilanceColumnTitles(", мс"));

// Progress bar steps.
constexpr int ProgressSteps = 1000;
// Rows the figures table shows before it scrolls.
constexpr int VisibleTableRows = 12;

// With the decimal comma the game writes.
QStringList figureCells(const history::ReactionFigures& figures)
{
    return toQStringList(history::figureCells(figures, ','));
}

QStringList vigilanceCells(const history::VigilanceFigures& figures)
{
    return toQStringList(history::vigilanceCells(figures, ','));
}

// A row of the tables: its title, and its cells in each table (none where
// the row is not in that table).
struct TableRow {
    QString title;
    QString fullName;  // when the title is cut
    QStringList figures;
    QStringList losses;
    QStringList vigilance;
};

// An entry's row, then, when split, a row for each delay mode it played,
// indented under it.
void addEntryRows(std::vector<TableRow>& rows, const QString& title, const QString& fullName,
                  const history::PlayerRounds& entry, bool split, const QString& indent)
{
    const history::ReactionFigures all = entry.figures();
    rows.push_back({title, fullName, figureCells(all), toQStringList(history::lossCells(all.lossKinds)),
                    entry.played(storage::DelayMode::Random) ? vigilanceCells(entry.vigilance()) : QStringList()});
    for (const storage::DelayMode mode : history::rowModes(entry, split)) {
        const history::ReactionFigures figures = entry.figures(mode);
        rows.push_back({indent
                            + QString::fromUtf8(history::delayModeTitle(mode).data(),
                                                static_cast<qsizetype>(history::delayModeTitle(mode).size())),
                        {},
                        figureCells(figures),
                        toQStringList(history::lossCells(figures.lossKinds)),
                        {}});
    }
}

QTableWidget* newTable(const char* name, const QString& accessibleName, const QStringList& columns, QWidget* parent)
{
    auto* table = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    table->setObjectName(name);
    table->setAccessibleName(accessibleName);
    table->setHorizontalHeaderLabels(columns);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return table;
}

// The rows that have cells for this table.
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

// A table with what its columns count said under it, as a page of the tabs.
QWidget* tablePage(QTableWidget* table, std::string_view note, QWidget* parent)
{
    auto* page = new QWidget(parent);
    table->setParent(page);
    auto* label = new QLabel(QString::fromUtf8(note.data(), static_cast<qsizetype>(note.size())), page);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(table, 1);
    layout->addWidget(label);
    return page;
}

// A name from the file as one visible line: control characters as escapes.
QString shownText(const std::string& text) { return QString::fromStdString(platform::visibleControls(text)); }

QString playerTitle(const std::string& player) { return QString::fromStdString(history::shownPlayerName(player)); }

// Takes the chart's series and axes away, to be built anew.
void clearChart(QChart* chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// The axis's range, and ticks labelled as whole numbers.
void setScale(QValueAxis* axis, const history::AxisScale& scale)
{
    axis->setRange(scale.min, scale.max);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(scale.tickAnchor);
    axis->setTickInterval(scale.tickStep);
    axis->setMinorTickCount(0);
    // Charts hands the label a 64-bit value.
    axis->setLabelFormat("%lld");
}

// A series of points for the recent rounds' chart.
template <typename Series>
Series* newSeries(const QString& name, const std::vector<history::ChartPoint>& points)
{
    auto* series = new Series;
    series->setName(name);
    for (const history::ChartPoint& point : points)
        series->append(point.x, point.y);
    return series;
}

// Reading in a job: it stops once the job is cancelled, and each step of
// its progress goes to show on the window's thread.
history::HistoryReadOptions jobReadOptions(BackgroundJob& job, std::function<void(double fraction)> show)
{
    history::HistoryReadOptions options;
    options.cancel = job.cancelFlag();
    options.progress = [&job, show = std::move(show)](std::uint64_t done, std::uint64_t total) {
        if (total > 0)
            job.post([show, fraction = static_cast<double>(done) / static_cast<double>(total)] { show(fraction); });
    };
    return options;
}

QChartView* newChartView(const QString& name, const QString& accessibleName, QWidget* parent)
{
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    // Circles, triangles and the limit's line in the legend as on the chart.
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setAccessibleName(accessibleName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(360, 260);
    return view;
}

}  // namespace

StatisticsWindow::StatisticsWindow(QWidget* parent, HistoryReading read) : QDialog(parent), m_read(std::move(read))
{
    setWindowTitle(QStringLiteral("Статистика"));
    resize(980, 720);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName("statusLabel");
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setWordWrap(true);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName("progressBar");
    m_progressBar->setRange(0, ProgressSteps);
    m_progressBar->hide();

    m_figuresTable = newTable("figuresTable", QStringLiteral("Показатели игроков"), FigureColumns, this);
    m_figuresTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_redMomentLabel = new QLabel(this);
    m_redMomentLabel->setObjectName("redMomentLabel");
    m_redMomentLabel->setTextFormat(Qt::PlainText);
    m_redMomentLabel->hide();

    m_noteLabel = new QLabel(this);
    m_noteLabel->setObjectName("noteLabel");
    m_noteLabel->setTextFormat(Qt::PlainText);
    m_noteLabel->setWordWrap(true);
    m_noteLabel->setText(QString::fromStdString(history::coarseNoteLine()));
    m_noteLabel->hide();

    m_histogramView = newChartView("histogramView", QStringLiteral("Гистограмма времени реакции в победах"), this);
    m_recentView = newChartView("recentRoundsView", QStringLiteral("Последние раунды"), this);

    m_saveCsvButton = new QPushButton(QStringLiteral("Сохранить CSV..."), this);
    m_saveCsvButton->setObjectName("saveCsvButton");
    connect(m_saveCsvButton, &QPushButton::clicked, this, &StatisticsWindow::askPathAndSaveCsv);
    m_closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    m_closeButton->setObjectName("closeButton");
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);

    // The charts, and the losses and the vigilance measures in tables of
    // their own, share the room under the figures.
    m_lossesTable = newTable("lossesTable", QStringLiteral("Поражения по видам"), LossColumns, this);
    m_vigilanceTable =
        newTable("vigilanceTable", QStringLiteral("Показатели PVT при случайной задержке"), VigilanceColumns, this);
    auto* chartsPage = new QWidget(this);
    auto* charts = new QHBoxLayout(chartsPage);
    charts->setContentsMargins(0, 0, 0, 0);
    charts->addWidget(m_histogramView);
    charts->addWidget(m_recentView);
    m_tables = new QTabWidget(this);
    m_tables->setObjectName("tables");
    m_tables->addTab(chartsPage, QStringLiteral("Графики"));
    m_tables->addTab(tablePage(m_lossesTable, history::LossNote, m_tables), QStringLiteral("Поражения по видам"));
    m_tables->addTab(tablePage(m_vigilanceTable, history::VigilanceNote, m_tables),
                     QStringLiteral("Случайная задержка: PVT"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_saveCsvButton);
    buttons->addStretch();
    buttons->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_statusLabel);
    layout->addWidget(m_progressBar);
    layout->addWidget(m_figuresTable);
    layout->addWidget(m_redMomentLabel);
    layout->addWidget(m_noteLabel);
    layout->addWidget(m_tables, 1);
    layout->addLayout(buttons);

    showEverything();
}

StatisticsWindow::~StatisticsWindow()
{
    // The jobs are cancelled as m_jobs goes.
    if (m_saving)
        platform::reportOnce("csv-cut-short", "сохраняемый CSV не сохранён: программа завершилась раньше");
}

StatisticsWindow::HistoryReading StatisticsWindow::defaultReading() { return &history::readHistoryFile; }

void StatisticsWindow::setRunRedMoments(const history::RedMomentCounts& counts)
{
    m_runRedMoments = counts;
    const QString line = QString::fromStdString(counts.line());
    m_redMomentLabel->setText(line);
    m_redMomentLabel->setVisible(!line.isEmpty());
}

void StatisticsWindow::addRunRound(const history::DecidedRound& round)
{
    history::RedMomentCounts counts = m_runRedMoments;
    counts.add(round.redMoment);
    setRunRedMoments(counts);
    m_run.addRound({}, round);
    showFigures();
    if (!m_history)
        showRecentRounds();
}

void StatisticsWindow::setRunRounds(const history::ReactionStatistics& run)
{
    m_run = run;
    showFigures();
    if (!m_history)
        showRecentRounds();
}

void StatisticsWindow::cancelReading()
{
    if (!m_reading)
        return;
    // Its progress and result, should they still come, are dropped.
    m_reading->cancel();
    m_reading.reset();
}

void StatisticsWindow::startReading(const std::string& historyPath)
{
    cancelReading();
    m_historyPath = historyPath;
    m_history.reset();
    if (!isSaving() && m_savingTextSeen)
        m_savingText.clear();
    // The job touches the window only in what it posts.
    m_reading = m_jobs.start([this, read = m_read, historyPath](BackgroundJob& job) {
        auto result = std::make_shared<ReadResult>();
        result->status = read(historyPath, result->statistics,
                              jobReadOptions(job, [this](double fraction) { showProgress(true, fraction); }));
        job.post([this, result] { showReadingResult(result); });
    });
    m_readingText = QStringLiteral("Чтение истории: ") + shownText(historyPath);
    m_progressBar->setValue(0);
    m_progressBar->show();
    showEverything();
}

void StatisticsWindow::saveCsv(const QString& path)
{
    if (m_historyPath.empty() || isBusy()) {
        m_savingText = m_historyPath.empty() ? QStringLiteral("Нет файла истории, CSV не сохранён.")
                       : isSaving() ? QStringLiteral("Прежний CSV ещё сохраняется, этот не сохранён.")
                                    : QStringLiteral("История ещё читается, CSV не сохранён.");
        m_savingTextSeen = true;
        showStatus();
        emit csvSaved(false);
        return;
    }
    m_savingText = QStringLiteral("Сохранение CSV: ") + path;
    m_savingTextSeen = true;
    showStatus();
    m_progressBar->setValue(0);
    m_progressBar->show();

    m_saving = m_jobs.start([this, read = m_read, path, historyPath = m_historyPath](BackgroundJob& job) {
        const history::CsvSaveResult saved =
            history::saveRoundsCsv(path.toStdString(), historyPath, read,
                                   jobReadOptions(job, [this](double fraction) { showProgress(false, fraction); }));
        QString message;
        if (saved.ok)
            message = QStringLiteral("CSV сохранён: ") + path;
        else if (saved.readFailure)
            message = QStringLiteral("CSV не сохранён: ") + path + QStringLiteral(" — ")
                      + shownText(saved.readFailure->message(historyPath));
        else
            message = QStringLiteral("CSV не сохранён: ") + path + QStringLiteral(" (")
                      + QString::fromStdString(saved.writeError) + QStringLiteral(")");
        job.post([this, ok = saved.ok, message] { showSavingResult(ok, message); });
    });
    updateSaveButton();
}

void StatisticsWindow::askPathAndSaveCsv()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    // Answered through its signals: the program runs one event loop.
    auto* dialog = new QFileDialog(this, QStringLiteral("Сохранить CSV"), folder + QStringLiteral("/История.csv"),
                                   QStringLiteral("CSV (*.csv)"));
    dialog->setObjectName(QStringLiteral("saveCsvDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, &StatisticsWindow::saveCsv);
    connect(dialog, &QDialog::finished, this, [this] { activate(*this); });
    dialog->open();
}

void StatisticsWindow::keyPressEvent(QKeyEvent* event)
{
    // Alt+F4 acts as the close box even where no window manager binds it.
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier) {
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void StatisticsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_savingTextSeen = true;
}

void StatisticsWindow::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Minimised: still open.
    if (event->spontaneous())
        return;
    // Closed: the reading stops and the history's figures go; the next
    // showing reads the file anew anyway.
    if (isReading()) {
        cancelReading();
        m_readingText = QStringLiteral("Чтение истории прервано: окно закрыто.");
    }
    m_history.reset();
    if (!isSaving())
        m_progressBar->hide();
    showEverything();
}

void StatisticsWindow::showProgress(bool ofReading, double fraction)
{
    if (ofReading || !isReading())
        m_progressBar->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * ProgressSteps));
}

void StatisticsWindow::showReadingResult(const std::shared_ptr<const ReadResult>& result)
{
    m_reading.reset();
    if (!isBusy())
        m_progressBar->hide();
    const QString path = shownText(m_historyPath);
    if (result->status.ok()) {
        m_history = result;
        // One pass: a path holding "%2" stays as it is.
        m_readingText =
            QStringLiteral("История: %1 — строк: %2, не распознано: %3")
                .arg(path, QString::number(result->status.lines), QString::number(result->status.skippedLines));
    } else {
        m_readingText = shownText(result->status.message(m_historyPath));
    }
    showEverything();
    emit readingFinished(result->status.ok());
}

void StatisticsWindow::showSavingResult(bool ok, const QString& message)
{
    m_saving.reset();
    if (!isBusy())
        m_progressBar->hide();
    m_savingText = message;
    // Closed meanwhile: kept until the window is shown again.
    m_savingTextSeen = isVisible();
    showStatus();
    updateSaveButton();
    emit csvSaved(ok);
}

void StatisticsWindow::showEverything()
{
    showStatus();
    showFigures();
    showHistogram();
    showRecentRounds();
    updateSaveButton();
}

void StatisticsWindow::showStatus()
{
    QStringList lines;
    for (const QString& text : {m_readingText, m_savingText})
        if (!text.isEmpty())
            lines << text;
    m_statusLabel->setText(lines.join('\n'));
}

void StatisticsWindow::showFigures()
{
    std::vector<TableRow> rows;
    bool coarse = m_run.coarse();
    const bool split = m_run.anyRandom() || (m_history && m_history->statistics.anyRandom());
    addEntryRows(rows, QStringLiteral("Этот запуск"), {}, m_run.total(), split, QStringLiteral("  "));
    if (m_history) {
        const history::ReactionStatistics& recorded = m_history->statistics;
        coarse = coarse || recorded.coarse();
        addEntryRows(rows, QStringLiteral("Вся история"), {}, recorded.total(), split, QStringLiteral("  "));
        for (const history::PlayerRounds& player : recorded.players()) {
            const QString title = playerTitle(player.player);
            const QString full = shownText(player.player);
            addEntryRows(rows, QStringLiteral("  ") + title, title == full ? QString() : full, player, split,
                         QStringLiteral("    "));
        }
        if (const history::PlayerRounds* others = recorded.otherPlayers())
            addEntryRows(rows, QStringLiteral("  (остальные игроки)"), {}, *others, split, QStringLiteral("    "));
    } else {
        // "…" while the file is being read, "—" when it could not be.
        const QString unknown = isReading() ? QStringLiteral("…") : QStringLiteral("—");
        rows.push_back({QStringLiteral("Вся история"),
                        {},
                        QStringList(FigureColumns.size(), unknown),
                        QStringList(LossColumns.size(), unknown),
                        QStringList(VigilanceColumns.size(), unknown)});
    }
    m_noteLabel->setVisible(coarse);
    fillTable(m_figuresTable, rows, &TableRow::figures);
    fitTableToRows();
    fillTable(m_lossesTable, rows, &TableRow::losses);
    fillTable(m_vigilanceTable, rows, &TableRow::vigilance);
    m_tables->setTabEnabled(m_tables->indexOf(m_vigilanceTable->parentWidget()), split);
}

void StatisticsWindow::fitTableToRows()
{
    // As high as its rows, up to VisibleTableRows of them; more scroll.
    const int rows = std::min(m_figuresTable->rowCount(), VisibleTableRows);
    const int height = m_figuresTable->horizontalHeader()->sizeHint().height()
                       + rows * m_figuresTable->verticalHeader()->defaultSectionSize()
                       + 2 * m_figuresTable->frameWidth();
    m_figuresTable->setFixedHeight(height);
}

void StatisticsWindow::showHistogram()
{
    QChart* chart = m_histogramView->chart();
    clearChart(chart);
    const history::HistogramChart histogram =
        m_history ? history::histogramChart(m_history->statistics.total()) : history::HistogramChart{};
    if (histogram.bins.empty()) {
        chart->setTitle(m_history ? QStringLiteral("Побед в истории нет") : QStringLiteral("Время реакции в победах"));
        return;
    }
    chart->setTitle(QStringLiteral("Время реакции в победах, мс"));
    // With random-delay wins among them, each bar is split by delay mode.
    const bool split = !histogram.randomCounts.empty();
    auto* wins = new QBarSet(split ? QStringLiteral("Постоянная задержка") : QStringLiteral("Победы"));
    QStringList categories;
    for (std::size_t i = 0; i < histogram.bins.size(); ++i) {
        *wins << static_cast<qreal>(histogram.bins[i].count - (split ? histogram.randomCounts[i] : 0));
        categories << QString::number(histogram.bins[i].fromMs);
    }
    QAbstractBarSeries* series = split ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries) : new QBarSeries;
    series->append(wins);
    if (split) {
        auto* randomWins = new QBarSet(QStringLiteral("Случайная задержка"));
        for (const std::uint64_t count : histogram.randomCounts)
            *randomWins << static_cast<qreal>(count);
        series->append(randomWins);
    }
    chart->addSeries(series);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(categories);
    axisX->setTitleText(histogram.binWidthMs == 1 ? QStringLiteral("мс")
                                                  : QStringLiteral("мс, интервалы по %1").arg(histogram.binWidthMs));
    axisX->setLabelsAngle(-90);
    axisX->setTruncateLabels(false);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    setScale(axisY, histogram.counts);
    axisY->setTitleText(QStringLiteral("раундов"));
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    // Bars take no shape from their series: plain squares in their colours.
    chart->legend()->setMarkerShape(QLegend::MarkerShapeRectangle);
    chart->legend()->setVisible(split);
}

void StatisticsWindow::showRecentRounds()
{
    QChart* chart = m_recentView->chart();
    clearChart(chart);
    const std::vector<history::RecentRound> rounds =
        m_history ? m_history->statistics.recentRounds() : m_run.recentRounds();
    chart->setTitle(rounds.empty() ? QStringLiteral("Последних раундов нет")
                                   : QStringLiteral("Последние раунды: %1").arg(rounds.size()));
    if (rounds.empty())
        return;
    const history::RecentRoundsChart recent = history::recentRoundsChart(rounds);

    auto* wins = newSeries<QScatterSeries>(QStringLiteral("Победы"), recent.wins);
    wins->setColor(QColor(0, 160, 0));
    wins->setMarkerSize(8);
    auto* losses = newSeries<QScatterSeries>(QStringLiteral("Поражения"), recent.losses);
    losses->setColor(QColor(210, 0, 0));
    losses->setMarkerSize(8);
    std::vector<QXYSeries*> all = {wins, losses};
    // Losses past the top: a marker of their own, named in the legend.
    if (!recent.lossesAbove.empty()) {
        // With the fixed delay a long loss may as well have been a press that long before the red square.
        const QString above = recent.lossesAboveMayBeEarly ? QStringLiteral("Дольше %1 мс или раньше красного")
                                                           : QStringLiteral("Дольше %1 мс");
        auto* lossesAbove = newSeries<QScatterSeries>(above.arg(static_cast<qint64>(recent.topMs)), recent.lossesAbove);
        lossesAbove->setColor(QColor(240, 130, 0));
        lossesAbove->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
        lossesAbove->setMarkerSize(10);
        all.push_back(lossesAbove);
    }
    std::vector<QLineSeries*> limitLines;
    for (const std::vector<history::ChartPoint>& piece : recent.limitLines) {
        limitLines.push_back(newSeries<QLineSeries>(QStringLiteral("Предел"), piece));
        limitLines.back()->setColor(QColor(0, 0, 200));
    }
    all.insert(all.end(), limitLines.begin(), limitLines.end());

    auto* axisX = new QValueAxis;
    setScale(axisX, recent.rounds);
    axisX->setTitleText(QStringLiteral("раунд"));
    auto* axisY = new QValueAxis;
    setScale(axisY, recent.ms);
    axisY->setTitleText(QStringLiteral("мс"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    for (QXYSeries* series : all) {
        chart->addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    }
    // One legend entry for the limit, however many pieces its line has.
    for (std::size_t i = 1; i < limitLines.size(); ++i)
        for (QLegendMarker* marker : chart->legend()->markers(limitLines[i]))
            marker->setVisible(false);
    chart->legend()->show();
}

void StatisticsWindow::updateSaveButton() { m_saveCsvButton->setEnabled(!m_historyPath.empty() && !isBusy()); }

}  // namespace ui
