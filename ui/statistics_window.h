#pragma once
// The statistics window: the figures of this run's rounds and of the whole
// history file, a histogram of the winning reactions, the recent rounds
// with the reaction limit, and the history saved as CSV. The file is read
// in a thread of its own, so the window shows at once and fills in when
// the reading is done, with its progress meanwhile. Built once and hidden
// between showings, like the game's other windows; Alt+F4 closes it even
// where no window manager binds that key.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QDialog>

#include "history/history_reader.h"
#include "history/reaction_statistics.h"

class QChartView;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QThread;

namespace ui {

class StatisticsWindow : public QDialog {
    Q_OBJECT
public:
    explicit StatisticsWindow(QWidget* parent = nullptr);
    ~StatisticsWindow() override;

    // A round of this run as the game decided it, with the reaction limit
    // it was played under.
    void addRunRound(history::RoundResult result, std::int32_t reactionMs, std::int32_t reactionLimitMs);
    // The rounds of this run so far, for a window made after they were played.
    void setRunRounds(const history::ReactionStatistics& run);

    // Reads the history file (the one the game writes, or a test's) in the
    // background; a reading or saving still going on is stopped first.
    void startReading(const std::string& historyPath);
    bool isBusy() const { return m_worker != nullptr; }

    // Writes the rounds of the file last given to startReading as CSV to
    // path, through a QSaveFile, in the background. The button asks for
    // the path and comes here.
    void saveCsv(const QString& path);

signals:
    void readingFinished(bool ok);
    void csvSaved(bool ok);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct ReadResult;
    void askPathAndSaveCsv();
    // One job at a time in the worker thread; what it posts back carries
    // its generation, so the results of a stopped job are dropped.
    void runInBackground(std::function<void(std::uint64_t generation)> work);
    void stopBackgroundJob();
    // Reading from the worker: cancellable, its progress posted back here.
    history::HistoryReadOptions readOptions(std::uint64_t generation);
    bool isCurrent(std::uint64_t generation) const { return generation == m_generation; }
    void endBackgroundJob();
    void showProgress(std::uint64_t generation, double fraction);
    void showReadingResult(std::uint64_t generation, const std::shared_ptr<const ReadResult>& result);
    void showSavingResult(std::uint64_t generation, bool ok, QString message);

    void showFigures();
    void showHistogram();
    void showRecentRounds();
    void updateSaveButton();

    QLabel* m_statusLabel;
    QProgressBar* m_progressBar;
    QTableWidget* m_figuresTable;
    QChartView* m_histogramView;
    QChartView* m_recentView;
    QPushButton* m_saveCsvButton;
    QPushButton* m_closeButton;

    std::string m_historyPath;
    history::ReactionStatistics m_run;
    // The last reading that succeeded; nothing while reading or after a failure.
    std::shared_ptr<const ReadResult> m_history;

    QThread* m_worker = nullptr;
    std::atomic<bool> m_cancel = false;
    std::uint64_t m_generation = 0;
};

}  // namespace ui
