// The start-up sequence: name the application, create the windows in their
// order, run the message loop.

#include <QApplication>
#include <QDir>
#include <QIcon>

#include "common/startup.h"
#include "platform/application.h"
#include "storage/files_folder.h"
#include "ui/game_window.h"
#include "ui/help_window.h"
#include "ui/key_sequence_watcher.h"
#include "ui/message_boxes.h"
#include "ui/settings_dialog.h"
#include "ui/splash_window.h"

int main(int, char* argv[])
{
    // The command line is ignored: Qt's own options (-style, -reverse ...)
    // would change the windows.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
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

    common::CommonStartup();
    ui::InstallErrorBox();
    // From now on the hidden key sequence works in every window, the splash included.
    ui::StartKeySequenceWatcher();

    ui::GameWindow gameWindow;
    ui::SplashWindow splash(gameWindow);
    splash.startCountdown();
    ui::SettingsDialog settings;
    ui::HelpWindow help;
    gameWindow.setDialogs({&settings, &help, nullptr});

    splash.centreOnScreen();
    splash.show();
    return QApplication::exec();
}
