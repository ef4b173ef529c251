#include "ui/statistics_window.h"

#include <algorithm>
#include <utility>

#include <QChartView>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "history/figure_table.h"
#include "history/reaction_statistics.h"
#include "storage/user_configuration.h"
#include "ui/fixed_window.h"
#include "ui/progress_page.h"
#include "ui/run_figures.h"
#include "ui/statistics_charts.h"
#include "ui/statistics_rows.h"

namespace ui {

struct StatisticsWindow::ReadResult {
    history::HistoryReadStatus status;
    history::ReactionStatistics statistics;
    std::shared_ptr<history::DayStatistics> days = std::make_shared<history::DayStatistics>();
};

namespace {

// Progress bar steps.
constexpr int ProgressSteps = 1000;
// Rows the figures table shows before it scrolls.
constexpr int VisibleTableRows = 12;
// Within a 1024 × 768 screen.
constexpr QSize DefaultSize(980, 720);

// Both figures from one pass over the file.
class BothFigures : public history::HistoryVisitor {
public:
    BothFigures(history::HistoryVisitor& first, history::HistoryVisitor& second) : m_first(first), m_second(second) {}
    void onSession(const history::HistorySession& session) override
    {
        m_first.onSession(session);
        m_second.onSession(session);
    }
    void onRound(const history::HistorySession& session, const std::optional<history::HistorySettings>& settings,
                 const history::HistoryRound& round) override
    {
        m_first.onRound(session, settings, round);
        m_second.onRound(session, settings, round);
    }

private:
    history::HistoryVisitor& m_first;
    history::HistoryVisitor& m_second;
};

// Reading options that report to the promise and stop at cancel.
template <typename T>
history::HistoryReadOptions promiseOptions(QPromise<T>& promise, const std::atomic<bool>* cancel)
{
    history::HistoryReadOptions options;
    options.cancel = cancel;
    promise.setProgressRange(0, ProgressSteps);
    options.progress = [&promise](std::uint64_t done, std::uint64_t total) {
        if (total > 0)
            promise.setProgressValue(
                static_cast<int>(std::min<std::uint64_t>(done * ProgressSteps / total, ProgressSteps)));
    };
    return options;
}

history::CalendarDay today()
{
    const QDate date = QDate::currentDate();
    return {date.year(), date.month(), date.day()};
}

}  // namespace

StatisticsWindow::StatisticsWindow(const RunFigures& run, QWidget* parent, HistoryReading read)
    : QDialog(parent), m_run(run), m_read(std::move(read))
{
    setWindowTitle(QStringLiteral("Статистика"));
    resize(DefaultSize);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName("statusLabel");
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setWordWrap(true);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName("progressBar");
    m_progressBar->setRange(0, ProgressSteps);
    m_progressBar->hide();

    // The figures over the tabs, with a splitter between them.
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName("splitter");
    m_splitter->setChildrenCollapsible(false);
    auto* figuresPage = new QWidget(m_splitter);
    m_figuresTable = newTable("figuresTable", QStringLiteral("Показатели игроков"), figureColumns(), figuresPage);
    m_noteLabel = new QLabel(QString::fromStdString(history::coarseNoteLine()), figuresPage);
    m_noteLabel->setObjectName("noteLabel");
    m_noteLabel->setTextFormat(Qt::PlainText);
    m_noteLabel->setWordWrap(true);
    m_noteLabel->hide();
    m_redMomentLabel = new QLabel(figuresPage);
    m_redMomentLabel->setObjectName("redMomentLabel");
    m_redMomentLabel->setTextFormat(Qt::PlainText);
    m_redMomentLabel->hide();
    auto* figuresLayout = new QVBoxLayout(figuresPage);
    figuresLayout->setContentsMargins(0, 0, 0, 0);
    figuresLayout->addWidget(m_figuresTable, 1);
    figuresLayout->addWidget(m_redMomentLabel);
    figuresLayout->addWidget(m_noteLabel);

    m_tables = new QTabWidget(m_splitter);
    m_tables->setObjectName("tables");
    m_histogramView = newChartView("histogramView", QStringLiteral("Гистограмма времени реакции в победах"), this);
    m_recentView = newChartView("recentRoundsView", QStringLiteral("Последние раунды"), this);
    auto* chartsPage = new QWidget(m_tables);
    auto* charts = new QHBoxLayout(chartsPage);
    charts->setContentsMargins(0, 0, 0, 0);
    // The recent rounds' legend is the longer one: it gets the room to show it whole.
    charts->addWidget(m_histogramView, 2);
    charts->addWidget(m_recentView, 3);
    m_progressPage = new ProgressPage(m_tables);
    m_progressPage->setObjectName("progressPage");
    m_lossesTable = newTable("lossesTable", QStringLiteral("Поражения по видам"), lossColumns(), this);
    m_vigilanceTable =
        newTable("vigilanceTable", QStringLiteral("Показатели PVT при случайной задержке"), vigilanceColumns(), this);
    m_tables->addTab(chartsPage, QStringLiteral("Графики"));
    m_tables->addTab(m_progressPage, QStringLiteral("Прогресс"));
    m_tables->addTab(tablePage(m_lossesTable, history::LossNote, m_tables), QStringLiteral("Поражения по видам"));
    m_tables->addTab(tablePage(m_vigilanceTable, history::VigilanceNote, m_tables),
                     QStringLiteral("Случайная задержка: PVT"));
    m_splitter->addWidget(figuresPage);
    m_splitter->addWidget(m_tables);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { m_splitterMoved = true; });

