#pragma once
// The game window: the field, two status labels, the menu and the 50 ms
// game timer. The rounds live in game/round.h; this class connects them to
// the timer, the menu and the field.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QLabel>
#include <QTimer>

#include "game/field_drawing.h"
#include "history/reaction_statistics.h"
#include "ui/fixed_window.h"
#include "platform/widgets/paint_label.h"

class QAction;
class QMenu;

namespace storage {
class FileLocations;
class Settings;
}

namespace ui {

class StatisticsWindow;

class GameWindow : public FixedWindow {
    Q_OBJECT
public:
    // Rebuilds the settings file, creates the history file when missing and
    // reads the game parameters; the settings are read and changed for the
    // whole life of the window.
    GameWindow(storage::Settings& settings, const storage::FileLocations& locations, QWidget* parent = nullptr);
    ~GameWindow() override;

    platform::TPaintLabel* field;
    QMenu* gameMenu;
    QAction* newGameAction;
    QAction* settingsAction;
    QAction* statisticsAction;
    QAction* exitAction;
    QMenu* helpMenu;
    QAction* helpAction;
    // Ticks only while a tick can change something: during a round, until
    // the name is asked, and once after anything that changes the screen.
    QTimer* tickTimer;
    QLabel* nameLabel;  // green: the player's name and what to do
    QLabel* hintLabel;  // red: the keys

    // Sizes the field and the window to the current game parameters.
    void applyLayout();

    void startRound();
    void openSettings();
    void openStatistics();
    void openHelp();
    void tick();
    void onFieldPressed();

protected:
    void showEvent(QShowEvent* event) override;
    // Space during a round counts as a press on the field.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setStatus(QLabel* label, const std::string& text);
    void drawScreenOnce(const std::vector<game::ScreenText>& texts);
    void wake();
    // A running round is dropped, writing nothing; the welcome screen comes
    // back while the dialog is up.
    void showDroppingTheRound(QDialog* dialog);

    // The statistics window, made at the first F3 unless the start-up gave one.
    StatisticsWindow* statisticsWindow();

    storage::Settings& m_settings;
    std::string m_historyPath;

    // This run's decided rounds, for the statistics window whenever it comes.
    history::ReactionStatistics m_runRounds;
    std::unique_ptr<StatisticsWindow> m_ownStatistics;

    // The screen last drawn and the canvas generation right after it: while
    // both stand, drawing it again would change no pixel.
    std::vector<game::ScreenText> m_lastScreen;
    std::uint64_t m_lastScreenGeneration = 0;
};

// The windows the game window opens; set by the start-up, none in tests
// that leave them out. The statistics window, costly to build, is made by
// the game window itself at the first F3 when none is given here.
struct GameWindowDialogs {
    FixedWindow* settings = nullptr;
    FixedWindow* help = nullptr;
    StatisticsWindow* statistics = nullptr;
};
extern GameWindowDialogs Dialogs;

}  // namespace ui
