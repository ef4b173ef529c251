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
#include <QKeyEvent>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScatterSeries>
#include <QStandardPaths>
#include <QTableWidget>
#include <QThread>
#include <QValueAxis>
#include <QVBoxLayout>

#include "history/history_reader.h"
#include "history/rounds_csv.h"

namespace ui {

struct StatisticsWindow::ReadResult {
    history::HistoryReadStatus Status;
    history::ReactionStatistics Statistics;
};

namespace {

const QStringList FigureColumns = {"Раундов",     "Побед",       "Поражений",    "Лучшее, мс",
                                   "Медиана, мс", "Среднее, мс", "Ст. откл., мс"};

// Progress bar steps.
constexpr int ProgressSteps = 1000;

QString Decimal(const std::optional<double>& value)
{
    return value ? QString::number(*value, 'f', 1) : QStringLiteral("—");
}

QStringList FigureCells(const history::ReactionFigures& f)
{
    return {QString::number(f.Rounds),
            QString::number(f.Wins),
            QString::number(f.Losses),
            f.BestMs ? QString::number(*f.BestMs) : QStringLiteral("—"),
            Decimal(f.MedianMs),
            Decimal(f.MeanMs),
            Decimal(f.StandardDeviationMs)};
}

QString PlayerTitle(const std::string& player)
{
    return player.empty() ? QStringLiteral("(без имени)") : QString::fromStdString(player);
}

// Takes the chart's series and axes away, to be built anew.
void ClearChart(QChart* chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// The next of 1, 2, 2.5, 5 times a power of ten, for even axis ticks.
qreal RoundUp(qreal value)
{
    for (qreal power = 1;; power *= 10)
        for (const qreal step : {1.0, 2.0, 2.5, 5.0})
            if (step * power >= value)
                return step * power;
}

QChartView* NewChartView(const QString& name, QWidget* parent)
{
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(360, 260);
    return view;
}

}  // namespace

StatisticsWindow::StatisticsWindow(QWidget* parent) : QDialog(parent)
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

    m_figuresTable = new QTableWidget(0, static_cast<int>(FigureColumns.size()), this);
    m_figuresTable->setObjectName("figuresTable");
    m_figuresTable->setHorizontalHeaderLabels(FigureColumns);
    m_figuresTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_figuresTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_figuresTable->setFocusPolicy(Qt::NoFocus);
    m_figuresTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    m_histogramView = NewChartView("histogramView", this);
    m_recentView = NewChartView("recentRoundsView", this);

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
    layout->addWidget(m_figuresTable, 2);
    layout->addLayout(charts, 3);
    layout->addLayout(buttons);

