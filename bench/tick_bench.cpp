// The game timer's regularity while rounds are played. The real game
// window runs on the xcb platform (under the benchmarks' X server); the
// moment each tick's timer event arrives is taken before the game's own
// handler runs, and the moment that handler has returned after it.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include "app/history_recording.h"
#include "app/startup.h"
#include "bench/stats.h"
#include "history/history_writer.h"
#include "platform/application.h"
#include "storage/file_locations.h"
#include "storage/game_parameters.h"
#include "storage/settings.h"
#include "ui/game_window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int TickMs = 50;
constexpr int PlayMs = 20000;
// A round every two seconds: red after 0.7 s, a click at 1.5 s, then the
// result screen until the next round.
constexpr int RoundMs = 2000;
constexpr int RecolorDelayMs = 700;
constexpr int ClickAfterMs = 1500;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Notes when the timer's events arrive, before QTimer turns them into its
// timeout signal and the game's handler.
class TickRecorder : public QObject {
public:
    bool recording = false;
    std::vector<Clock::time_point> arrived;
    std::vector<Clock::time_point> handled;
    // Ticks after which the timer rested until a command woke it: the
    // interval to the next tick is no tick interval.
    std::vector<bool> restedAfter;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (recording && event->type() == QEvent::Timer)
            arrived.push_back(Clock::now());
        return false;
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SUMMARY_FILE\n", argv[0]);
        return 2;
    }
    const std::string summaryPath = argv[1];
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    app::startUp(application);
    const storage::FileLocations files = storage::FileLocations::forThisProgram();
    storage::Settings settings(files.settingsPath());
    // Decided rounds go to the history file, as in the program.
    const history::HistoryWriter historyWriter(files.historyPath());
    ui::GameWindow form(settings, files.historyPath());
    app::recordRounds(historyWriter, form);
    // A name already given: the first welcome tick asks nothing.
    form.setPlayerName("Bench");
    storage::GameParameters parameters = settings.parameters();
    parameters.recolorDelayMs = RecolorDelayMs;
    settings.setParameters(parameters);

    QTimer* tickTimer = form.findChild<QTimer*>(QStringLiteral("tickTimer"));
    TickRecorder ticks;
    tickTimer->installEventFilter(&ticks);
    QObject::connect(tickTimer, &QTimer::timeout, &form, [&ticks, tickTimer] {
        if (ticks.recording) {
            ticks.handled.push_back(Clock::now());
            ticks.restedAfter.push_back(!tickTimer->isActive());
        }
    });

    QTimer rounds;
    rounds.setTimerType(Qt::PreciseTimer);
    rounds.setInterval(RoundMs);
    const auto playRound = [&form] {
        form.startRound();
        QTimer::singleShot(ClickAfterMs, Qt::PreciseTimer, &form, [&form] { form.onFieldPressed(); });
    };
    QObject::connect(&rounds, &QTimer::timeout, &form, playRound);

    // The game window runs as it does in the program; play starts once it is
    // shown and ends by closing it.
    QObject::connect(&form, &QDialog::finished, &application, &QApplication::quit);
    QTimer::singleShot(500, &form, [&] {
        ticks.recording = true;
        rounds.start();
        playRound();
        QTimer::singleShot(PlayMs, Qt::PreciseTimer, &form, [&] {
            ticks.recording = false;
            rounds.stop();
            form.close();
        });
    });
    form.showCentred();
    QApplication::exec();

    std::vector<double> intervals, deviation, work;
    for (std::size_t i = 1; i < ticks.arrived.size(); ++i) {
        if (i - 1 < ticks.restedAfter.size() && ticks.restedAfter[i - 1])
            continue;
        const double interval = ms(ticks.arrived[i] - ticks.arrived[i - 1]);
        intervals.push_back(interval);
        deviation.push_back(std::abs(interval - TickMs));
    }
    for (std::size_t i = 0; i < ticks.arrived.size() && i < ticks.handled.size(); ++i)
        work.push_back(ms(ticks.handled[i] - ticks.arrived[i]));
    if (intervals.size() < 10) {
        std::fprintf(stderr, "tick_bench: only %zu ticks recorded\n", ticks.arrived.size());
        return 1;
    }

    bench::Table table("Game timer over " + std::to_string(PlayMs / 1000) + " s of rounds ("
                       + std::to_string(ticks.arrived.size()) + " ticks)");
    table.add("interval between ticks", intervals, "ms");
    table.add("|interval - 50 ms|", deviation, "ms");
    table.add("game's work in a tick", work, "ms");
    table.print();

    bench::Summary(summaryPath).add("tick_interval_p95_dev_ms", bench::summarise(deviation).p95, "ms", 2);
    return 0;
}
