#include "app/history_recording.h"

#include <string>

#include "history/history_writer.h"
#include "ui/game_window.h"
#include "ui/settings_dialog.h"

namespace app {

void recordRounds(const history::HistoryWriter& writer, ui::GameWindow& gameWindow)
{
    // Each name line says the random delay is on, so a session read alone
    // still tells how its rounds were played. With the fixed delay nothing
    // new is written.
    QObject::connect(&gameWindow, &ui::GameWindow::playerNamed, &gameWindow,
                     [&writer, &gameWindow](const std::string& name) {
                         writer.appendName(name);
                         if (gameWindow.delayMode() == storage::DelayMode::Random)
                             writer.appendDelayMode(storage::DelayMode::Random, gameWindow.parameters().recolorDelayMs);
                     });
    QObject::connect(&gameWindow, &ui::GameWindow::roundDecided, &gameWindow,
                     [&writer](const history::DecidedRound& round) { writer.appendRound(round); });
    QObject::connect(&gameWindow, &ui::GameWindow::delayModeSwitched, &gameWindow,
                     [&writer, &gameWindow](storage::DelayMode mode) {
                         writer.appendDelayMode(mode, gameWindow.parameters().recolorDelayMs);
                     });
}

void recordSettings(const history::HistoryWriter& writer, ui::SettingsDialog& settingsDialog)
{
    QObject::connect(&settingsDialog, &ui::SettingsDialog::settingsApplied, &settingsDialog,
                     [&writer](const storage::GameParameters& parameters) { writer.appendSettings(parameters); });
}

}  // namespace app
