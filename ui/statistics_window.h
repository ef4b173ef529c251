#pragma once
// The statistics window: the figures of this run's rounds and of the whole
// history file, a histogram of the winning reactions, the recent rounds
// with the reaction limit, and the history saved as CSV. The file is read
// in a thread of its own, so the window shows at once and fills in when
// the reading is done, with its progress meanwhile. Built once and hidden
// between showings, like the game's other windows; Alt+F4 closes it even
// where no window manager binds that key.
//
// The window never waits for its threads: a reading or a saving is a
// detached job that the window cancels and forgets when it closes or goes
// away, however long the job still takes to notice. Closing the window
// cancels the reading and lets the history's figures go; a CSV save goes
// on to its end, and its outcome is shown, even across a new reading.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QDialog>

#include "history/history_reader.h"
#include "history/reaction_statistics.h"
#include "history/red_moments.h"
#include "ui/background_job.h"

class QChartView;
class QHideEvent;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QShowEvent;
class QTabWidget;
class QTableWidget;

namespace ui {

class StatisticsWindow : public QDialog {
    Q_OBJECT
public:
    // How a history file is read; tests give one that stalls.
    using HistoryReading = std::function<history::HistoryReadStatus(
        const std::string& path, history::HistoryVisitor& visitor, const history::HistoryReadOptions& options)>;

    explicit StatisticsWindow(QWidget* parent = nullptr, HistoryReading read = defaultReading());
    ~StatisticsWindow() override;

    static HistoryReading defaultReading();

    // A round of this run as the game decided it.
    void addRunRound(const history::DecidedRound& round);
    // The rounds of this run so far, for a window made after they were played.
    void setRunRounds(const history::ReactionStatistics& run);
    // How this run's red moments were known so far, likewise.
    void setRunRedMoments(const history::RedMomentCounts& counts);

    // Reads the history file (the one the game writes, or a test's) in the
    // background; a reading still going on is cancelled first. A CSV save
    // still going on is not: it ends on its own and says how.
    void startReading(const std::string& historyPath);
    bool isBusy() const { return isReading() || isSaving(); }
    bool isReading() const { return m_reading != nullptr; }
    bool isSaving() const { return m_saving != nullptr; }

    // Writes the rounds of the file last given to startReading as CSV to
    // path, through a QSaveFile, in the background. The button asks for
    // the path and comes here.
    void saveCsv(const QString& path);

signals:
    void readingFinished(bool ok);
    void csvSaved(bool ok);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct ReadResult;

    void askPathAndSaveCsv();
    void cancelReading();
    // The bar follows the reading when there is one, else the saving.
    void showProgress(bool ofReading, double fraction);
    void showReadingResult(const std::shared_ptr<const ReadResult>& result);
    void showSavingResult(bool ok, const QString& message);

    // The status, the figures, both charts and the save button, from what is known now.
    void showEverything();
    void showStatus();
    void showFigures();
    void fitTableToRows();
    void showHistogram();
    void showRecentRounds();
    void updateSaveButton();

    QLabel* m_statusLabel;
    QProgressBar* m_progressBar;
    QTabWidget* m_tables;
    QTableWidget* m_figuresTable;
    QTableWidget* m_lossesTable;
    QTableWidget* m_vigilanceTable;
    QLabel* m_noteLabel;
    QChartView* m_histogramView;
    QChartView* m_recentView;
    QPushButton* m_saveCsvButton;
    QPushButton* m_closeButton;

    HistoryReading m_read;
    std::string m_historyPath;
    history::ReactionStatistics m_run;
    // This run's red moments: how they were known, in one line under the figures.
    history::RedMomentCounts m_runRedMoments;
    QLabel* m_redMomentLabel;
    // The last reading that succeeded; nothing while reading, after a
    // failure, and while the window is closed.
    std::shared_ptr<const ReadResult> m_history;

    std::shared_ptr<BackgroundJob> m_reading;
    std::shared_ptr<BackgroundJob> m_saving;
    // The status: the reading's line, then the saving's. A saving's outcome
    // stays until the window has been shown with it.
    QString m_readingText;
    QString m_savingText;
    bool m_savingTextSeen = true;

    // Last, so it goes first: the jobs are cancelled and cut off before any
    // other member goes.
    BackgroundJobs m_jobs;
};

}  // namespace ui
