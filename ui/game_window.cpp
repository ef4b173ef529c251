#include "ui/game_window.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "game/colors.h"
#include "game/fonts.h"
#include "platform/application.h"
#include "platform/clock.h"
#include "platform/qt_text.h"
#include "storage/settings.h"
#include "ui/field_view.h"
#include "ui/held_key.h"
#include "ui/input_dialog.h"
#include "ui/run_figures.h"
#include "ui/statistics_window.h"
#include "ui/window_system.h"

namespace ui {

namespace {

constexpr int TickMs = 50;

QLabel* statusLabel(QWidget* parent, const QString& name, int top, const QColor& colour)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // The player's name is shown as typed, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(game::sansFont(19));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->move(0, top);
    return label;
}

QAction* menuAction(QMenu* menu, const QString& name, const char* text, const QKeySequence& key)
{
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(name);
    action->setShortcut(key);
    return action;
}

int windowExtent(long long v) { return static_cast<int>(std::clamp<long long>(v, 0, platform::MaxWindowExtent)); }

// The field, and the 300-pixel column of status texts beside it.
QSize clientSizeFor(long long fieldWidth, long long fieldHeight)
{
    return {windowExtent(std::max<long long>(250, fieldWidth) + 300),
            windowExtent(std::max<long long>(120, fieldHeight))};
}

history::RedMoment redMomentOf(std::optional<ShownSource> source)
{
    if (!source)
        return history::RedMoment::NotShown;
    if (!knowsTheFrame(*source))
        return history::RedMoment::Estimated;
    return *source == ShownSource::Window ? history::RedMoment::ServerDrawing : history::RedMoment::CompositorFrame;
}

}  // namespace