    m_saveCsvButton = new QPushButton(QStringLiteral("Сохранить CSV..."), this);
    m_saveCsvButton->setObjectName("saveCsvButton");
    connect(m_saveCsvButton, &QPushButton::clicked, this, &StatisticsWindow::askPathAndSaveCsv);
    m_closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    m_closeButton->setObjectName("closeButton");
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_saveCsvButton);
    buttons->addStretch();
    buttons->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_statusLabel);
    layout->addWidget(m_progressBar);
    layout->addWidget(m_splitter, 1);
    layout->addLayout(buttons);

    connect(&m_run, &RunFigures::changed, this, [this] {
        showFigures();
        if (!m_history)
            showRecentRounds(m_recentView, m_run.statistics().recentRounds());
    });
    showEverything();
}

StatisticsWindow::~StatisticsWindow() { cancelReading(); }

StatisticsWindow::HistoryReading StatisticsWindow::defaultReading() { return &history::readHistoryFile; }

void StatisticsWindow::setSizeStore(const storage::UserConfiguration* store)
{
    m_sizeStore = store;
    if (const auto size = m_sizeStore ? m_sizeStore->statisticsWindowSize() : std::nullopt)
        resize(size->first, size->second);
}

void StatisticsWindow::cancelReading()
{
    if (!m_reading)
        return;
    // Its progress and result, should they still come, reach nobody.
    m_readingCancel->store(true);
    m_reading->disconnect(this);
    m_reading->deleteLater();
    m_reading = nullptr;
}