    showFigures();
    showHistogram();
    showRecentRounds();
    updateSaveButton();
}

StatisticsWindow::~StatisticsWindow() { stopBackgroundJob(); }

void StatisticsWindow::addRunRound(history::RoundResult result, std::int32_t reactionMs, std::int32_t reactionLimitMs)
{
    m_run.AddRound({}, result, reactionMs, reactionLimitMs);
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

history::HistoryReadOptions StatisticsWindow::readOptions(std::uint64_t generation)
{
    history::HistoryReadOptions options;
    options.Cancel = &m_cancel;
    options.Progress = [this, generation](std::uint64_t done, std::uint64_t total) {
        if (total > 0)
            QMetaObject::invokeMethod(
                this, [this, generation, fraction = static_cast<double>(done) / static_cast<double>(total)] {
                    showProgress(generation, fraction);
                },
                Qt::QueuedConnection);
    };
    return options;
}

void StatisticsWindow::startReading(const std::string& historyPath)
{
    stopBackgroundJob();
    m_historyPath = historyPath;
    m_history.reset();
    runInBackground([this, historyPath](std::uint64_t generation) {
        auto result = std::make_shared<ReadResult>();
        result->Status = history::ReadHistoryFile(historyPath, result->Statistics, readOptions(generation));
        QMetaObject::invokeMethod(
            this, [this, generation, result] { showReadingResult(generation, result); }, Qt::QueuedConnection);
    });
    m_statusLabel->setText(QStringLiteral("Чтение истории: ") + QString::fromStdString(historyPath));
    m_progressBar->setValue(0);
    m_progressBar->show();
    showFigures();
    showHistogram();
    showRecentRounds();
    updateSaveButton();
}

void StatisticsWindow::saveCsv(const QString& path)
{
    if (m_historyPath.empty() || isBusy()) {
        m_statusLabel->setText(m_historyPath.empty() ? QStringLiteral("Нет файла истории, CSV не сохранён.")
                                                     : QStringLiteral("История ещё читается, CSV не сохранён."));
        emit csvSaved(false);
        return;
    }
    m_statusLabel->setText(QStringLiteral("Сохранение CSV: ") + path);
    m_progressBar->setValue(0);
    m_progressBar->show();

    runInBackground([this, path, historyPath = m_historyPath](std::uint64_t generation) {
        QSaveFile file(path);
        bool ok = file.open(QIODevice::WriteOnly);
        QString message;
        if (ok) {
            history::RoundsCsvWriter writer([&file](std::string_view block) {
                return file.write(block.data(), static_cast<qint64>(block.size()))
                       == static_cast<qint64>(block.size());
            });
            const history::HistoryReadStatus status = history::ReadHistoryFile(historyPath, writer, readOptions(generation));
            if (!status.Ok()) {
                file.cancelWriting();
                ok = false;
                message = QString::fromStdString(status.Message(historyPath));
            } else if (!writer.Finish() || !file.commit()) {
                ok = false;
            }
        }
        if (ok)
            message = QStringLiteral("CSV сохранён: ") + path;
        else if (message.isEmpty())
            message = QStringLiteral("CSV не сохранён: ") + path + QStringLiteral(" (") + file.errorString()
                      + QStringLiteral(")");
        QMetaObject::invokeMethod(
            this, [this, generation, ok, message] { showSavingResult(generation, ok, message); }, Qt::QueuedConnection);
    });
    updateSaveButton();
}

void StatisticsWindow::askPathAndSaveCsv()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить CSV"),
                                                      folder + QStringLiteral("/История.csv"),
                                                      QStringLiteral("CSV (*.csv)"));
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

void StatisticsWindow::runInBackground(std::function<void(std::uint64_t)> work)
{
    stopBackgroundJob();
    const std::uint64_t generation = ++m_generation;
    m_cancel = false;
    m_worker = QThread::create([work = std::move(work), generation] { work(generation); });
    m_worker->start();
}

void StatisticsWindow::stopBackgroundJob()
{
    if (!m_worker)
        return;
    m_cancel = true;
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    // What the stopped job posted is dropped.
    ++m_generation;
    m_cancel = false;
    m_progressBar->hide();
}

void StatisticsWindow::endBackgroundJob()
{
    // The job has posted its last word; its thread is ending.
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    m_progressBar->hide();
    updateSaveButton();
}

void StatisticsWindow::showProgress(std::uint64_t generation, double fraction)
{
    if (isCurrent(generation))
        m_progressBar->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * ProgressSteps));
}

void StatisticsWindow::showReadingResult(std::uint64_t generation, const std::shared_ptr<const ReadResult>& result)
{
    if (!isCurrent(generation))
        return;
    endBackgroundJob();
    const QString path = QString::fromStdString(m_historyPath);
    if (result->Status.Ok()) {
        m_history = result;
        m_statusLabel->setText(QStringLiteral("История: %1 — строк: %2, не распознано: %3")
                                   .arg(path)
                                   .arg(result->Status.Lines)
                                   .arg(result->Status.SkippedLines));
    } else {
        m_statusLabel->setText(QString::fromStdString(result->Status.Message(m_historyPath)));
    }
    showFigures();
    showHistogram();
    showRecentRounds();
    emit readingFinished(result->Status.Ok());
}

void StatisticsWindow::showSavingResult(std::uint64_t generation, bool ok, QString message)
{
    if (!isCurrent(generation))
        return;
    endBackgroundJob();
    m_statusLabel->setText(message);
    emit csvSaved(ok);
}

void StatisticsWindow::showFigures()
{
    struct Row {
        QString Title;
        QStringList Cells;
    };
    std::vector<Row> rows;
    rows.push_back({QStringLiteral("Этот запуск"), FigureCells(m_run.Total().Figures())});
    if (m_history) {
        const history::ReactionStatistics& recorded = m_history->Statistics;
        rows.push_back({QStringLiteral("Вся история"), FigureCells(recorded.Total().Figures())});
        for (const history::PlayerRounds& player : recorded.Players())
            rows.push_back({QStringLiteral("  ") + PlayerTitle(player.Player), FigureCells(player.Figures())});
        if (const history::PlayerRounds* others = recorded.OtherPlayers())
            rows.push_back({QStringLiteral("  (остальные игроки)"), FigureCells(others->Figures())});
    } else {
        // "…" while the file is being read, "—" when it could not be.
        const QString unknown = isBusy() ? QStringLiteral("…") : QStringLiteral("—");
        rows.push_back({QStringLiteral("Вся история"), QStringList(FigureColumns.size(), unknown)});
    }

    m_figuresTable->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        m_figuresTable->setVerticalHeaderItem(row, new QTableWidgetItem(rows[row].Title));
        for (int column = 0; column < rows[row].Cells.size(); ++column) {
            auto* item = new QTableWidgetItem(rows[row].Cells[column]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_figuresTable->setItem(row, column, item);
        }
    }
}

