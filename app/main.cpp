// The start-up sequence: name the application, create the windows in their
// order, run the message loop.

#include <memory>

#include <QApplication>
#include <QDir>
#include <QIcon>

#include "app/splash_window.h"
#include "common/common_unit.h"
#include "game/game_window.h"
#include "game/help_window.h"
#include "platform/application.h"
#include "storage/settings_dialog.h"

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
    QApplication::setApplicationName(QStringLiteral("org.tirzelya.Tirzelya"));
    QApplication::setDesktopFileName(QStringLiteral("org.tirzelya.Tirzelya"));
    QIcon icon;
    for (const QString& bitmap : QDir(QStringLiteral(":/icons")).entryList(QDir::Files))
        icon.addFile(QStringLiteral(":/icons/") + bitmap);
    QApplication::setWindowIcon(icon);

    common::CommonStartup();

    platform::SetApplicationTitle("Кварлонная тирзеля");
    auto form1 = std::make_unique<app::TForm1>();
    auto form2 = std::make_unique<game::TForm2>();
    game::Form2 = form2.get();
    form1->Timer1->start();
    auto form3 = std::make_unique<storage::TForm3>();
    storage::Form3 = form3.get();

    auto form4 = std::make_unique<game::TForm4>();
    game::Form4 = form4.get();

    form1->CenterOnScreen();
    form1->show();
    const int status = QApplication::exec();

    common::CommonCleanup();
    game::Form4 = nullptr;
    game::Form2 = nullptr;
    storage::Form3 = nullptr;
    return status;
}