GameWindow::GameWindow(storage::Settings& settings, std::string historyPath, QWidget* parent)
    : FixedWindow(parent), m_settings(settings), m_historyPath(std::move(historyPath))
{
    setFrame(WindowFrame::Fixed, true);

    m_field = new FieldView(clientArea());
    m_space = new HeldKey(Qt::Key_Space, this);
    connect(m_field, &FieldView::pressed, this, &GameWindow::onFieldPressed);
    // The field has the keyboard whenever the window has: a screen reader
    // reads what the focused field says. Keys it leaves go on to the window.
    m_field->setFocus();

    QMenuBar* menuBar = createMenuBar();
    m_gameMenu = menuBar->addMenu(QStringLiteral("Игра"));
    m_gameMenu->setObjectName(QStringLiteral("gameMenu"));
    m_newGameAction = menuAction(m_gameMenu, QStringLiteral("newGameAction"), "Новая игра", QKeySequence(Qt::Key_F2));
    connect(m_newGameAction, &QAction::triggered, this, &GameWindow::startRound);
    m_gameMenu->addSeparator();
    m_settingsAction =
        menuAction(m_gameMenu, QStringLiteral("settingsAction"), "Параметры...", QKeySequence(Qt::Key_F5));
    connect(m_settingsAction, &QAction::triggered, this, &GameWindow::openSettings);
    m_statisticsAction =
        menuAction(m_gameMenu, QStringLiteral("statisticsAction"), "Статистика...", QKeySequence(Qt::Key_F3));
    connect(m_statisticsAction, &QAction::triggered, this, &GameWindow::openStatistics);
    m_randomDelayAction =
        menuAction(m_gameMenu, QStringLiteral("randomDelayAction"), "Случайная задержка", QKeySequence(Qt::Key_F6));
    m_randomDelayAction->setCheckable(true);
    // Only the player's switch: the start-up's setDelayMode() announces nothing.
    connect(m_randomDelayAction, &QAction::triggered, this, &GameWindow::switchDelayMode);
    m_gameMenu->addSeparator();
    m_exitAction = menuAction(m_gameMenu, QStringLiteral("exitAction"), "Выход", QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(m_exitAction, &QAction::triggered, this, &QWidget::close);
    m_helpMenu = menuBar->addMenu(QStringLiteral("Справка"));
    m_helpMenu->setObjectName(QStringLiteral("helpMenu"));
    m_helpAction = menuAction(m_helpMenu, QStringLiteral("helpAction"), "Вызов справки...", QKeySequence(Qt::Key_F1));
    connect(m_helpAction, &QAction::triggered, this, &GameWindow::openHelp);

    m_tickTimer = new QTimer(this);
    m_tickTimer->setObjectName(QStringLiteral("tickTimer"));
    m_tickTimer->setTimerType(Qt::PreciseTimer);
    m_tickTimer->setInterval(TickMs);
    connect(m_tickTimer, &QTimer::timeout, this, &GameWindow::tick);

    QPalette face = clientArea()->palette();
    face.setColor(QPalette::Window, game::colors::Face);
    clientArea()->setPalette(face);
    clientArea()->setAutoFillBackground(true);
    m_hintLabel = statusLabel(clientArea(), QStringLiteral("hintLabel"), 64, game::colors::Red);
    m_nameLabel = statusLabel(clientArea(), QStringLiteral("nameLabel"), 8, game::colors::Green);
    // Below the keys, one line while the random delay is on; the menu's tick alone is easily missed.
    m_delayModeLabel = statusLabel(clientArea(), QStringLiteral("delayModeLabel"), 124, game::colors::Blue);
    m_delayModeLabel->hide();
    connect(m_randomDelayAction, &QAction::toggled, this, &GameWindow::showDelayMode);

    setWindowTitle(platform::toQt(platform::ApplicationTitle));
    setStatus(m_nameLabel, "Нет имени игрока!");
    setStatus(m_hintLabel, "");
    applyLayout();
}

GameWindow::~GameWindow() = default;

const storage::GameParameters& GameWindow::parameters() const { return m_settings.parameters(); }

storage::DelayMode GameWindow::delayMode() const
{
    return m_randomDelayAction->isChecked() ? storage::DelayMode::Random : storage::DelayMode::Fixed;
}

void GameWindow::setDelayMode(storage::DelayMode mode)
{
    m_randomDelayAction->setChecked(mode == storage::DelayMode::Random);
}

void GameWindow::showDelayMode(bool random)
{
    setStatus(m_delayModeLabel, random ? "Случайная задержка (F6)" : "");
    m_delayModeLabel->setVisible(random);
}

void GameWindow::applyLayout()
{
    const storage::GameParameters& p = parameters();
    m_field->setBounds(0, 0, windowExtent(p.fieldWidth), windowExtent(p.fieldHeight));
    const int left = windowExtent(static_cast<long long>(p.fieldWidth) + 4);
    m_nameLabel->move(left, m_nameLabel->y());
    m_hintLabel->move(m_nameLabel->x(), m_hintLabel->y());
    m_delayModeLabel->move(m_nameLabel->x(), m_delayModeLabel->y());
    const QSize client = clientSizeFor(p.fieldWidth, p.fieldHeight);
    setClientSize(client.width(), client.height());
}

bool GameWindow::fieldFitsScreen(int fieldWidth, int fieldHeight) const
{
    return fitsScreen(clientSizeFor(fieldWidth, fieldHeight));
}

void GameWindow::setStatus(QLabel* label, const std::string& text)
{
    const QString q = platform::toQt(text);
    if (label->text() == q)
        return;
    label->setText(q);
    label->adjustSize();
}

std::string GameWindow::statusText(const std::string& secondLine) const
{
    return game::statusText(m_playerName, secondLine);
}

void GameWindow::drawScreenOnce(const std::vector<game::ScreenText>& texts)
{
    if (texts == m_lastScreen && m_field->drawCount() == m_lastScreenDrawCount)
        return;
    m_field->drawScreen(texts);
    m_lastScreen = texts;
    m_lastScreenDrawCount = m_field->drawCount();
}

std::vector<game::ScreenText> GameWindow::resultScreen() const
{
    const game::PressResult& press = m_round.lastPress();
    const std::int32_t limit = parameters().reactionLimitMs;
    if (m_round.state() == game::RoundState::Won)
        return game::winScreen(m_playerName, press.reactionMs, limit);
    if (m_round.delayMode() == storage::DelayMode::Random)
        return game::randomDelayLossScreen(m_playerName, press, limit);
    return game::lossScreen(m_playerName, press.reactionMs, press.early, limit);
}

void GameWindow::wake()
{
    if (!m_tickTimer->isActive() && !m_askingName)
        m_tickTimer->start();
}

void GameWindow::showEvent(QShowEvent* event)
{
    FixedWindow::showEvent(event);
    wake();
}

void GameWindow::settleRoundTiming()
{
    // A press held for the compositor's word came before whatever ends the
    // round now: it decides the round first, with the moment known so far.
    if (m_roundTiming)
        m_roundTiming->decideHeldPress();
    m_roundTiming.reset();
}

void GameWindow::startRound()
{
    settleRoundTiming();
    m_field->clear();
    m_round.start(parameters(), platform::steadyNow(), delayMode());
    m_roundTiming = m_displayTime.roundStarted(m_round.startedAt());
    setStatus(m_nameLabel, statusText("Ждите красного квадрата!"));
    m_field->tell(QStringLiteral("Ждите красного квадрата!"));
    wake();
}

void GameWindow::openDroppingTheRound(QDialog* dialog, void (GameWindow::*closed)())
{
    if (dialog && dialog->isVisible())
        return;
    settleRoundTiming();
    m_round.drop();
    wake();
    if (!dialog) {
        if (closed)
            (this->*closed)();
        return;
    }
    if (closed)
        connect(dialog, &QDialog::finished, this, closed, Qt::SingleShotConnection);
    openModal(*dialog, this);
}

void GameWindow::openSettings() { openDroppingTheRound(m_dialogs.settings, &GameWindow::settingsClosed); }

void GameWindow::settingsClosed()
{
    m_field->clear();
    applyLayout();
    wake();
}

StatisticsWindow* GameWindow::statisticsWindow()
{
    if (m_dialogs.statistics)
        return m_dialogs.statistics;
    if (!m_ownStatistics) {
        const RunFigures* run = m_dialogs.runFigures;
        if (!run) {
            m_noRunFigures = std::make_unique<RunFigures>();
            run = m_noRunFigures.get();
        }
        m_ownStatistics = std::make_unique<StatisticsWindow>(*run);
        m_ownStatistics->setSizeStore(m_dialogs.sizes);
    }
    return m_ownStatistics.get();
}

void GameWindow::openStatistics()
{
    StatisticsWindow* statistics = statisticsWindow();
    // The history is read anew at each showing: this run has added to it.
    statistics->startReading(m_historyPath);
    // Our own window, over the game rather than wherever the screen's centre is.
    if (!statistics->isVisible())
        keepOver(*statistics, *this);
    openDroppingTheRound(statistics);
}

void GameWindow::openHelp() { openDroppingTheRound(m_dialogs.help); }

void GameWindow::switchDelayMode()
{
    // The action has already taken its new check.
    openDroppingTheRound(nullptr);
    emit delayModeSwitched(delayMode());
}

void GameWindow::askName()
{
    m_askingName = true;
    askPlayerName(this, [this](const std::string& name) {
        m_askingName = false;
        m_playerName = name.empty() ? game::DefaultPlayerName : name;
        emit playerNamed(m_playerName);
        tick();
    });
}

void GameWindow::tick()
{
    if (!isVisible() || m_askingName) {
        m_tickTimer->stop();
        return;
    }

    if (m_round.state() == game::RoundState::Welcome) {
        if (m_playerName.empty()) {
            // No tick while the name is asked; the answer finishes this one.
            m_tickTimer->stop();
            askName();
            return;
        }
        m_field->tell(QString());
        drawScreenOnce(game::welcomeScreen(m_field->width(), m_field->height()));
        setStatus(m_nameLabel, statusText("Выберите действие!"));
        setStatus(m_hintLabel, "F2 - новая игра\nF5 - параметры игры");
    }

    if (m_round.state() == game::RoundState::Playing) {
        const game::MovingSquare& square = m_round.square();
        m_field->drawSquare(game::pixelOf(square.x), game::pixelOf(square.y), game::FieldColor);
        const bool recoloured = m_round.tick(platform::steadyNow());
        if (recoloured)
            setStatus(m_nameLabel, statusText("Нажимайте!"));
        m_field->drawSquare(game::pixelOf(square.x), game::pixelOf(square.y), m_round.squareColour());
        if (recoloured) {
            // The reaction runs from the moment the red square reaches the
            // screen, not from before it was drawn.
            m_roundTiming->paintComing(*m_field, m_field->pendingChanges());
            m_field->showChanges();
            m_round.recolourShown(m_roundTiming->shown());
            // Told once the red square is on screen, so telling costs it nothing.
            m_field->tell(QStringLiteral("Нажимайте!"));
        }
    }

    if (m_round.state() == game::RoundState::Won) {
        drawScreenOnce(resultScreen());
        setStatus(m_nameLabel, statusText("УРА!"));
    }

    if (m_round.state() == game::RoundState::Lost) {
        drawScreenOnce(resultScreen());
        setStatus(m_nameLabel, statusText("Вы проиграли!"));
    }

    m_field->showChanges();

    // Outside a round a further tick would draw nothing new until a command,
    // a click or a new showing changes the screen; each of those wakes the timer.
    if (m_round.state() != game::RoundState::Playing)
        m_tickTimer->stop();
}

void GameWindow::onFieldPressed(quint64 timestamp)
{
    // The press counts from when it happened, however long it waited here;
    // before the compositor's word on the red square it came before the
    // presentation, and the round is decided once the word is in.
    if (m_round.state() != game::RoundState::Playing || !m_roundTiming)
        return;
    m_roundTiming->press(timestamp, [this](const PressMoments& moments) { decidePress(moments); });
}

void GameWindow::decidePress(const PressMoments& moments)
{
    // The display system's word on the red square, when it has come, is
    // exact where the moment taken after the paint may be late.
    if (moments.red)
        m_round.recolourShown(*moments.red);
    const std::int32_t limit = parameters().reactionLimitMs;
    const game::PressResult press = m_round.press(moments.press, limit);
    if (press.outcome == game::PressOutcome::NoRound)
        return;
    // Heard at once; the next tick draws the same texts.
    m_field->tell(screenDescription(resultScreen()));
    history::DecidedRound decided;
    decided.result = press.outcome == game::PressOutcome::Won ? history::RoundResult::Win : history::RoundResult::Loss;
    decided.reactionMs = press.reactionMs;
    decided.early = press.early;
    decided.reactionLimitMs = limit;
    decided.delayMode = m_round.delayMode();
    decided.delayMs = m_round.delayMs();
    decided.redMoment = redMomentOf(moments.source);
    emit roundDecided(decided);
    wake();
}

void GameWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier
        && m_round.state() == game::RoundState::Playing) {
        event->accept();
        if (m_space->countsAsPress(*event))
            onFieldPressed(m_space->lastPressStamp());
        return;
    }
    FixedWindow::keyPressEvent(event);
}

}  // namespace ui
