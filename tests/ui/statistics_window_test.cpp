/*
 * Checks the statistics window: its tables, charts, progress page, CSV saving and screen reader
 * texts. Rounds of the current run reach it through RunFigures, while a history file is read in
 * the background and ends with the readingFinished signal. The fixture's read() and save() start
 * such work and wait for its signal, so a test can look at the widgets straight afterwards. Tests
 * of closing, destroying or overlapping work pass in a Gate, which holds one reading until the
 * test opens it. Expected figures are written out as the texts shown, with a decimal comma.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

#include <QAccessible>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QValueAxis>

#include "platform/cp1251.h"
#include "storage/user_configuration.h"
#include "support/modal_input.h"
#include "ui/run_figures.h"
#include "ui/statistics_window.h"

namespace {

const std::string Fixture = TIRZELYA_FIXTURES "/history_cp1251.txt";

// The eight rounds of the fixture as the export must write them, compared byte for byte, CRLF
// included. Names are quoted with inner quotes doubled. Rounds before a settings line leave the
// field, delay and limit columns empty. The loss of 120 ms under a limit of 300 is marked early,
// while the loss of 512 has no known limit and so no kind.
const std::string FixtureCsv =
    "session,started,player,result,ms,field_width,field_height,delay_ms,limit_ms,delay_mode,loss_"
    "kind\r\n"
    "0,,\"\",win,250,,,,,fixed,\r\n"
    "1,2024-02-01T10:15:07,\"Вася, \"\"Быстрый\"\"\",win,287,,,,,fixed,\r\n"
    "1,2024-02-01T10:15:07,\"Вася, \"\"Быстрый\"\"\",loss,512,,,,,fixed,\r\n"
    "1,2024-02-01T10:15:07,\"Вася, \"\"Быстрый\"\"\",win,200,800,600,5000,300,fixed,\r\n"
    "2,2024-02-02T09:00:00,\"Маша\",win,300,800,600,5000,300,fixed,\r\n"
    "2,2024-02-02T09:00:00,\"Маша\",win,310,800,600,5000,300,fixed,\r\n"
    "2,2024-02-02T09:00:00,\"Маша\",loss,120,800,600,5000,300,fixed,early\r\n"
    "3,2024-02-03T18:30:00,\"Вася, \"\"Быстрый\"\"\",win,199,800,600,5000,300,fixed,\r\n";

// A round of this run with the fixed delay: a loss within the limit was early.
history::DecidedRound runRound(history::RoundResult result, std::int32_t ms, std::int32_t limit)
{
    // With a limit of 300, a loss of 90 ms is early and a loss of 600 is not; a win is not early
    // whatever its time.
    return {result, ms, result == history::RoundResult::Loss && ms <= limit, limit, storage::DelayMode::Fixed, 7000};
}

std::string readFile(const QString& path)
{
    // Binary mode keeps the CRLF line ends, which the comparisons depend on. A file that cannot be
    // opened reads as an empty string.
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A history of the given wins, in code page 1251, under one player.
std::string historyOf(const std::string& player, const std::vector<int>& wins)
{
    // Each call begins with a header line for its player, so joined results make a history of
    // several players. An empty list of wins leaves the header alone.
    std::string text = player + " :> 01.02.2024 10:15:07\r\n";
    for (const int ms : wins)
        text += "   Победа! " + std::to_string(ms) + " миллисекунд!\r\n";
    // The text is built in UTF-8 and converted once at the end, so a player's name passes through
    // the same conversion as the rest.
    return platform::utf8ToCp1251(text);
}

// A reading that can be held at its start, as a file on a hung share
// would hold it, until the test lets it go; it tells when it began and
// whether it was cancelled by then.
struct Gate {
    // Guards the fields below while the reading's thread and the test's thread share them; the
    // condition variable tells each side of the other's changes.
    std::mutex mutex;
    std::condition_variable changed;
    // Holds one reading only: the reading that finds it set clears it, so a later one passes
    // straight through unless the test sets it again.
    bool holdNext = false;
    // Nothing sets this back to false. Once the gate is open, a reading told to hold finds the
    // condition already met and goes on.
    bool isOpen = false;
    // Held and ended are running totals rather than flags, so a test can wait for the second
    // reading. Ended also counts the readings that were not held.
    int held = 0;
    int ended = 0;
    // Written by each held reading as it goes on, so after several it has the value of the last
    // one to wake.
    bool sawCancel = false;

    // The returned function captures the shared pointer and not this, so the gate lives as long as
    // a reading that may outlast both the window and the test's own pointer.
    ui::StatisticsWindow::HistoryReading reading(const std::shared_ptr<Gate>& self)
    {
        return [self](const std::string& path, history::HistoryVisitor& visitor,
                      const history::HistoryReadOptions& options) {
            std::unique_lock lock(self->mutex);
            if (self->holdNext) {
                self->holdNext = false;
                ++self->held;
                self->changed.notify_all();
                // Waiting gives up the mutex, which lets the test call waitHeld() and open()
                // meanwhile, and lets a second reading arrive and be held too.
                self->changed.wait(lock, [&] { return self->isOpen; });
                // Looked at only after the wake, so it records a cancellation that came during the
                // hold. The cancel pointer may be null, which counts as not cancelled.
                self->sawCancel = options.cancel && options.cancel->load();
            }
            // The file is read without the lock, so one reading does not block another or the
            // test; the lock is taken again for the count.
            lock.unlock();
            history::HistoryReadStatus status = history::readHistoryFile(path, visitor, options);
            lock.lock();
            ++self->ended;
            self->changed.notify_all();
            return status;
        };
    }
    void waitHeld(int count)
    {
        // Returns at once if that many readings have been held already. There is no time limit, so
        // a reading that does not start leaves the test waiting here.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held >= count; });
    }
    void open()
    {
        const std::lock_guard lock(mutex);
        isOpen = true;
        changed.notify_all();
    }
    void waitEnded(int count)
    {
        // Serves where no signal can tell of the end, because the window that started the reading
        // has been destroyed.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return ended >= count; });
    }
};

struct StatisticsWindowTest : testing::Test {
    // Declared before the window, which is built on it: members are destroyed in reverse order, so
    // the window goes while the run's figures still exist.
    ui::RunFigures run;
    std::unique_ptr<ui::StatisticsWindow> window = std::make_unique<ui::StatisticsWindow>(run);
    QTemporaryDir dir;

    // The widgets are looked up at each call and not kept, so the helpers stay right after a test
    // replaces the window.
    QTableWidget* table() const { return window->findChild<QTableWidget*>("figuresTable"); }
    QString status() const { return window->findChild<QLabel*>("statusLabel")->text(); }
    QProgressBar* progress() const { return window->findChild<QProgressBar*>("progressBar"); }
    QChart* chart(const char* name) const { return window->findChild<QChartView*>(name)->chart(); }

    // Row title, then the figures.
    QStringList row(int row, const char* tableName = "figuresTable") const
    {
        const auto* table = window->findChild<QTableWidget*>(tableName);
        // The title takes index 0, which shifts the columns by one: row(1)[1] is the history's
        // number of rounds and row(1)[5] its median.
        QStringList cells{table->verticalHeaderItem(row)->text()};
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->item(row, column)->text();
        return cells;
    }

    std::string writeHistory(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        // The stream is a temporary, so the file is flushed and closed before the path is
        // returned. An existing file of that name is overwritten, which the tests with loops rely
        // on.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    bool read(const std::string& path)
    {
        // The spy is connected before the reading starts, so the signal cannot be missed. The
        // result is the signal's first argument, and false if no signal came within 20 seconds.
        QSignalSpy finished(window.get(), &ui::StatisticsWindow::readingFinished);
        window->startReading(path);
        EXPECT_TRUE(finished.wait(20000));
        return !finished.isEmpty() && finished.first().first().toBool();
    }

    bool save(const QString& path)
    {
        QSignalSpy saved(window.get(), &ui::StatisticsWindow::csvSaved);
        window->saveCsv(path);
        // A save that is refused at once may emit the signal inside saveCsv(). Waiting then would
        // look for a second signal and run to the time limit, so the wait is only for a spy still
        // empty.
        if (saved.isEmpty()) {
            EXPECT_TRUE(saved.wait(20000));
        }
        return !saved.isEmpty() && saved.first().first().toBool();
    }
};

TEST_F(StatisticsWindowTest, AScreenReaderHearsTheTableAndTheChartsByName)
{
    const struct {
        const char* objectName;
        const char* accessibleName;
    } widgets[] = {
        {"figuresTable", "Показатели игроков"},
        {"histogramView", "Гистограмма времени реакции в победах"},
        {"recentRoundsView", "Последние раунды"},
    };
    for (const auto& w : widgets) {
        SCOPED_TRACE(w.objectName);
        auto* widget = window->findChild<QWidget*>(QString::fromLatin1(w.objectName));
        ASSERT_NE(widget, nullptr);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(w.accessibleName));
    }
}

TEST_F(StatisticsWindowTest, ShowsThisRunAndTheFiguresOfTheHistoryPerPlayer)
{
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Статистика")));
    // The wins of 250 and 230 give a best of 230, a median and mean of 240 and a deviation of 10;
    // the loss of 600 counts as a round but not in the times.
    run.addRound(runRound(history::RoundResult::Win, 250, 300));
    run.addRound(runRound(history::RoundResult::Loss, 600, 300));
    run.addRound(runRound(history::RoundResult::Win, 230, 300));
    window->show();
    ASSERT_TRUE(read(Fixture));

    ASSERT_EQ(table()->rowCount(), 5);
    EXPECT_EQ(table()->horizontalHeaderItem(3)->text(), QStringLiteral("Лучшее, мс"));
    EXPECT_EQ(row(0), QStringList({"Этот запуск", "3", "2", "1", "230", "240,0", "240,0", "10,0"}));
    // The six wins in order are 199, 200, 250, 287, 300 and 310. The median is (250 + 287) / 2 =
    // 268.5, the mean 1546 / 6 = 257.7, and the deviation divides by 6, not 5, giving 45.1.
    EXPECT_EQ(row(1), QStringList({"Вся история", "8", "6", "2", "199", "268,5", "257,7", "45,1"}));
    EXPECT_EQ(row(2), QStringList({"  (без имени)", "1", "1", "0", "250", "250,0", "250,0", "0,0"}));
    EXPECT_EQ(row(3), QStringList({"  Вася, \"Быстрый\"", "4", "3", "1", "199", "200,0", "228,7", "41,2"}));
    EXPECT_EQ(row(4), QStringList({"  Маша", "3", "2", "1", "300", "305,0", "305,0", "5,0"}));
    EXPECT_TRUE(status().contains(QStringLiteral("строк: 13, не распознано: 1")));
    EXPECT_FALSE(progress()->isVisible());

    // A round played while the window is open counts at once.
    run.addRound(runRound(history::RoundResult::Loss, 90, 300));
    // The title and the first three counts: the loss of 90 ms makes four rounds with two wins and
    // two losses, without another reading.
    EXPECT_EQ(row(0).mid(0, 4), QStringList({"Этот запуск", "4", "2", "2"}));
}

TEST_F(StatisticsWindowTest, ThisRunSaysInOneLineHowItsRedMomentsWereMeasured)
{
    auto* line = window->findChild<QLabel*>("redMomentLabel");
    ASSERT_TRUE(line);
    window->show();
    // runRound() leaves redMoment at its default, and such a round is left out of the line's
    // total. Four rounds are added in all, yet the text below says 2 of 3.
    run.addRound(runRound(history::RoundResult::Loss, 900, 300));
    EXPECT_FALSE(line->isVisible()) << "a press before any red square";
    history::DecidedRound framed = runRound(history::RoundResult::Win, 250, 300);
    framed.redMoment = history::RedMoment::CompositorFrame;
    history::DecidedRound estimated = framed;
    estimated.redMoment = history::RedMoment::Estimated;
    run.addRound(framed);
    run.addRound(framed);
    run.addRound(estimated);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("Момент красного: по кадру композитора — 2 из 3 раундов"));

    // A window made later shows the run's counts so far.
    ui::RunFigures drawnRun;
    // A second source of the red moment, in a run of its own, changes the wording of the line.
    // With a total of one the Russian noun changes its form as well.
    history::DecidedRound drawn = framed;
    drawn.redMoment = history::RedMoment::ServerDrawing;
    drawnRun.addRound(drawn);
    ui::StatisticsWindow later(drawnRun);
    later.show();
    EXPECT_EQ(later.findChild<QLabel*>("redMomentLabel")->text(),
              QStringLiteral("Момент красного: по кадру X-сервера — 1 из 1 раунда"));
}

// The figures of the fixture worked out by hand in reaction_statistics_test.cpp.
TEST_F(StatisticsWindowTest, EachDelayModeHasItsRowsAndTheRandomOneItsVigilanceMeasures)
{
    using history::RoundResult;
    using storage::DelayMode;
    auto* tabs = window->findChild<QTabWidget*>("tables");
    ASSERT_NE(tabs, nullptr);
    // Without a round of the random delay, nothing is split.
    run.addRound(runRound(RoundResult::Win, 250, 300));
    EXPECT_EQ(table()->rowCount(), 2);
    // The tab at index 3 is off until there is a round with the random delay, either in the run or
    // in the history.
    EXPECT_FALSE(tabs->isTabEnabled(3));

    // The first random-delay round splits the run's row in two. Its early flag is false although
    // 80 is within the limit of 300, and the losses table below has it in the second column, not
    // the first.
    run.addRound({RoundResult::Loss, 80, false, 300, DelayMode::Random, 4000});
    window->show();
    ASSERT_TRUE(read(TIRZELYA_FIXTURES "/history_delay_modes_cp1251.txt"));
    EXPECT_TRUE(tabs->isTabEnabled(3));
    // Each total is followed by one row per delay mode, and the rows add up: 16 rounds are 6 fixed
    // and 10 random, or 9 of one player and 7 of the other. A row without a win shows dashes for
    // its times.
    const std::vector<QStringList> figures = {
        {"Этот запуск", "2", "1", "1", "250", "250,0", "250,0", "0,0"},
        {"  постоянная задержка", "1", "1", "0", "250", "250,0", "250,0", "0,0"},
        {"  случайная задержка", "1", "0", "1", "—", "—", "—", "—"},
        {"Вся история", "16", "7", "9", "150", "220,0", "260,0", "107,0"},
        {"  постоянная задержка", "6", "2", "4", "200", "210,0", "210,0", "10,0"},
        {"  случайная задержка", "10", "5", "5", "150", "250,0", "280,0", "120,8"},
        {"  Аня", "9", "4", "5", "150", "225,0", "225,0", "55,9"},
        {"    постоянная задержка", "3", "1", "2", "200", "200,0", "200,0", "0,0"},
        {"    случайная задержка", "6", "3", "3", "150", "250,0", "233,3", "62,4"},
        {"  Борис", "7", "3", "4", "200", "220,0", "306,7", "137,0"},
        {"    постоянная задержка", "3", "1", "2", "220", "220,0", "220,0", "0,0"},
        {"    случайная задержка", "4", "2", "2", "200", "350,0", "350,0", "150,0"},
    };
    // The four counts of a row add up to the losses in the same row of the figures table: for the
    // whole history 3 + 1 + 2 + 3 = 9.
    const std::vector<QStringList> losses = {
        {"Этот запуск", "0", "1", "0", "0"},
        {"  постоянная задержка", "0", "0", "0", "0"},
        {"  случайная задержка", "0", "1", "0", "0"},
        {"Вся история", "3", "1", "2", "3"},
        {"  постоянная задержка", "2", "0", "0", "2"},
        {"  случайная задержка", "1", "1", "2", "1"},
        {"  Аня", "2", "1", "1", "1"},
        {"    постоянная задержка", "1", "0", "0", "1"},
        {"    случайная задержка", "1", "1", "1", "0"},
        {"  Борис", "1", "0", "1", "2"},
        {"    постоянная задержка", "1", "0", "0", "1"},
        {"    случайная задержка", "0", "0", "1", "1"},
    };
    // There are no rows per mode here, because the measures concern the random delay alone. The
    // three counts of the history are sums over the players: 4 + 4, 1 + 2 and 1 + 0.
    const std::vector<QStringList> vigilance = {
        {"Этот запуск", "0", "0", "1", "—", "—", "—"},
        {"Вся история", "8", "3", "1", "3,36", "150,0", "1,67"},
        {"  Аня", "4", "1", "1", "3,92", "150,0", "1,67"},
        {"  Борис", "4", "2", "0", "2,81", "200,0", "2,00"},
    };
    const struct {
        const char* table;
        const std::vector<QStringList>& rows;
    } tables[] = {{"figuresTable", figures}, {"lossesTable", losses}, {"vigilanceTable", vigilance}};
    for (const auto& t : tables) {
        SCOPED_TRACE(t.table);
        // Checked with ASSERT because row() reads the items without a null check, so a table that
        // is too short must stop the test first.
        ASSERT_EQ(window->findChild<QTableWidget*>(t.table)->rowCount(), static_cast<int>(t.rows.size()));
        for (int i = 0; i < static_cast<int>(t.rows.size()); ++i)
            EXPECT_EQ(row(i, t.table), t.rows[i]) << i;
    }
    EXPECT_TRUE(status().contains(QStringLiteral("строк: 36, не распознано: 5")));

    // The histogram's bars split by mode: two fixed-delay wins, five random.
    auto* bars = qobject_cast<QStackedBarSeries*>(chart("histogramView")->series().value(0));
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 2);
    EXPECT_EQ(bars->barSets().at(0)->label(), QStringLiteral("Пост. задержка"));
    EXPECT_EQ(bars->barSets().at(1)->label(), QStringLiteral("Случ. задержка"));
    // The sums are the seven wins of the history, 2 and 5. The run's own win of 250 ms is not
    // among them.
    EXPECT_EQ(bars->barSets().at(0)->sum(), 2);
    EXPECT_EQ(bars->barSets().at(1)->sum(), 5);
}

TEST_F(StatisticsWindowTest, ChartsShowTheWinsInBinsAndTheRecentRoundsUnderTheLimit)
{
    ASSERT_TRUE(read(Fixture));

    QChart* histogram = chart("histogramView");
    ASSERT_EQ(histogram->series().size(), 1);
    // With fixed-delay rounds only, the histogram is a plain bar series with a single set, not the
    // stacked one used when the modes are split.
    auto* bars = qobject_cast<QBarSeries*>(histogram->series().first());
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 1);
    QBarSet* wins = bars->barSets().first();
    // 199 ... 310 in bins of 10 ms: 190-199 holds 199, 200-209 holds 200, and so on.
    auto* categories = qobject_cast<QBarCategoryAxis*>(histogram->axes(Qt::Horizontal).first());
    ASSERT_NE(categories, nullptr);
    // The bins run from 190 to 310 in steps of 10, empty ones included: (310 - 190) / 10 + 1 = 13.
    // So index 1 is the bin of 200 and index 6 the bin of 250.
    ASSERT_EQ(categories->count(), 13);
    EXPECT_EQ(categories->at(0), QStringLiteral("190"));
    EXPECT_EQ(categories->at(12), QStringLiteral("310"));
    EXPECT_EQ(categories->titleText(), QStringLiteral("мс, интервалы по 10"));
    qreal total = 0;
    for (int i = 0; i < wins->count(); ++i)
        total += wins->at(i);
    EXPECT_EQ(total, 6);
    EXPECT_EQ(wins->at(1), 1);  // 200
    EXPECT_EQ(wins->at(6), 1);  // 250

    QChart* recent = chart("recentRoundsView");
    // The points of the limit are added up rather than assigned, since several series may carry
    // that name. The x of a point is the round's place in the file, counted from 1.
    QList<QPointF> winPoints, lossPoints, limitPoints;
    for (QAbstractSeries* series : recent->series()) {
        if (series->name() == QStringLiteral("Победы"))
            winPoints = qobject_cast<QScatterSeries*>(series)->points();
        else if (series->name() == QStringLiteral("Поражения"))
            lossPoints = qobject_cast<QScatterSeries*>(series)->points();
        else if (series->name() == QStringLiteral("Предел"))
            limitPoints += qobject_cast<QLineSeries*>(series)->points();
    }
    EXPECT_EQ(winPoints, QList<QPointF>({{1, 250}, {2, 287}, {4, 200}, {5, 300}, {6, 310}, {8, 199}}));
    EXPECT_EQ(lossPoints, QList<QPointF>({{3, 512}, {7, 120}}));
    // The limit is known from the settings line on, before the fourth round.
    ASSERT_EQ(limitPoints.size(), 10);
    // Each round with a known limit gives two points, half a step to either side. Rounds 4 to 8
    // make 5 * 2 = 10 points, from 3.5 to 8.5.
    EXPECT_EQ(limitPoints.first(), QPointF(3.5, 300));
    EXPECT_EQ(limitPoints.last(), QPointF(8.5, 300));
}

TEST_F(StatisticsWindowTest, SaveButtonWritesTheCsvOfTheHistory)
{
    const QString path = dir.filePath("история.csv");
    EXPECT_FALSE(window->findChild<QPushButton*>("saveCsvButton")->isEnabled());
    window->show();
    ASSERT_TRUE(read(Fixture));
    auto* button = window->findChild<QPushButton*>("saveCsvButton");
    ASSERT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), QStringLiteral("Сохранить CSV..."));

    QSignalSpy saved(window.get(), &ui::StatisticsWindow::csvSaved);
    // Set up before the click, because the click opens the file dialog and this callback is what
    // answers it.
    testsupport::whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        // QFileDialog declares accept() protected while QDialog has it public. The call is
        // virtual, so the cast still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
    button->click();
    ASSERT_TRUE(saved.wait(20000));
    EXPECT_TRUE(saved.first().first().toBool());
    EXPECT_EQ(readFile(path), FixtureCsv);
    EXPECT_TRUE(status().contains(path));
}

TEST_F(StatisticsWindowTest, APathWithPercentDigitsIsShownAsItIs)
{
    // %2 and %3 look like the placeholders of QString::arg(). If the path were put in first and
    // further arguments after it, they would replace these digits and spoil the folder's name.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("games_%3_%2")));
    const std::string path = writeHistory("games_%3_%2/История.txt", readFile(QString::fromStdString(Fixture)));
    ASSERT_TRUE(read(path));
    EXPECT_TRUE(status().contains(QString::fromStdString(path) + QStringLiteral(" — строк: 13")));
}

TEST_F(StatisticsWindowTest, FailuresAreToldAndLoseNothing)
{
    // No file yet: nothing to save.
    EXPECT_FALSE(save(dir.filePath("a.csv")));
    // A refused save must not leave an empty file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("a.csv")));

    const std::string missing = dir.filePath("История.txt").toStdString();
    run.addRound(runRound(history::RoundResult::Win, 250, 300));
    // This loss is far above the limit of 300, so it tests the chart's top edge; the times in the
    // run's row come from the win of 250 alone.
    run.addRound(runRound(history::RoundResult::Loss, 5000, 300));
    EXPECT_FALSE(read(missing));
    EXPECT_EQ(status(), QString::fromStdString("Файл истории не найден: " + missing));
    EXPECT_EQ(row(0), QStringList({"Этот запуск", "2", "1", "1", "250", "250,0", "250,0", "0,0"}));
    EXPECT_EQ(row(1), QStringList({"Вся история", "—", "—", "—", "—", "—", "—", "—"}));
    // Without a history, the recent rounds are this run's; a loss by seconds
    // sits on the top edge (twice the limit, rounded up to 1000), so the
    // rest keep their scale, with a marker of its own that the legend names.
    QChart* recent = chart("recentRoundsView");
    EXPECT_EQ(recent->title(), QStringLiteral("Последние раунды: 2"));
    QScatterSeries* above = nullptr;
    QScatterSeries* losses = nullptr;
    for (QAbstractSeries* series : recent->series()) {
        if (series->name() == QStringLiteral("Дольше 1000 мс"))
            above = qobject_cast<QScatterSeries*>(series);
        else if (series->name() == QStringLiteral("Поражения"))
            losses = qobject_cast<QScatterSeries*>(series);
    }
    ASSERT_NE(above, nullptr);
    ASSERT_NE(losses, nullptr);
    EXPECT_EQ(above->points(), QList<QPointF>({{2, 1000}}));
    // Shape and colour must both differ, so that a point moved down to the edge is not taken for a
    // loss of exactly that time.
    EXPECT_NE(above->markerShape(), losses->markerShape());
    EXPECT_NE(above->color(), losses->color());

    // From the file, a fixed-delay loss that long (the top is twice the one win)
    // may have been an early press.
    ASSERT_TRUE(read(writeHistory("long.txt", historyOf("P", {250})
                                                  + platform::utf8ToCp1251("   Поражение! 5000 миллисекунд!\r\n"))));
    QStringList names;
    for (QAbstractSeries* series : chart("recentRoundsView")->series())
        names << series->name();
    EXPECT_TRUE(names.contains(QStringLiteral("Дольше 500 мс<br>или раньше красного")))
        << names.join(", ").toStdString();

    // A CSV that cannot be written leaves an existing file as it was.
    ASSERT_TRUE(read(Fixture));
    const QString kept = dir.filePath("kept.csv");
    std::ofstream(kept.toStdString()) << "old";
    EXPECT_FALSE(save(dir.filePath("нет/x.csv")));
    EXPECT_TRUE(status().contains(dir.filePath("нет/x.csv")));

    // The history gone since reading: the old CSV stays whole.
    std::string copy = dir.filePath("copy.txt").toStdString();
    std::ofstream(copy, std::ios::binary) << readFile(QString::fromStdString(Fixture));
    ASSERT_TRUE(read(copy));
    // Saving reads the history again from its file and does not use the figures in the window, so
    // a file removed after the reading makes the save fail.
    std::remove(copy.c_str());
    EXPECT_FALSE(save(kept));
    // The existing CSV still has its old text, which shows that the target is not emptied before
    // the history has been read.
    EXPECT_EQ(readFile(kept), "old");
    EXPECT_TRUE(status().contains(QStringLiteral("не найден")));
}

TEST_F(StatisticsWindowTest, ALargeHistoryIsReadInTheBackgroundWithProgress)
{
    // About 8 MB of rounds.
    const std::string path = dir.filePath("big.txt").toStdString();
    {
        // One header and 1000 wins make a block, and 300 blocks make 300000 rounds. The times go
        // from 150 to 449 and repeat, so the best is 150.
        std::string block = platform::utf8ToCp1251("Игрок :> 01.02.2024 10:15:07\r\n");
        for (int i = 0; i < 1000; ++i)
            block += platform::utf8ToCp1251("   Победа! " + std::to_string(150 + i % 300) + " миллисекунд!\r\n");
        // The stream lives in its own scope, so the file is complete and closed before the window
        // reads it.
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 300; ++i)
            out << block;
    }
    window->show();
    QSignalSpy finished(window.get(), &ui::StatisticsWindow::readingFinished);
    window->startReading(path);
    // Back at once: nothing is done until the event loop runs again.
    EXPECT_TRUE(window->isBusy());
    EXPECT_TRUE(progress()->isVisible());
    // An ellipsis stands for figures still being read, unlike the dash that stands for having
    // none.
    EXPECT_EQ(row(1)[1], QStringLiteral("…"));
    EXPECT_FALSE(window->findChild<QPushButton*>("saveCsvButton")->isEnabled());

    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(window->isBusy());
    EXPECT_EQ(row(1).mid(1, 4), QStringList({"300000", "300000", "0", "150"}));

    // Started again and dropped with the window half-way: no crash, no late result.
    window->startReading(path);
    window.reset();
    // Runs the events still queued, which is when a late result would try to reach the destroyed
    // window.
    QCoreApplication::processEvents();
}

TEST_F(StatisticsWindowTest, AReadingReplacedByAnotherLeavesOnlyTheNewResult)
{
    // The first path does not exist, so its result would be false. One signal with true therefore
    // shows that the replaced reading reported nothing.
    QSignalSpy finished(window.get(), &ui::StatisticsWindow::readingFinished);
    window->startReading(dir.filePath("нет.txt").toStdString());
    window->startReading(Fixture);
    ASSERT_TRUE(finished.wait(20000));
    // Gives a late signal of the first reading its chance to arrive before the signals are
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(row(1)[1], QStringLiteral("8"));
}

TEST_F(StatisticsWindowTest, AltF4AndTheCloseButtonCloseItWhereverTheFocusIs)
{
    const struct {
        const char* what;
        const char* widget;  // the object name of the widget that gets the key or the click
        Qt::KeyboardModifiers modifiers;
        bool click;
        bool closes;
    } cases[] = {
        {"Alt+F4 in the figures table", "figuresTable", Qt::AltModifier, false, true},
        {"Alt+F4 on the save button", "saveCsvButton", Qt::AltModifier, false, true},
        {"Alt+F4 in a chart", "histogramView", Qt::AltModifier, false, true},
        {"F4 alone", "figuresTable", Qt::NoModifier, false, false},
        {"Ctrl+F4", "figuresTable", Qt::ControlModifier, false, false},
        {"a click on the close button", "closeButton", Qt::NoModifier, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The window is shown anew for each case and hidden after it, so a case that closes it, or
        // leaves it open, does not affect the next.
        window->show();
        auto* target = window->findChild<QWidget*>(c.widget);
        ASSERT_NE(target, nullptr);
        if (c.click)
            QTest::mouseClick(target, Qt::LeftButton);
        else
            QTest::keyClick(target, Qt::Key_F4, c.modifiers);
        EXPECT_EQ(!window->isVisible(), c.closes);
        window->hide();
    }
    EXPECT_EQ(window->findChild<QPushButton*>("closeButton")->text(), QStringLiteral("Закрыть"));
}

TEST_F(StatisticsWindowTest, ClosingOrDestroyingDoesNotWaitForAStuckReading)
{
    auto gate = std::make_shared<Gate>();
    // The new window takes the gate's function in place of the usual reading; the fixture's first
    // window is destroyed by the assignment.
    window = std::make_unique<ui::StatisticsWindow>(run, nullptr, gate->reading(gate));
    window->show();
    gate->holdNext = true;
    window->startReading(Fixture);
    // Without this wait the window could be closed before the reading had begun, and the test
    // would not cover a stuck one.
    gate->waitHeld(1);

    // Closing returns while the reading is held, cancels it and shows no history.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isReading());
    EXPECT_EQ(row(1), QStringList({"Вся история", "—", "—", "—", "—", "—", "—", "—"}));

    // A second reading, held too, and the window destroyed meanwhile.
    gate->holdNext = true;
    // The first reading is still held here, so the second must start without waiting for it;
    // waitHeld(2) returns only when both are stuck.
    window->startReading(Fixture);
    gate->waitHeld(2);
    window.reset();

    // Both readings go on once let go, see they were cancelled, and reach
    // no window.
    gate->open();
    // The window is gone and cannot signal, so the gate's own count tells when both readings have
    // returned.
    gate->waitEnded(2);
    EXPECT_TRUE(gate->sawCancel);
    QCoreApplication::processEvents();
}

TEST_F(StatisticsWindowTest, ClosingLetsTheHistorysFiguresGo)
{
    window->show();
    ASSERT_TRUE(read(Fixture));
    ASSERT_EQ(table()->rowCount(), 5);
    window->close();
    // Only this run's row and an empty one for the history are left.
    EXPECT_EQ(table()->rowCount(), 2);
    EXPECT_EQ(row(1)[1], QStringLiteral("—"));
    // The bars go together with the figures, so a closed window does not show an old histogram
    // when it is opened again.
    EXPECT_EQ(chart("histogramView")->series().size(), 0);
}

TEST_F(StatisticsWindowTest, ACsvSaveGoesOnAcrossANewReadingAndItsOutcomeIsShown)
{
    auto gate = std::make_shared<Gate>();
    window = std::make_unique<ui::StatisticsWindow>(run, nullptr, gate->reading(gate));
    const QString path = dir.filePath("история.csv");
    window->show();
    ASSERT_TRUE(read(Fixture));

    QSignalSpy saved(window.get(), &ui::StatisticsWindow::csvSaved);
    // The save reads the history through the same function as the window does, so the gate can
    // hold it. The hold is used up by the save, which lets the reading below run through while the
    // save is stuck.
    gate->holdNext = true;
    window->saveCsv(path);
    gate->waitHeld(1);
    // The window closed and F3 pressed again while the save is held.
    window->close();
    ASSERT_TRUE(read(Fixture));
    // Closing cancels a reading but not a save, and the status line goes on naming the file being
    // saved even after the new reading ends.
    EXPECT_TRUE(window->isSaving());
    EXPECT_TRUE(status().contains(QStringLiteral("Сохранение CSV: ") + path));
    EXPECT_TRUE(saved.isEmpty());

    gate->open();
    ASSERT_TRUE(saved.wait(20000));
    EXPECT_TRUE(saved.first().first().toBool());
    EXPECT_EQ(readFile(path), FixtureCsv);
    // Ended while the window was closed: the outcome stays for the next
    // showing (F3 reads, then shows), and goes with the showing after it.
    ASSERT_TRUE(read(Fixture));
    window->show();
    EXPECT_TRUE(status().contains(QStringLiteral("CSV сохранён: ") + path));
    window->close();
    ASSERT_TRUE(read(Fixture));
    // The outcome was shown once and the window closed since, so the line speaks of the history
    // again.
    EXPECT_FALSE(status().contains(QStringLiteral("CSV")));
}

TEST_F(StatisticsWindowTest, NamesShowTheirControlCharactersAsEscapesAndLongOnesAreCut)
{
    const std::string longName(40, 'x');
    // Escape, bell and backslash are each written differently: \e, \x07 and a doubled backslash.
    // Doubling it keeps a name that really contains such text apart from an escaped control
    // character.
    std::string history = historyOf("Вася\x1b]0;title\x07\\", {250});
    history += historyOf(longName, {260});
    const std::string path = writeHistory("names.txt", history);
    ASSERT_TRUE(read(path));
    ASSERT_EQ(table()->rowCount(), 4);
    EXPECT_EQ(row(2)[0], QStringLiteral("  Вася\\e]0;title\\x07\\\\"));
    // The name of 40 letters is cut to 31 and an ellipsis, 32 characters in all, after the indent
    // of two spaces. The tooltip keeps it whole.
    EXPECT_EQ(row(3)[0], QStringLiteral("  ") + QString(31, 'x') + QStringLiteral("…"));
    EXPECT_EQ(table()->verticalHeaderItem(3)->toolTip(), QString::fromStdString(longName));
}

// The splitter gives the table at most the height of its rows, up to
// twelve, and the charts the rest; the player may drag it smaller.
TEST_F(StatisticsWindowTest, TheTableIsAtMostAsHighAsItsRowsUpToTwelve)
{
    // Writes a history with that many players, reads it and returns the greatest height the table
    // then allows. With 0 players the file is empty and must still read successfully.
    const auto tableHeight = [&](int players) {
        std::string history;
        for (int i = 0; i < players; ++i)
            history += historyOf("P" + std::to_string(i), {250});
        EXPECT_TRUE(read(writeHistory("players.txt", history)));
        return table()->maximumHeight();
    };
    const int rowHeight = table()->verticalHeader()->defaultSectionSize();
    // The height with no players: the run's row, the history's row and what surrounds them. Each
    // player adds one row height to it.
    const int two = tableHeight(0);
    EXPECT_EQ(tableHeight(3), two + 3 * rowHeight);
    EXPECT_EQ(tableHeight(10), two + 10 * rowHeight);
    // Two fixed rows and ten players make the twelve rows of the cap, so forty players get the
    // same height as ten; the rest stay in the table and are scrolled to.
    EXPECT_EQ(tableHeight(40), two + 10 * rowHeight);
    EXPECT_EQ(table()->rowCount(), 42);
    // Shown at its default size, a few players' rows are all in view.
    tableHeight(3);
    window->show();
    // The layout is settled by queued events, so the real heights are read after they have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(table()->height(), two + 3 * rowHeight);
    EXPECT_GE(window->findChild<QChartView*>("histogramView")->height(), 260);
}

TEST_F(StatisticsWindowTest, AxesTickOnWholeNumbersOnly)
{
    const struct {
        const char* what;
        std::vector<int> wins;
    } cases[] = {
        {"one round", {250}},
        {"five rounds", {250, 251, 251, 260, 300}},
        {"a hundred rounds", std::vector<int>(100, 280)},
        {"three rounds in a bin of ten", {200, 201, 202, 230, 231, 290}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(read(writeHistory("ticks.txt", historyOf("P", c.wins))));
        // A failed ASSERT returns from this lambda only, so the remaining axes are still checked
        // and the trace names the one at fault.
        const auto checkWhole = [](QAbstractAxis* abstract, const char* axis) {
            SCOPED_TRACE(axis);
            auto* values = qobject_cast<QValueAxis*>(abstract);
            ASSERT_NE(values, nullptr);
            // Dynamic ticks stand at the anchor plus multiples of the interval, so they fall on
            // whole numbers only if both of those are whole.
            EXPECT_EQ(values->tickType(), QValueAxis::TicksDynamic);
            EXPECT_GE(values->tickInterval(), 1);
            EXPECT_EQ(values->tickInterval(), std::round(values->tickInterval()));
            EXPECT_EQ(values->tickAnchor(), std::round(values->tickAnchor()));
        };
        checkWhole(chart("histogramView")->axes(Qt::Vertical).first(), "histogram counts");
        checkWhole(chart("recentRoundsView")->axes(Qt::Horizontal).first(), "recent rounds");
        checkWhole(chart("recentRoundsView")->axes(Qt::Vertical).first(), "recent milliseconds");
        auto* rounds = qobject_cast<QValueAxis*>(chart("recentRoundsView")->axes(Qt::Horizontal).first());
        EXPECT_GE(rounds->tickAnchor(), 1);
        // The anchor is a round that exists: with one round it can only be 1, and with a hundred
        // it lies between 1 and 100.
        EXPECT_LE(rounds->tickAnchor(), static_cast<qreal>(c.wins.size()));
    }
}

TEST_F(StatisticsWindowTest, CoarseCountingIsSaid)
{
    auto* note = window->findChild<QLabel*>("noteLabel");
    window->show();
    ASSERT_TRUE(read(Fixture));
    // The fixture's longest time is 512 ms, and its median is shown as exact, without the note.
    EXPECT_FALSE(note->isVisible());
    ASSERT_TRUE(read(writeHistory("long.txt", historyOf("P", {250, 70000, 80000}))));
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("≈ — медиана приближённая")));
    // The middle one of the three wins is 70000, so the figure shown is 15 ms above the exact
    // median. The sign in front of it and the note tell the player so.
    EXPECT_EQ(row(1)[5], QStringLiteral("≈70015,0"));
}

TEST_F(StatisticsWindowTest, AWinOfBillionsOfMillisecondsKeepsItsAxisLabels)
{
    // A hand-edited win of 1 500 000 000 ms: the top, twice it rounded up,
    // is past the largest int.
    window->show();
    ASSERT_TRUE(read(writeHistory("huge.txt", historyOf("P", {250, 1500000000}))));
    // The labels are read from the chart's scene as drawn, so the layout must have run first.
    QCoreApplication::processEvents();
    QStringList labels;
    // Scene items are not QObjects, so dynamic_cast picks out the texts where qobject_cast could
    // not.
    for (QGraphicsItem* item : window->findChild<QChartView*>("recentRoundsView")->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
            labels << text->toPlainText();
    for (const char* tick : {"0", "1000000000", "2000000000", "3000000000", "4000000000", "5000000000"})
        EXPECT_TRUE(labels.contains(QString::fromLatin1(tick))) << tick << " in " << labels.join(' ').toStdString();
    // Twice 1500000000 is 3000000000, above the int limit of 2147483647. A label that went through
    // an int could come out negative, which a minus sign would give away.
    EXPECT_FALSE(labels.join(' ').contains('-')) << labels.join(' ').toStdString();

    auto* bins = qobject_cast<QBarCategoryAxis*>(chart("histogramView")->axes(Qt::Horizontal).first());
    ASSERT_NE(bins, nullptr);
    EXPECT_EQ(bins->categories().last(), QStringLiteral("1500000000"));
    // The bins widen with the range: at 100000000 ms each, the win of 1500000000 starts the last
    // one, and the 250 falls in the first.
    EXPECT_EQ(bins->titleText(), QStringLiteral("мс, интервалы по 100000000"));
}

}  // namespace

namespace {

QStringList columnTexts(const QTableWidget* table, int column)
{
    QStringList texts;
    // A negative column stands for the row titles, which the table keeps in its vertical header
    // and not among its cells.
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (column < 0 ? table->verticalHeaderItem(row)->text() : table->item(row, column)->text());
    return texts;
}

// The days fixture, worked out by hand (tests/app/stats_cli_test.py): Аня
// fixed only, Борис both modes.
TEST_F(StatisticsWindowTest, TheProgressPageShowsEachPlayersDaysBestAndWeek)
{
    // A fixed date makes the last seven days the same whenever the test runs. From 3 January 2025
    // they take in 31 December and 1 January, but not the days of February and April.
    window->setToday({2025, 1, 3});
    ASSERT_TRUE(read(TIRZELYA_FIXTURES "/history_days_cp1251.txt"));
    auto* players = window->findChild<QComboBox*>("playerBox");
    auto* days = window->findChild<QTableWidget*>("daysTable");
    const auto text = [&](const char* name) { return window->findChild<QLabel*>(name)->text(); };
    ASSERT_EQ(players->count(), 2);
    EXPECT_EQ(players->itemText(0), QStringLiteral("Аня"));

    EXPECT_EQ(columnTexts(days, -1), QStringList({"28.02.2024", "29.02.2024", "05.04.2024"}));
    EXPECT_EQ(columnTexts(days, 2), QStringList({"290,0", "265,0", "310,0"}));
    EXPECT_EQ(columnTexts(days, 3), QStringList({"280", "250", "310"}));
    EXPECT_EQ(text("bestLabel"), QStringLiteral("Лучшее: 250 мс, 29.02.2024"));
    EXPECT_EQ(text("weekLabel"), QStringLiteral("Последние 7 дней: побед нет; раньше медиана 280,0 мс."));
    // Two runs of days (28 and 29 February, 5 April), each a piece of the median's line and of the best's.
    QChart* progress = chart("progressView");
    EXPECT_EQ(progress->series().size(), 4);
    const QString equivalent = window->findChild<QChartView*>("progressView")->accessibleDescription();
    EXPECT_TRUE(equivalent.contains(QStringLiteral("29.02.2024: медиана 265,0, лучшее 250")))
        << equivalent.toStdString();

    // Choosing the other player refills the same table and chart. Each mode has two separate days,
    // so the chart counts 2 modes * 2 pieces * 2 lines = 8 series.
    players->setCurrentIndex(1);
    EXPECT_EQ(columnTexts(days, -1), QStringList({"29.02.2024 постоянная", "29.02.2024 случайная",
                                                  "31.12.2024 постоянная", "01.01.2025 случайная"}));
    EXPECT_EQ(text("bestLabel"), QStringLiteral("Лучшее, постоянная задержка: 200 мс, 31.12.2024\n"
                                                "Лучшее, случайная задержка: 180 мс, 01.01.2025"));
    // The difference is the week's median minus the earlier one, 200 - 250 = -50 and 200 - 240 =
    // -40, so a negative figure means faster.
    EXPECT_EQ(text("weekLabel"),
              QStringLiteral("Последние 7 дней, постоянная задержка: медиана 200,0 мс, раньше 250,0 мс; разница "
                             "-50,0 мс (быстрее).\n"
                             "Последние 7 дней, случайная задержка: медиана 200,0 мс, раньше 240,0 мс; разница "
                             "-40,0 мс (быстрее)."));
    // Each mode its median and best, a piece for each run of days.
    EXPECT_EQ(progress->series().size(), 8);
}

TEST_F(StatisticsWindowTest, OneDayOfPlaySaysTheTrendNeedsMoreDays)
{
    // The date that historyOf() writes, so the only day of play is today and there is no earlier
    // one to compare with.
    window->setToday({2024, 2, 1});
    ASSERT_TRUE(read(writeHistory("one.txt", historyOf("Вася", {250, 300}))));
    EXPECT_EQ(window->findChild<QLabel*>("weekLabel")->text(),
              QStringLiteral("Неделя: один день игры — для сравнения нужно больше дней."));
    EXPECT_EQ(window->findChild<QTableWidget*>("daysTable")->rowCount(), 1);
    // One series for the median and one for the best, each a single piece because there is a
    // single day.
    EXPECT_EQ(chart("progressView")->series().size(), 2);
}

// A screen reader reaches the tables with Tab and reads them as tables
// under their headers; each chart tells its figures in words.
TEST_F(StatisticsWindowTest, TablesAreReachedWithTabAndChartsHaveTextEquivalents)
{
    window->show();
    ASSERT_TRUE(read(Fixture));
    // Qt gives the keyboard focus only within the active window, so without this focusWidget()
    // could be null in the loop below.
    QApplication::setActiveWindow(window.get());
    window->findChild<QPushButton*>("closeButton")->setFocus();
    QStringList reached;
    for (int i = 0; i < 12; ++i) {
        // The key goes to whichever widget has the focus now, so each press moves on from where
        // the last one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    EXPECT_TRUE(reached.contains("figuresTable")) << reached.join(' ').toStdString();
    EXPECT_TRUE(reached.contains("histogramView")) << reached.join(' ').toStdString();

    QAccessibleInterface* figures = QAccessible::queryAccessibleInterface(table());
    ASSERT_NE(figures, nullptr);
    ASSERT_NE(figures->tableInterface(), nullptr);
    EXPECT_EQ(figures->tableInterface()->columnCount(), 7);
    // Row 1, column 0 is the history's number of rounds. The titles are headers and not cells, so
    // they take no column of their own.
    QAccessibleInterface* cell = figures->tableInterface()->cellAt(1, 0);
    ASSERT_NE(cell, nullptr);
    // Qt hands out header cells it never keeps: ours to free, through its cache.
    const auto freed = [](const QList<QAccessibleInterface*>& cells) {
        for (QAccessibleInterface* header : cells)
            QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(header));
    };
    const QList<QAccessibleInterface*> headers = cell->tableCellInterface()->columnHeaderCells();
    const QList<QAccessibleInterface*> rowHeaders = cell->tableCellInterface()->rowHeaderCells();
    ASSERT_EQ(headers.size(), 1);
    ASSERT_EQ(rowHeaders.size(), 1);
    EXPECT_EQ(headers.first()->text(QAccessible::Name), QStringLiteral("Раундов"));
    EXPECT_EQ(rowHeaders.first()->text(QAccessible::Name), QStringLiteral("Вся история"));
    // Freed only after their texts have been read, since the pointers are dead from here on.
    freed(headers);
    freed(rowHeaders);

    for (const char* name : {"histogramView", "recentRoundsView", "progressView"})
        EXPECT_FALSE(window->findChild<QChartView*>(name)->accessibleDescription().isEmpty()) << name;
    EXPECT_TRUE(window->findChild<QChartView*>("histogramView")
                    ->accessibleDescription()
                    .startsWith(QStringLiteral("Побед по времени реакции: ")));
}

TEST_F(StatisticsWindowTest, TheSizeThePlayerGaveIsKeptForTheNextRun)
{
    const storage::UserConfiguration store(dir.path().toStdString());
    window->setSizeStore(&store);
    window->show();
    window->resize(1200, 900);
    // The size is stored by now, and a window made afterwards takes it from setSizeStore() before
    // it is ever shown.
    window->close();

    ui::StatisticsWindow next(run);
    next.setSizeStore(&store);
    EXPECT_EQ(next.size(), QSize(1200, 900));
    // The splitter between the figures and the charts.
    EXPECT_NE(next.findChild<QSplitter*>("splitter"), nullptr);
}

// The program's end waits for Qt's pool, as QCoreApplication's does: a save
// running when the window goes is finished whole.
TEST_F(StatisticsWindowTest, ACsvBeingSavedWhenTheWindowGoesIsFinishedWhole)
{
    auto gate = std::make_shared<Gate>();
    window = std::make_unique<ui::StatisticsWindow>(run, nullptr, gate->reading(gate));
    const QString path = dir.filePath("история.csv");
    {
        std::ofstream(path.toStdString(), std::ios::binary) << "old";
    }
    // A save needs a history that has been read; the hold is set only afterwards, so that it
    // catches the save and not this reading.
    ASSERT_TRUE(read(Fixture));
    gate->holdNext = true;
    window->saveCsv(path);
    gate->waitHeld(1);
    window.reset();
    // With the save held and its window gone, the old file is still untouched: nothing is written
    // over it before the history has been read.
    EXPECT_EQ(readFile(path), "old");
    gate->open();
    // There is no window left to signal the end, so the test waits for the global thread pool,
    // where the save runs, and then compares the finished file.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(readFile(path), FixtureCsv);
}

}  // namespace
