#include "app/history_recording.h"

#include <string>

#include "history/history_writer.h"
#include "ui/game_window.h"
#include "ui/settings_dialog.h"

namespace app {

void recordRounds(const history::HistoryWriter& writer, ui::GameWindow& gameWindow)
{
    QObject::connect(&gameWindow, &ui::GameWindow::playerNamed, &gameWindow,
                     [&writer](const std::string& name) { writer.appendName(name); });
    QObject::connect(
        &gameWindow, &ui::GameWindow::roundDecided, &gameWindow,
        [&writer](const history::DecidedRound& round) { writer.appendResult(round.result, round.reactionMs); });
}

void recordSettings(const history::HistoryWriter& writer, ui::SettingsDialog& settingsDialog)
{
    QObject::connect(&settingsDialog, &ui::SettingsDialog::settingsApplied, &settingsDialog,
                     [&writer](const storage::GameParameters& parameters) { writer.appendSettings(parameters); });
}

}  // namespace app
