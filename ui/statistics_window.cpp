#include "ui/statistics_window.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <mutex>
#include <thread>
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
#include <QSaveFile>
#include <QScatterSeries>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include "history/history_reader.h"
#include "history/rounds_csv.h"
#include "platform/problem_report.h"
#include "platform/terminal_text.h"

namespace ui {

struct StatisticsWindow::ReadResult {
    history::HistoryReadStatus status;
    history::ReactionStatistics statistics;
};

struct StatisticsWindow::Job {
    std::atomic<bool> cancel = false;
};

// What a job's thread reaches the window through: the window itself until
// it goes, then nothing.
struct StatisticsWindow::Link {
    std::mutex mutex;
    StatisticsWindow* window = nullptr;
};

namespace {

const QStringList FigureColumns = {"Раундов",     "Побед",       "Поражений",    "Лучшее, мс",
                                   "Медиана, мс", "Среднее, мс", "Ст. откл., мс"};

// Progress bar steps.
constexpr int ProgressSteps = 1000;
// Rows the figures table shows before it scrolls.
constexpr int VisibleTableRows = 12;

// One decimal, with the decimal comma the game writes.
QString decimal(const std::optional<double>& value, bool approximate = false)
{
    if (!value)
        return QStringLiteral("—");
    return (approximate ? QStringLiteral("≈") : QString()) + QString::number(*value, 'f', 1).replace('.', ',');
}

QStringList figureCells(const history::ReactionFigures& f)
{
    return {QString::number(f.rounds),     QString::number(f.wins),
            QString::number(f.losses),     f.bestMs ? QString::number(*f.bestMs) : QStringLiteral("—"),
            decimal(f.medianMs, f.coarse), decimal(f.meanMs),
            decimal(f.standardDeviationMs)};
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

// The smallest of the given steps times a power of ten (1 or more) that
// reaches value.
qreal nextStep(qreal value, std::initializer_list<qreal> steps)
{
    for (qreal power = 1;; power *= 10)
        for (const qreal step : steps)
            if (step * power >= value)
                return step * power;
}

// The next of 1, 2, 2.5, 5 times a power of ten, for even axis ticks.
qreal roundUp(qreal value) { return nextStep(value, {1.0, 2.0, 2.5, 5.0}); }

// A whole step of 1, 2 or 5 times a power of ten that cuts 0 ... top into
// at most pieces parts, so every tick falls on a whole number.
qreal wholeStep(qreal top, int pieces) { return nextStep(top / pieces, {1.0, 2.0, 5.0}); }

// Ticks at the multiples of step from anchor on, labelled as whole numbers.
void setWholeTicks(QValueAxis* axis, qreal anchor, qreal step)
{
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(anchor);
    axis->setTickInterval(step);
    axis->setMinorTickCount(0);
    axis->setLabelFormat("%d");
}

QChartView* newChartView(const QString& name, QWidget* parent)
{
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    // Circles, triangles and the limit's line in the legend as on the chart.
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(360, 260);
    return view;
}

}  // namespace

StatisticsWindow::StatisticsWindow(QWidget* parent, HistoryReading read)
    : QDialog(parent), m_read(std::move(read)), m_link(std::make_shared<Link>())
{
    m_link->window = this;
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

    m_figuresTable = new QTableWidget(0, static_cast<int>(FigureColumns.size()), this);
    m_figuresTable->setObjectName("figuresTable");
    m_figuresTable->setHorizontalHeaderLabels(FigureColumns);
    m_figuresTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_figuresTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_figuresTable->setFocusPolicy(Qt::NoFocus);
    m_figuresTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_figuresTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_figuresTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_figuresTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_noteLabel = new QLabel(this);
    m_noteLabel->setObjectName("noteLabel");
    m_noteLabel->setTextFormat(Qt::PlainText);
    m_noteLabel->setWordWrap(true);
    m_noteLabel->setText(
        QStringLiteral("≈ ")
        + QString::fromUtf8(history::CoarseNote.data(), static_cast<qsizetype>(history::CoarseNote.size())));
    m_noteLabel->hide();

    m_histogramView = newChartView("histogramView", this);
    m_recentView = newChartView("recentRoundsView", this);

    m_saveCsvButton = new QPushButton(QStringLiteral("Сохранить CSV..."), this);
    m_saveCsvButton->setObjectName("saveCsvButton");
    connect(m_saveCsvButton, &QPushButton::clicked, this, &StatisticsWindow::askPathAndSaveCsv);
    m_closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    m_closeButton->setObjectName("closeButton");
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);

