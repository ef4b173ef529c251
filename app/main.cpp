// The start-up sequence: name the application, create the windows in their
// order, run the message loop.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QIcon>

#include "app/command_line.h"
#include "app/history_recording.h"
#include "app/startup.h"
#include "history/history_writer.h"
#include "platform/application.h"
#include "platform/error_box.h"
#include "platform/problem_report.h"
#include "storage/file_locations.h"
#include "storage/settings.h"
#include "storage/user_configuration.h"
#include "ui/game_window.h"
#include "ui/help_window.h"
#include "ui/key_stamps.h"
#include "ui/message_boxes.h"
#include "ui/run_figures.h"
#include "ui/settings_dialog.h"
#include "ui/splash_window.h"
#include "ui/x11_window_system.h"

int main(int argc, char* argv[])
{
    platform::guardStandardStreams();
    // --help and --version need no display; Qt never sees the command line,
    // since its own options (-style, -reverse ...) would change the windows.
    if (const std::optional<int> status = app::answerCommandLine(argc, argv))
        return *status;
    int qtArgc = 1;
    app::DisplayCheck displayCheck;
    // Key events are stamped before Qt's accessibility bridge holds them.
    ui::Application application(qtArgc, argv);
    displayCheck.passed();
    ui::sendX11RequestsBeforeEachWait();
    // The splash window is hidden while the game window runs; the program
    // ends when the fade says so, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // The desktop entry's id: desktops match the windows to the entry by it,
    // and an installed copy keeps its files in $XDG_DATA_HOME/<this name>/.
    // Every window sets its own title, so the name shows in none.
    QApplication::setApplicationName(QString::fromLatin1(storage::ApplicationId));
    QApplication::setDesktopFileName(QString::fromLatin1(storage::ApplicationId));
    QIcon icon;
    for (const QString& bitmap : QDir(QStringLiteral(":/icons")).entryList(QDir::Files))
        icon.addFile(QStringLiteral(":/icons/") + bitmap);
    QApplication::setWindowIcon(icon);

    app::startUp(application);
    app::loadQtTranslations(application);
    // Where the two files live is decided once, for the whole run. The
    // settings file is rebuilt and the history file made before the game
    // window exists, which reads the one and announces what goes to the other.
    const storage::FileLocations files = storage::FileLocations::forThisProgram();
    storage::Settings settings(files.settingsPath());
    settings.rebuild();
    const history::HistoryWriter historyWriter(files.historyPath());
    historyWriter.createFileIfMissing();
    // A stored value beyond 64 bits: its conversion error is shown once the
    // loop runs, box after box, and the splash waits for them.
    std::vector<std::string> startUpProblems = settings.readParameters();
    ui::installErrorBox();

    // This run's figures, fed once for each decided round, read by the
    // statistics window the game window makes: made first, so it goes last.
    ui::RunFigures runFigures;
    ui::GameWindow gameWindow(settings, files.historyPath());
    ui::SplashWindow splash(gameWindow);
    ui::SettingsDialog settingsDialog(settings);
    ui::HelpWindow help;
    // The player's choice of delay from the last run; set before the history
    // listens, so only a switch is written as one. The history hears of a
    // switch before the configuration is saved, so its line is written
    // whatever becomes of the save.
    storage::UserConfiguration configuration = storage::UserConfiguration::forThisUser();
    QObject::connect(&gameWindow, &ui::GameWindow::roundDecided, &runFigures, &ui::RunFigures::addRound);
    gameWindow.setDialogs({&settingsDialog, &help, nullptr, &runFigures, &configuration});
    settingsDialog.setFieldFits(
        [&gameWindow](int fieldWidth, int fieldHeight) { return gameWindow.fieldFitsScreen(fieldWidth, fieldHeight); });
    gameWindow.setDelayMode(configuration.randomDelay() ? storage::DelayMode::Random : storage::DelayMode::Fixed);
    app::recordRounds(historyWriter, gameWindow);
    app::recordSettings(historyWriter, settingsDialog);
    QObject::connect(&gameWindow, &ui::GameWindow::delayModeSwitched, &gameWindow,
                     [&configuration](storage::DelayMode mode) {
                         configuration.setRandomDelay(mode == storage::DelayMode::Random);
                     });

    ui::showErrorBoxes(std::move(startUpProblems), [&splash] {
        splash.startCountdown();
        splash.showCentred();
    });
    return QApplication::exec();
}
