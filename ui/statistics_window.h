#pragma once
// The statistics window: the figures of this run's rounds and of the whole
// history file, a histogram of the winning reactions, the recent rounds
// with the reaction limit, each player's progress by day, and the history
// saved as CSV. The file is read on Qt's thread pool, so the window shows
// at once and fills in when the reading is done, with its progress
// meanwhile. Built once and hidden between showings, like the game's other
// windows; Alt+F4 closes it even where no window manager binds that key.
//
// The window never waits for its work. Closing it cancels the reading and
// lets the history's figures go; a reading's late result reaches nobody. A
// CSV save goes on to its end across a closing and a new reading, and its
// outcome is shown; the file there is replaced only once it is whole, and
// the program's end waits for a save still running (Qt's pool is waited
// for as the application goes), so a CSV is always the old one or the new.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QDialog>

#include "history/day_figures.h"
#include "history/history_reader.h"
#include "history/rounds_csv.h"

class QChartView;
class QHideEvent;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QShowEvent;
class QSplitter;
class QTabWidget;
class QTableWidget;
template <typename T>
class QFutureWatcher;

namespace storage {
class UserConfiguration;
}

namespace ui {

class ProgressPage;
class RunFigures;

class StatisticsWindow : public QDialog {
    Q_OBJECT
public:
    // How a history file is read; tests give one that stalls.
    using HistoryReading = std::function<history::HistoryReadStatus(
        const std::string& path, history::HistoryVisitor& visitor, const history::HistoryReadOptions& options)>;

    // This run's figures are read, never changed; they must outlive the window.
    explicit StatisticsWindow(const RunFigures& run, QWidget* parent = nullptr, HistoryReading read = defaultReading());
    ~StatisticsWindow() override;

    static HistoryReading defaultReading();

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

    // Where the window's size is kept from run to run; none leaves it at
    // its default. The store must outlive the window.
    void setSizeStore(const storage::UserConfiguration* store);
    // The day the progress page's last week ends with: today unless set.
    void setToday(history::CalendarDay today) { m_today = today; }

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
    void showProgress(bool ofReading, int steps);
    void showReadingResult();
    void showSavingResult();

    // The status, the figures, the charts and the save button, from what is known now.
    void showEverything();
    void showStatus();
    void showFigures();
    void fitTableToRows();
    void updateSaveButton();

    QLabel* m_statusLabel;
    QProgressBar* m_progressBar;
    QSplitter* m_splitter;
    QTabWidget* m_tables;
    QTableWidget* m_figuresTable;
    QTableWidget* m_lossesTable;
    QTableWidget* m_vigilanceTable;
    QLabel* m_noteLabel;
    QChartView* m_histogramView;
    QChartView* m_recentView;
    ProgressPage* m_progressPage;
    QPushButton* m_saveCsvButton;
    QPushButton* m_closeButton;

    const RunFigures& m_run;
    HistoryReading m_read;
    std::string m_historyPath;
    const storage::UserConfiguration* m_sizeStore = nullptr;
    std::optional<history::CalendarDay> m_today;
    // How this run's red moments were known, in one line under the figures.
    QLabel* m_redMomentLabel;
    // The last reading that succeeded; nothing while reading, after a
    // failure, and while the window is closed.
    std::shared_ptr<const ReadResult> m_history;

    // The work running now, each watched; a cancelled reading's watcher
    // goes at once, and its work stops at the next piece it reads.
    QFutureWatcher<std::shared_ptr<ReadResult>>* m_reading = nullptr;
    std::shared_ptr<std::atomic<bool>> m_readingCancel;
    QFutureWatcher<history::CsvSaveResult>* m_saving = nullptr;
    QString m_savingPath;
    // The status: the reading's line, then the saving's. A saving's outcome
    // stays until the window has been shown with it.
    QString m_readingText;
    QString m_savingText;
    bool m_savingTextSeen = true;
    bool m_splitterMoved = false;
};

}  // namespace ui
