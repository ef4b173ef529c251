#pragma once
// What goes to the history file, as the windows announce it: every given
// name, every decided round, every switch of the delay mode and every
// applied change of the settings.

namespace history {
class HistoryWriter;
}

namespace ui {
class GameWindow;
class SettingsDialog;
}  // namespace ui

namespace app {

// The writer must outlive the windows.
void recordRounds(const history::HistoryWriter& writer, ui::GameWindow& gameWindow);
void recordSettings(const history::HistoryWriter& writer, ui::SettingsDialog& settingsDialog);

}  // namespace app
