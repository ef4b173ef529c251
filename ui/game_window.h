#pragma once
// The game window: the field, two status labels, the menu and the 50 ms
// game timer. The round lives in game/round.h; this class connects it to
// the timer, the menu and the field, and announces what the player did.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/field_drawing.h"
#include "game/round.h"
#include "history/history_lines.h"
#include "history/reaction_statistics.h"
#include "storage/game_parameters.h"
#include "ui/display_time.h"
#include "ui/fixed_window.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace storage {
class Settings;
class UserConfiguration;
}  // namespace storage

namespace ui {

class FieldView;
class HeldKey;
class RunFigures;
class StatisticsWindow;

// The windows the game window opens; given by the start-up, none in tests
// that leave them out. The statistics window, costly to build, is made by
// the game window itself at the first F3 when none is given here, over
// runFigures (empty ones when none is given) and keeping its size in sizes.
struct GameWindowDialogs {
    FixedWindow* settings = nullptr;
    FixedWindow* help = nullptr;
    StatisticsWindow* statistics = nullptr;
    const RunFigures* runFigures = nullptr;
    const storage::UserConfiguration* sizes = nullptr;
};

class GameWindow : public FixedWindow {
    Q_OBJECT
public:
    // The settings, loaded by the start-up, are read and changed for the
    // whole life of the window; the statistics read the history file at
    // historyPath.
    GameWindow(storage::Settings& settings, std::string historyPath, QWidget* parent = nullptr);
    ~GameWindow() override;

    // The windows F5, F1 and F3 open. They must outlive this window's use of
    // them; the start-up gives them once.
    void setDialogs(const GameWindowDialogs& dialogs) { m_dialogs = dialogs; }

    // The name asked once per run; empty until the first welcome tick has
    // been answered.
    const std::string& playerName() const { return m_playerName; }
    // A name given before the first welcome tick: it is asked no more.
    void setPlayerName(const std::string& name) { m_playerName = name; }
    const game::Round& round() const { return m_round; }
    // The game parameters, read in this one place.
    const storage::GameParameters& parameters() const;

    // Whether the next rounds draw their delay. The start-up sets the kept
    // choice without announcing it; F6 switches it.
    storage::DelayMode delayMode() const;
    void setDelayMode(storage::DelayMode mode);

    // Sizes the field and the window to the current game parameters.
    void applyLayout();
    // Whether the window, laid out for a field of that size, would stand
    // whole on the screen it is on now.
    bool fieldFitsScreen(int fieldWidth, int fieldHeight) const;

    void startRound();
    void openSettings();
    void openStatistics();
    void openHelp();
    // F6: the other delay mode; a running round is dropped, writing nothing.
    void switchDelayMode();
    void tick();
    // A press on the field or of Space; `timestamp` is its event's, zero
    // when it carries none.
    void onFieldPressed(quint64 timestamp = 0);

signals:
    // The name the player gave, or the default one, once per run.
    void playerNamed(const std::string& name);
    // A press decided the running round. The history writer and this run's
    // statistics listen.
    void roundDecided(const history::DecidedRound& round);
    // The player switched the delay mode; the history and the user's
    // configuration listen.
    void delayModeSwitched(storage::DelayMode mode);

protected:
    void showEvent(QShowEvent* event) override;
    // A fresh Space press during a round counts as a press on the field.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setStatus(QLabel* label, const std::string& text);
    // The side column's line that says the random delay is on.
    void showDelayMode(bool random);
    std::string statusText(const std::string& secondLine) const;
    void drawScreenOnce(const std::vector<game::ScreenText>& texts);
    // The win or loss screen of the decided round.
    std::vector<game::ScreenText> resultScreen() const;
    void wake();
    // The name prompt; the tick goes on with the answer.
    void askName();
    // A running round is dropped, writing nothing; the welcome screen comes
    // back while the dialog is up. `closed` runs once it has closed, at once
    // when there is no dialog.
    void openDroppingTheRound(QDialog* dialog, void (GameWindow::*closed)() = nullptr);
    // After the settings dialog: a new field size takes effect.
    void settingsClosed();

    // A press with these moments decides the running round, if any.
    void decidePress(const PressMoments& moments);
    // Before the round is dropped or started anew: a held press decides it.
    void settleRoundTiming();

    // The statistics window, made at the first F3 unless the start-up gave one.
    StatisticsWindow* statisticsWindow();

    storage::Settings& m_settings;
    std::string m_historyPath;
    FieldView* m_field;
    QMenu* m_gameMenu;
    QAction* m_newGameAction;
    QAction* m_settingsAction;
    QAction* m_statisticsAction;
    QAction* m_randomDelayAction;  // checked: the random delay
    QAction* m_exitAction;
    QMenu* m_helpMenu;
    QAction* m_helpAction;
    // Ticks only while a tick can change something: during a round, until
    // the name is asked, and once after anything that changes the screen.
    QTimer* m_tickTimer;
    QLabel* m_nameLabel;       // green: the player's name and what to do
    QLabel* m_hintLabel;       // red: the keys
    QLabel* m_delayModeLabel;  // blue: shown while the random delay is on
    // Space held down since before a round does not press in it.
    HeldKey* m_space;

    GameWindowDialogs m_dialogs;
    game::Round m_round;
    DisplayTime m_displayTime;
    // The running or last round's timing of its red square and press.
    std::unique_ptr<RoundTiming> m_roundTiming;
    std::string m_playerName;
    // The name prompt is open: the timer rests until it is answered.
    bool m_askingName = false;

    // For a statistics window made without the run's figures.
    std::unique_ptr<RunFigures> m_noRunFigures;
    std::unique_ptr<StatisticsWindow> m_ownStatistics;

    // The screen last drawn and the field's draw count right after it: while
    // both stand, drawing it again would change no pixel.
    std::vector<game::ScreenText> m_lastScreen;
    std::uint64_t m_lastScreenDrawCount = 0;
};

}  // namespace ui
