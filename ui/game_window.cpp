#include "ui/game_window.h"

#include <algorithm>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "game/round.h"
#include "history/history_writer.h"
#include "platform/application.h"
#include "platform/fonts.h"
#include "platform/qt_text.h"
#include "storage/file_locations.h"
#include "storage/game_parameters.h"
#include "storage/settings.h"
#include "ui/input_dialog.h"
#include "ui/statistics_window.h"

namespace ui {

GameWindowDialogs Dialogs;

namespace {

constexpr int TickMs = 50;

QLabel* StatusLabel(QWidget* parent, int top, platform::TColor color)
{
    auto* label = new QLabel(parent);
    // The player's name is shown as typed, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(platform::SansFont(19));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, platform::ToQColor(color));
    label->setPalette(palette);
    label->move(0, top);
    return label;
}

int WindowExtent(long long v) { return static_cast<int>(std::clamp<long long>(v, 0, platform::MaxWindowExtent)); }

}  // namespace

GameWindow::GameWindow(storage::Settings& settings, const storage::FileLocations& locations, QWidget* parent)
    : FixedWindow(parent), m_settings(settings), m_historyPath(locations.historyPath())
{
    setFrame(WindowFrame::Fixed, true);

    field = new platform::TPaintLabel(clientArea(), game::FieldColor);
    field->OnMouseDown = [this] { onFieldPressed(); };

    QMenuBar* menuBar = createMenuBar();
    gameMenu = menuBar->addMenu(QStringLiteral("Игра"));
    newGameAction = gameMenu->addAction(QStringLiteral("Новая игра"), this, &GameWindow::startRound);
    newGameAction->setShortcut(QKeySequence(Qt::Key_F2));
    gameMenu->addSeparator();
    settingsAction = gameMenu->addAction(QStringLiteral("Параметры..."), this, &GameWindow::openSettings);
    settingsAction->setShortcut(QKeySequence(Qt::Key_F5));
    statisticsAction = gameMenu->addAction(QStringLiteral("Статистика..."), this, &GameWindow::openStatistics);
    statisticsAction->setShortcut(QKeySequence(Qt::Key_F3));
    gameMenu->addSeparator();
    exitAction = gameMenu->addAction(QStringLiteral("Выход"), this, &QWidget::close);
    exitAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    helpMenu = menuBar->addMenu(QStringLiteral("Справка"));
    helpAction = helpMenu->addAction(QStringLiteral("Вызов справки..."), this, &GameWindow::openHelp);
    helpAction->setShortcut(QKeySequence(Qt::Key_F1));

    tickTimer = new QTimer(this);
    tickTimer->setTimerType(Qt::PreciseTimer);
    tickTimer->setInterval(TickMs);
    connect(tickTimer, &QTimer::timeout, this, &GameWindow::tick);

    hintLabel = StatusLabel(clientArea(), 64, platform::clRed);
    nameLabel = StatusLabel(clientArea(), 8, platform::clGreen);

    setWindowTitle(platform::ToQt(platform::ApplicationTitle));
    m_settings.rebuild();
    history::HistoryWriter(m_historyPath).CreateFileIfMissing();
    setStatus(nameLabel, "Нет имени игрока!");
    setStatus(hintLabel, "");
    game::Game.PlayerName.clear();
    game::Game.State = game::RoundState::Welcome;
    m_settings.readParameters();
    applyLayout();
}

GameWindow::~GameWindow() = default;

void GameWindow::applyLayout()
{
    const storage::GameParameters& p = m_settings.parameters();
    field->SetBounds(0, 0, WindowExtent(p.FieldWidth), WindowExtent(p.FieldHeight));
    const int left = WindowExtent(static_cast<long long>(p.FieldWidth) + 4);
    nameLabel->move(left, nameLabel->y());
    hintLabel->move(nameLabel->x(), hintLabel->y());
    setClientSize(std::max<long long>(250, p.FieldWidth) + 300, std::max<long long>(120, p.FieldHeight));
}

void GameWindow::setStatus(QLabel* label, const std::string& text)
{
    const QString q = platform::ToQtLines(text);
    if (label->text() == q)
        return;
    label->setText(q);
    label->adjustSize();
}

void GameWindow::drawScreenOnce(const std::vector<game::ScreenText>& texts)
{
    platform::TCanvas& canvas = field->Canvas();
    if (texts == m_lastScreen && canvas.Generation() == m_lastScreenGeneration)
        return;
    game::DrawScreen(canvas, texts);
    m_lastScreen = texts;
    m_lastScreenGeneration = canvas.Generation();
}

void GameWindow::wake()
{
    if (!tickTimer->isActive())
        tickTimer->start();
}

void GameWindow::showEvent(QShowEvent* event)
{
    FixedWindow::showEvent(event);
    wake();
}

void GameWindow::startRound()
{
    field->RepaintNow();
    game::StartRound(m_settings.parameters());
    setStatus(nameLabel, game::StatusText("Ждите красного квадрата!"));
    wake();
}

void GameWindow::showDroppingTheRound(QDialog* dialog)
{
    game::Game.State = game::RoundState::Welcome;
    wake();
    if (auto* form = qobject_cast<FixedWindow*>(dialog))
        form->execCentred();
    else if (dialog)
        dialog->exec();
}

void GameWindow::openSettings()
{
    showDroppingTheRound(Dialogs.settings);
    field->RepaintNow();
    applyLayout();
    wake();
}

StatisticsWindow* GameWindow::statisticsWindow()
{
    if (Dialogs.statistics)
        return Dialogs.statistics;
    if (!m_ownStatistics) {
        m_ownStatistics = std::make_unique<StatisticsWindow>();
        m_ownStatistics->setRunRounds(m_runRounds);
    }
    return m_ownStatistics.get();
}

void GameWindow::openStatistics()
{
    StatisticsWindow* statistics = statisticsWindow();
    // The history is read anew at each showing: this run has added to it.
    statistics->startReading(m_historyPath);
    showDroppingTheRound(statistics);
}

void GameWindow::openHelp() { showDroppingTheRound(Dialogs.help); }

void GameWindow::tick()
{
    if (!isVisible()) {
        tickTimer->stop();
        return;
    }
    game::GameSession& session = game::Game;
    platform::TCanvas& canvas = field->Canvas();

    if (session.State == game::RoundState::Welcome) {
        tickTimer->stop();
        if (session.PlayerName.empty()) {
            session.PlayerName = AskPlayerName();
            if (session.PlayerName.empty())
                session.PlayerName = game::DefaultPlayerName;
            history::HistoryWriter(m_historyPath).AppendName(session.PlayerName);
        }
        tickTimer->start();
        drawScreenOnce(game::WelcomeScreen(field->width(), field->height()));
        setStatus(nameLabel, game::StatusText("Выберите действие!"));
        setStatus(hintLabel, "F2 - новая игра\rF5 - параметры игры");
    }

    if (session.State == game::RoundState::Playing) {
        const storage::GameParameters& p = m_settings.parameters();
        game::DrawSquare(canvas, game::PixelOf(session.Square.X), game::PixelOf(session.Square.Y), field->Color());
        game::MotionStep(session.Square, p.FieldWidth, p.FieldHeight);
        const bool recoloured = game::RecolorIfDue();
        if (recoloured)
            setStatus(nameLabel, game::StatusText("Нажимайте!"));
        game::DrawSquare(canvas, game::PixelOf(session.Square.X), game::PixelOf(session.Square.Y),
                         session.Square.Color);
        if (recoloured) {
            // The reaction runs from the moment the red square reaches the
            // screen, not from before it was drawn.
            field->RepaintChanged();
            game::RecolourShown();
        }
    }

    if (session.State == game::RoundState::Won) {
        drawScreenOnce(game::WinScreen(session, m_settings.parameters().ReactionLimitMs));
        setStatus(nameLabel, game::StatusText("УРА!"));
    }

    if (session.State == game::RoundState::Lost) {
        drawScreenOnce(game::LossScreen(session, m_settings.parameters().ReactionLimitMs));
        setStatus(nameLabel, game::StatusText("Вы проиграли!"));
    }

    field->RepaintChanged();

    // Outside a round a further tick would draw nothing new until a command,
    // a click or a new showing changes the screen; each of those wakes the timer.
    if (session.State != game::RoundState::Playing)
        tickTimer->stop();
}

void GameWindow::onFieldPressed()
{
    const std::int32_t limit = m_settings.parameters().ReactionLimitMs;
    const game::ClickOutcome outcome = game::Click(limit);
    if (outcome == game::ClickOutcome::NoRound)
        return;
    const bool won = outcome == game::ClickOutcome::Won;
    const std::int32_t reaction = game::Game.ReactionMs;
    const history::RoundResult result = won ? history::RoundResult::Win : history::RoundResult::Loss;
    history::HistoryWriter(m_historyPath).AppendResult(result, reaction);
    m_runRounds.AddRound({}, result, reaction, limit);
    if (StatisticsWindow* statistics = Dialogs.statistics ? Dialogs.statistics : m_ownStatistics.get())
        statistics->addRunRound(result, reaction, limit);
    wake();
}

void GameWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier
        && game::Game.State == game::RoundState::Playing) {
        event->accept();
        if (!event->isAutoRepeat())
            onFieldPressed();
        return;
    }
    FixedWindow::keyPressEvent(event);
}

}  // namespace ui