void StatisticsWindow::startReading(const std::string& historyPath)
{
    cancelReading();
    m_historyPath = historyPath;
    m_history.reset();
    if (!isSaving() && m_savingTextSeen)
        m_savingText.clear();
    m_readingCancel = std::make_shared<std::atomic<bool>>(false);
    // The work holds nothing of the window: it may outlive it.
    m_reading = new QFutureWatcher<std::shared_ptr<ReadResult>>(this);
    connect(m_reading, &QFutureWatcherBase::progressValueChanged, this,
            [this](int steps) { showProgress(true, steps); });
    connect(m_reading, &QFutureWatcherBase::finished, this, &StatisticsWindow::showReadingResult);
    m_reading->setFuture(QtConcurrent::run(
        [read = m_read, historyPath, cancel = m_readingCancel](QPromise<std::shared_ptr<ReadResult>>& promise) {
            auto result = std::make_shared<ReadResult>();
            BothFigures both(result->statistics, *result->days);
            result->status = read(historyPath, both, promiseOptions(promise, cancel.get()));
            promise.addResult(std::move(result));
        }));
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
    m_savingPath = path;
    m_savingText = QStringLiteral("Сохранение CSV: ") + path;
    m_savingTextSeen = true;
    showStatus();
    m_progressBar->setValue(0);
    m_progressBar->show();
    // Never cancelled: the file there is replaced once whole, or kept.
    m_saving = new QFutureWatcher<history::CsvSaveResult>(this);
    connect(m_saving, &QFutureWatcherBase::progressValueChanged, this,
            [this](int steps) { showProgress(false, steps); });
    connect(m_saving, &QFutureWatcherBase::finished, this, &StatisticsWindow::showSavingResult);
    m_saving->setFuture(QtConcurrent::run([read = m_read, csvPath = path.toStdString(),
                                           historyPath = m_historyPath](QPromise<history::CsvSaveResult>& promise) {
        promise.addResult(history::saveRoundsCsv(csvPath, historyPath, read, promiseOptions(promise, nullptr)));
    }));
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
    if (m_sizeStore)
        m_sizeStore->setStatisticsWindowSize(width(), height());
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

void StatisticsWindow::showProgress(bool ofReading, int steps)
{
    if (ofReading || !isReading())
        m_progressBar->setValue(std::clamp(steps, 0, ProgressSteps));
}

void StatisticsWindow::showReadingResult()
{
    const std::shared_ptr<ReadResult> result = m_reading->result();
    m_reading->deleteLater();
    m_reading = nullptr;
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

void StatisticsWindow::showSavingResult()
{
    const history::CsvSaveResult saved = m_saving->result();
    m_saving->deleteLater();
    m_saving = nullptr;
    if (!isBusy())
        m_progressBar->hide();
    if (saved.ok)
        m_savingText = QStringLiteral("CSV сохранён: ") + m_savingPath;
    else if (saved.readFailure)
        m_savingText = QStringLiteral("CSV не сохранён: ") + m_savingPath + QStringLiteral(" — ")
                       + shownText(saved.readFailure->message(m_historyPath));
    else
        m_savingText = QStringLiteral("CSV не сохранён: ") + m_savingPath + QStringLiteral(" (")
                       + QString::fromStdString(saved.writeError) + QStringLiteral(")");
    // Closed meanwhile: kept until the window is shown again.
    m_savingTextSeen = isVisible();
    showStatus();
    updateSaveButton();
    emit csvSaved(saved.ok);
}

void StatisticsWindow::showEverything()
{
    showStatus();
    showFigures();
    const history::ReactionStatistics* recorded = m_history ? &m_history->statistics : nullptr;
    showHistogram(m_histogramView, recorded);
    showRecentRounds(m_recentView, recorded ? recorded->recentRounds() : m_run.statistics().recentRounds());
    m_progressPage->setDays(m_history ? m_history->days : nullptr, m_today.value_or(today()));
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
    const history::ReactionStatistics* recorded = m_history ? &m_history->statistics : nullptr;
    const std::vector<TableRow> rows = figureRows(m_run.statistics(), recorded, isReading());
    m_noteLabel->setVisible(m_run.statistics().coarse() || (recorded && recorded->coarse()));
    const QString redMoments = QString::fromStdString(m_run.redMoments().line());
    m_redMomentLabel->setText(redMoments);
    m_redMomentLabel->setVisible(!redMoments.isEmpty());
    fillTable(m_figuresTable, rows, &TableRow::figures);
    fitTableToRows();
    fillTable(m_lossesTable, rows, &TableRow::losses);
    fillTable(m_vigilanceTable, rows, &TableRow::vigilance);
    const bool split = m_run.statistics().anyRandom() || (recorded && recorded->anyRandom());
    m_tables->setTabEnabled(m_tables->indexOf(m_vigilanceTable->parentWidget()), split);
}

void StatisticsWindow::fitTableToRows()
{
    // No higher than its rows, up to VisibleTableRows of them; more scroll.
    // The splitter gives it what the player drags it to below that.
    const auto heightOf = [this](int rows) {
        return m_figuresTable->horizontalHeader()->sizeHint().height()
               + rows * m_figuresTable->verticalHeader()->defaultSectionSize() + 2 * m_figuresTable->frameWidth();
    };
    const int wanted = heightOf(std::min(m_figuresTable->rowCount(), VisibleTableRows));
    m_figuresTable->setMinimumHeight(heightOf(std::min(m_figuresTable->rowCount(), 2)));
    m_figuresTable->setMaximumHeight(wanted);
    // Until the player drags the splitter, the table gets all it wants.
    if (!m_splitterMoved) {
        const int total = std::max(m_splitter->height(), height());
        const int figures = wanted + (m_noteLabel->isVisible() ? m_noteLabel->sizeHint().height() : 0);
        m_splitter->setSizes({figures, std::max(total - figures, 1)});
    }
}

void StatisticsWindow::updateSaveButton() { m_saveCsvButton->setEnabled(!m_historyPath.empty() && !isBusy()); }

}  // namespace ui