void StatisticsWindow::showHistogram()
{
    QChart* chart = m_histogramView->chart();
    ClearChart(chart);
    const std::vector<history::ReactionBin> bins =
        m_history ? history::Histogram(m_history->Statistics.Total().WinningMs) : std::vector<history::ReactionBin>{};
    if (bins.empty()) {
        chart->setTitle(m_history ? QStringLiteral("Побед в истории нет") : QStringLiteral("Время реакции в победах"));
        return;
    }
    chart->setTitle(QStringLiteral("Время реакции в победах, мс"));
    auto* wins = new QBarSet(QStringLiteral("Победы"));
    QStringList categories;
    std::uint64_t most = 0;
    for (const history::ReactionBin& bin : bins) {
        *wins << static_cast<qreal>(bin.Count);
        most = std::max(most, bin.Count);
        categories << QString::number(bin.FromMs);
    }
    auto* series = new QBarSeries;
    series->append(wins);
    chart->addSeries(series);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(categories);
    const std::int64_t width = bins.front().ToMs - bins.front().FromMs + 1;
    axisX->setTitleText(width == 1 ? QStringLiteral("мс") : QStringLiteral("мс, интервалы по %1").arg(width));
    axisX->setLabelsAngle(-90);
    axisX->setTruncateLabels(false);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    axisY->setRange(0, static_cast<qreal>(most));
    axisY->applyNiceNumbers();
    axisY->setLabelFormat("%d");
    axisY->setTitleText(QStringLiteral("раундов"));
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    chart->legend()->hide();
}

void StatisticsWindow::showRecentRounds()
{
    QChart* chart = m_recentView->chart();
    ClearChart(chart);
    const std::vector<history::RecentRound> rounds =
        m_history ? m_history->Statistics.RecentRounds() : m_run.RecentRounds();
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
    lossesAbove->setName(QStringLiteral("Поражения за краем"));
    lossesAbove->setColor(QColor(210, 0, 0));
    lossesAbove->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    lossesAbove->setMarkerSize(7);
    qreal scale = 0;
    for (const history::RecentRound& round : rounds) {
        if (round.Result == history::RoundResult::Win)
            scale = std::max<qreal>(scale, round.ReactionMs);
        if (round.ReactionLimitMs)
            scale = std::max<qreal>(scale, *round.ReactionLimitMs);
    }
    const qreal top = RoundUp(scale > 0 ? scale * 2 : 1000);
    // The limit as steps over each round; a stretch of unknown limit breaks the line.
    std::vector<QLineSeries*> limitLines;
    bool inLine = false;
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        const qreal x = static_cast<qreal>(i + 1);
        const history::RecentRound& round = rounds[i];
        if (round.Result == history::RoundResult::Win)
            wins->append(x, round.ReactionMs);
        else if (round.ReactionMs <= top)
            losses->append(x, round.ReactionMs);
        else
            lossesAbove->append(x, top);
        if (!round.ReactionLimitMs) {
            inLine = false;
            continue;
        }
        if (!inLine) {
            limitLines.push_back(new QLineSeries);
            limitLines.back()->setName(QStringLiteral("Предел"));
            limitLines.back()->setColor(QColor(0, 0, 200));
            inLine = true;
        }
        limitLines.back()->append(x - 0.5, *round.ReactionLimitMs);
        limitLines.back()->append(x + 0.5, *round.ReactionLimitMs);
    }

    auto* axisX = new QValueAxis;
    axisX->setRange(0.5, static_cast<qreal>(rounds.size()) + 0.5);
    axisX->setLabelFormat("%d");
    axisX->setTitleText(QStringLiteral("раунд"));
    auto* axisY = new QValueAxis;
    axisY->setRange(0, top);
    axisY->setLabelFormat("%d");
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