    auto* charts = new QHBoxLayout;
    charts->addWidget(m_histogramView);
    charts->addWidget(m_recentView);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_saveCsvButton);
    buttons->addStretch();
    buttons->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_statusLabel);
    layout->addWidget(m_progressBar);
    layout->addWidget(m_figuresTable);
    layout->addWidget(m_noteLabel);
    layout->addLayout(charts, 1);
    layout->addLayout(buttons);

    showEverything();
}

StatisticsWindow::~StatisticsWindow()
{
    {
        // From here on no job reaches this window; what they posted before
        // goes with it.
        const std::lock_guard lock(m_link->mutex);
        m_link->window = nullptr;
    }
    cancelReading();
    if (m_saving) {
        m_saving->cancel = true;
        platform::reportOnce("csv-cut-short", "the CSV being saved was not saved: the program ended first");
    }
}

StatisticsWindow::HistoryReading StatisticsWindow::defaultReading() { return &history::readHistoryFile; }

void StatisticsWindow::addRunRound(history::RoundResult result, std::int32_t reactionMs, std::int32_t reactionLimitMs)
{
    m_run.addRound({}, result, reactionMs, reactionLimitMs);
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

std::shared_ptr<StatisticsWindow::Job>
StatisticsWindow::startJob(std::function<void(const std::shared_ptr<Job>& job)> work)
{
    auto job = std::make_shared<Job>();
    // Detached: nobody ever waits for it. It holds what it uses, and reaches
    // the window only through the link.
    std::thread([job, work = std::move(work)] { work(job); }).detach();
    return job;
}

void StatisticsWindow::post(const std::shared_ptr<Link>& link, std::function<void(StatisticsWindow& window)> action)
{
    const std::lock_guard lock(link->mutex);
    if (StatisticsWindow* window = link->window)
        QMetaObject::invokeMethod(
            window, [window, action = std::move(action)] { action(*window); }, Qt::QueuedConnection);
}

history::HistoryReadOptions StatisticsWindow::readOptions(const std::shared_ptr<Link>& link,
                                                          const std::shared_ptr<Job>& job)
{
    history::HistoryReadOptions options;
    options.cancel = &job->cancel;
    options.progress = [link, job](std::uint64_t done, std::uint64_t total) {
        if (total > 0)
            post(link, [job, fraction = static_cast<double>(done) / static_cast<double>(total)](
                           StatisticsWindow& window) { window.showProgress(job.get(), fraction); });
    };
    return options;
}

void StatisticsWindow::cancelReading()
{
    if (!m_reading)
        return;
    // Its result, should it still come, is dropped: it is no longer m_reading.
    m_reading->cancel = true;
    m_reading.reset();
}

void StatisticsWindow::startReading(const std::string& historyPath)
{
    cancelReading();
    m_historyPath = historyPath;
    m_history.reset();
    if (!isSaving() && m_savingTextSeen)
        m_savingText.clear();
    m_reading = startJob([link = m_link, read = m_read, historyPath](const std::shared_ptr<Job>& job) {
        auto result = std::make_shared<ReadResult>();
        result->status = read(historyPath, result->statistics, readOptions(link, job));
        post(link, [job, result](StatisticsWindow& window) { window.showReadingResult(job.get(), result); });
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

    m_saving = startJob([link = m_link, read = m_read, path,
                         historyPath = m_historyPath](const std::shared_ptr<Job>& job) {
        QSaveFile file(path);
        bool ok = file.open(QIODevice::WriteOnly);
        QString message;
        if (ok) {
            history::RoundsCsvWriter writer([&file](std::string_view block) {
                return file.write(block.data(), static_cast<qint64>(block.size())) == static_cast<qint64>(block.size());
            });
            const history::HistoryReadStatus status = read(historyPath, writer, readOptions(link, job));
            if (!status.ok()) {
                file.cancelWriting();
                ok = false;
                message = shownText(status.message(historyPath));
            } else if (!writer.finish() || !file.commit()) {
                ok = false;
            }
        }
        if (ok)
            message = QStringLiteral("CSV сохранён: ") + path;
        else if (message.isEmpty())
            message = QStringLiteral("CSV не сохранён: ") + path + QStringLiteral(" (") + file.errorString()
                      + QStringLiteral(")");
        else
            message = QStringLiteral("CSV не сохранён: ") + path + QStringLiteral(" — ") + message;
        post(link, [job, ok, message](StatisticsWindow& window) { window.showSavingResult(job.get(), ok, message); });
    });
    updateSaveButton();
}

void StatisticsWindow::askPathAndSaveCsv()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Сохранить CSV"), folder + QStringLiteral("/История.csv"), QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty())
        saveCsv(path);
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

void StatisticsWindow::showProgress(const Job* job, double fraction)
{
    // The bar follows the reading when there is one, else the saving.
    const Job* shown = m_reading ? m_reading.get() : m_saving.get();
    if (job && job == shown)
        m_progressBar->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * ProgressSteps));
}

void StatisticsWindow::showReadingResult(const Job* job, const std::shared_ptr<const ReadResult>& result)
{
    if (!job || job != m_reading.get())
        return;
    m_reading.reset();
    if (!isBusy())
        m_progressBar->hide();
    const QString path = shownText(m_historyPath);
    if (result->status.ok()) {
        m_history = result;
        m_readingText = QStringLiteral("История: %1 — строк: %2, не распознано: %3")
                            .arg(path)
                            .arg(result->status.lines)
                            .arg(result->status.skippedLines);
    } else {
        m_readingText = shownText(result->status.message(m_historyPath));
    }
    showEverything();
    emit readingFinished(result->status.ok());
}

void StatisticsWindow::showSavingResult(const Job* job, bool ok, const QString& message)
{
    if (!job || job != m_saving.get())
        return;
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
    struct Row {
        QString title;
        QStringList cells;
        QString fullName;  // when the title is cut
    };
    std::vector<Row> rows;
    bool coarse = m_run.coarse();
    rows.push_back({QStringLiteral("Этот запуск"), figureCells(m_run.total().figures()), {}});
    if (m_history) {
        const history::ReactionStatistics& recorded = m_history->statistics;
        coarse = coarse || recorded.coarse();
        rows.push_back({QStringLiteral("Вся история"), figureCells(recorded.total().figures()), {}});
        for (const history::PlayerRounds& player : recorded.players()) {
            const QString title = playerTitle(player.player);
            const QString full = shownText(player.player);
            rows.push_back(
                {QStringLiteral("  ") + title, figureCells(player.figures()), title == full ? QString() : full});
        }
        if (const history::PlayerRounds* others = recorded.otherPlayers())
            rows.push_back({QStringLiteral("  (остальные игроки)"), figureCells(others->figures()), {}});
    } else {
        // "…" while the file is being read, "—" when it could not be.
        const QString unknown = isReading() ? QStringLiteral("…") : QStringLiteral("—");
        rows.push_back({QStringLiteral("Вся история"), QStringList(FigureColumns.size(), unknown), {}});
    }
    m_noteLabel->setVisible(coarse);

    m_figuresTable->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        auto* title = new QTableWidgetItem(rows[row].title);
        title->setToolTip(rows[row].fullName);
        m_figuresTable->setVerticalHeaderItem(row, title);
        for (int column = 0; column < rows[row].cells.size(); ++column) {
            auto* item = new QTableWidgetItem(rows[row].cells[column]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_figuresTable->setItem(row, column, item);
        }
    }
    fitTableToRows();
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
    const std::vector<history::ReactionBin> bins =
        m_history ? history::histogram(m_history->statistics.total().winningMs) : std::vector<history::ReactionBin>{};
    if (bins.empty()) {
        chart->setTitle(m_history ? QStringLiteral("Побед в истории нет") : QStringLiteral("Время реакции в победах"));
        return;
    }
    chart->setTitle(QStringLiteral("Время реакции в победах, мс"));
    auto* wins = new QBarSet(QStringLiteral("Победы"));
    QStringList categories;
    std::uint64_t most = 0;
    for (const history::ReactionBin& bin : bins) {
        *wins << static_cast<qreal>(bin.count);
        most = std::max(most, bin.count);
        categories << QString::number(bin.fromMs);
    }
    auto* series = new QBarSeries;
    series->append(wins);
    chart->addSeries(series);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(categories);
    const std::int64_t width = bins.front().toMs - bins.front().fromMs + 1;
    axisX->setTitleText(width == 1 ? QStringLiteral("мс") : QStringLiteral("мс, интервалы по %1").arg(width));
    axisX->setLabelsAngle(-90);
    axisX->setTruncateLabels(false);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    // Counts are whole: so are the ticks.
    const qreal step = wholeStep(static_cast<qreal>(most), 5);
    auto* axisY = new QValueAxis;
    axisY->setRange(0, std::ceil(static_cast<qreal>(most) / step) * step);
    setWholeTicks(axisY, 0, step);
    axisY->setTitleText(QStringLiteral("раундов"));
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    chart->legend()->hide();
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

    auto* wins = new QScatterSeries;
    wins->setName(QStringLiteral("Победы"));
    wins->setColor(QColor(0, 160, 0));
    wins->setMarkerSize(8);
    auto* losses = new QScatterSeries;
    losses->setName(QStringLiteral("Поражения"));
    losses->setColor(QColor(210, 0, 0));
    losses->setMarkerSize(8);
    // An early click can lose by seconds; such losses sit on the top edge,
    // so the wins and the limit keep their scale.
    auto* lossesAbove = new QScatterSeries;
    lossesAbove->setColor(QColor(240, 130, 0));
    lossesAbove->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    lossesAbove->setMarkerSize(10);
    qreal scale = 0;
    for (const history::RecentRound& round : rounds) {
        if (round.result == history::RoundResult::Win)
            scale = std::max<qreal>(scale, round.reactionMs);
        if (round.reactionLimitMs)
            scale = std::max<qreal>(scale, *round.reactionLimitMs);
    }
    const qreal top = roundUp(scale > 0 ? scale * 2 : 1000);
    lossesAbove->setName(QStringLiteral("Дольше %1 мс").arg(static_cast<qint64>(top)));
    // The limit as steps over each round; a stretch of unknown limit breaks the line.
    std::vector<QLineSeries*> limitLines;
    bool inLine = false;
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        const qreal x = static_cast<qreal>(i + 1);
        const history::RecentRound& round = rounds[i];
        if (round.result == history::RoundResult::Win)
            wins->append(x, round.reactionMs);
        else if (round.reactionMs <= top)
            losses->append(x, round.reactionMs);
        else
            lossesAbove->append(x, top);
        if (!round.reactionLimitMs) {
            inLine = false;
            continue;
        }
        if (!inLine) {
            limitLines.push_back(new QLineSeries);
            limitLines.back()->setName(QStringLiteral("Предел"));
            limitLines.back()->setColor(QColor(0, 0, 200));
            inLine = true;
        }
        limitLines.back()->append(x - 0.5, *round.reactionLimitMs);
        limitLines.back()->append(x + 0.5, *round.reactionLimitMs);
    }

    // Labels on whole rounds, and on whole milliseconds.
    const qreal roundStep = wholeStep(static_cast<qreal>(rounds.size()), 10);
    auto* axisX = new QValueAxis;
    axisX->setRange(0.5, static_cast<qreal>(rounds.size()) + 0.5);
    setWholeTicks(axisX, roundStep, roundStep);
    axisX->setTitleText(QStringLiteral("раунд"));
    // A little room above the top, so the markers on the edge show whole.
    auto* axisY = new QValueAxis;
    axisY->setRange(0, top * 1.04);
    setWholeTicks(axisY, 0, wholeStep(top, 5));
    axisY->setTitleText(QStringLiteral("мс"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    std::vector<QXYSeries*> all = {wins, losses};
    if (lossesAbove->count() > 0)
        all.push_back(lossesAbove);
    else
        delete lossesAbove;
    all.insert(all.end(), limitLines.begin(), limitLines.end());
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
