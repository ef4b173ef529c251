/*
 * Drives a whole game window by hand: the tests call tick(), startRound() and onFieldPressed()
 * themselves and move a replaced steady clock, so a round of seven seconds passes in no time.
 * Results are read where a player or a program would meet them: field pixels, label texts,
 * accessibility texts, signals and the lines of the history file. A decided round travels from the
 * window through the recorder to the writer and is read back from disk. Most tests show the window
 * and answer the name prompt before they start a round, because a hidden window's ticks do nothing
 * and the first welcome tick asks the name.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>

#include <QAccessible>
#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/history_recording.h"
#include "game/colors.h"
#include "game/field_drawing.h"
#include "game/round.h"
#include "history/date_time_text.h"
#include "history/history_reader.h"
#include "history/history_writer.h"
#include "platform/application.h"
#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/line_rules.h"
#include "platform/random.h"
#include "storage/file_locations.h"
#include "storage/game_parameters.h"
#include "storage/settings.h"
#include "support/modal_input.h"
#include "ui/field_view.h"
#include "ui/game_window.h"
#include "ui/help_window.h"
#include "ui/input_dialog.h"
#include "ui/masked_line_edit.h"
#include "ui/run_figures.h"
#include "ui/settings_dialog.h"
#include "ui/statistics_window.h"
#include "ui/window_system.h"

namespace {

using namespace game;
using namespace game::colors;

// QImage::pixel() gives a QRgb, so the named colours are brought to that type before they are
// compared.
QRgb rgb(const QColor& c) { return c.rgb(); }

// Chrono converts implicitly only where no precision is lost, so this stops compiling if the
// clock's duration ever becomes coarser than a millisecond.
platform::SteadyClock::duration ms(int ms) { return std::chrono::milliseconds(ms); }

// Looks through the whole tree below the parent, by type and object name together. A miss is noted
// with EXPECT, since ASSERT returns without a value and so cannot stand in a function that returns
// one; the caller then gets null.
template <class T>
T* child(const QObject* parent, const char* name)
{
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// A line of `start` and the date-time text of a wall-clock moment from
// `from` to `until`.
bool datedBetween(const std::string& line, const std::string& start, history::WallTime from, history::WallTime until)
{
    using std::chrono::seconds;
    // The start is cut down to its whole second and one second is added at the end, so a text made
    // at either edge is still found. From 12:00:00.9 until 12:00:01.2 the seconds 00, 01 and 02
    // are tried.
    for (auto second = std::chrono::floor<seconds>(from); second <= until + seconds(1); second += seconds(1))
        if (line == start + history::dateTimeText(history::toLocalTime(second)))
            return true;
    return false;
}

// Holds one window with its own folder, settings and history writer, so no test sees another's
// files. Members are destroyed from the last to the first, which would take the settings and the
// writer away before the window; TearDown therefore ends the window first.
struct GameWindowTest : testing::Test {
    // Starts far from zero, so that a moment some seconds before a round, as the press stamp test
    // needs, is still a positive time.
    platform::SteadyTime now = platform::SteadyTime(std::chrono::hours(1000));
    // Reads the member at each call, so adding to `now` is all a test does to let time pass.
    // Between such additions time stands still, however slow the machine is.
    platform::ScopedSteadyClock clock{[this] { return now; }};
    std::unique_ptr<ui::GameWindow> form;

    // The window keeps its two files in a folder of the test's.
    QTemporaryDir folder;
    // Optional because they need the folder's path, which SetUp checks first. The settings and the
    // writer take their own paths from `files`, so it is filled before them.
    std::optional<storage::FileLocations> files;
    std::optional<storage::Settings> settings;
    std::optional<history::HistoryWriter> historyWriter;

    // The order matters: the settings and the history file are ready before the window is built
    // over them, and the recorder is tied on last because it needs both the writer and the window.
    // A failed ASSERT here skips the test's body but still runs TearDown, where resetting an empty
    // pointer does nothing.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        files.emplace(folder.path().toStdString());
        settings.emplace(files->settingsPath());
        settings->rebuild();
        historyWriter.emplace(files->historyPath());
        historyWriter->createFileIfMissing();
        settings->readParameters();
        // A fixed seed gives each run of a test the same random numbers, so a failure can be
        // repeated.
        platform::seedRandom(5);
        form = std::make_unique<ui::GameWindow>(*settings, files->historyPath());
        app::recordRounds(*historyWriter, *form);
    }
    // Ends the window while the settings, the writer and the folder it was built over still exist.
    void TearDown() override { form.reset(); }

    // Parts are found by their object names, so a renamed object fails these tests even when the
    // window works as before.
    ui::FieldView* field() const { return child<ui::FieldView>(form.get(), "field"); }
    QLabel* nameLabel() const { return child<QLabel>(form.get(), "nameLabel"); }
    QLabel* hintLabel() const { return child<QLabel>(form.get(), "hintLabel"); }
    QTimer* tickTimer() const { return child<QTimer>(form.get(), "tickTimer"); }
    QAction* action(const char* name) const { return child<QAction>(form.get(), name); }
    RoundState state() const { return form->round().state(); }
    // The round's coordinate goes through pixelOf(), which gives the field pixel where the tests
    // look for the square.
    int squareX() const { return pixelOf(form->round().square().x); }
    int squareY() const { return pixelOf(form->round().square().y); }

    // Paints the field anew into an image, so it tells what a player would see. The coordinates
    // count image pixels, which are the field's own coordinates when the screen's scale is one.
    QRgb fieldPixel(int x, int y) { return field()->grab().toImage().pixel(x, y); }

    // Reads the file afresh on each call, and tests call it straight after a press, so a line has
    // to be on disk by the time the press returns. The text is turned from cp1251 to UTF-8 to
    // compare with the literals here.
    std::vector<std::string> historyLines() const
    {
        std::ifstream in(files->historyPath(), std::ios::binary);
        return platform::splitLines(platform::cp1251ToUtf8(std::string(std::istreambuf_iterator<char>(in), {})));
    }

    // The first welcome tick of a shown window asks the name: typed and
    // Enter, or the prompt cancelled when nothing is to be typed.
    bool timerRanDuringPrompt = true;
    // Relies on tick() returning while the prompt is still open, so the prompt can be found as the
    // active modal widget and answered from here. The window must be shown and the name not yet
    // asked. A failed ASSERT leaves only this helper, not the test that called it.
    void firstWelcomeTick(const QString& typed = {})
    {
        form->tick();
        QWidget* prompt = QApplication::activeModalWidget();
        ASSERT_NE(prompt, nullptr) << "no name prompt";
        // Noted while the prompt is open, since the answer finishes the tick and can change the
        // timer. It starts as true, so a test that expects a stopped timer fails if the prompt
        // never came.
        timerRanDuringPrompt = tickTimer()->isActive();
        // Closing the prompt is the way to take the default name; an empty `typed` cannot be used
        // to test Enter on an empty box.
        if (typed.isEmpty()) {
            prompt->close();
            return;
        }
        auto* box = prompt->findChild<ui::MaskedLineEdit*>(QStringLiteral("inputBox0"));
        testsupport::typeText(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // From F2 to the recolour tick and a press `reactionMs` after it.
    void playRound(int reactionMs)
    {
        form->startRound();
        // One millisecond past the default delay of 7000, so the next tick recolours the square.
        // The reaction then counts from that tick.
        now += ms(7001);
        form->tick();
        now += ms(reactionMs);
        // Leaves the round decided but its result screen undrawn; a caller that wants the screen
        // ticks once more.
        form->onFieldPressed();
    }
};

TEST_F(GameWindowTest, CreationSetsTitleStateAndDefaultLayout)
{
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Кварлонная тирзеля"));
    EXPECT_EQ(state(), RoundState::Welcome);
    EXPECT_TRUE(form->playerName().empty());
    EXPECT_EQ(nameLabel()->text(), QString::fromUtf8("Нет имени игрока!"));
    EXPECT_TRUE(hintLabel()->text().isEmpty());
    // The default field of 600 pixels and the side column of 300 make 900; the labels start 4
    // pixels right of the field, at 604.
    EXPECT_EQ(form->clientWidth(), 900);
    EXPECT_EQ(form->clientHeight(), 500);
    EXPECT_EQ(field()->geometry(), QRect(0, 0, 600, 500));
    EXPECT_EQ(nameLabel()->pos(), QPoint(604, 8));
    EXPECT_EQ(hintLabel()->pos(), QPoint(604, 64));
    EXPECT_FALSE(tickTimer()->isActive()) << "it starts once the window is shown";
    EXPECT_EQ(tickTimer()->interval(), 50);
}

TEST_F(GameWindowTest, LayoutFollowsTheFieldAndKeepsItsMinimum)
{
    // The client width is the field's plus 300 but at least 550, and the height at least 120. A
    // field 50 wide would give 350 and gets 550. The labels stand at the width plus 4 but not left
    // of 0: 50 gives 54, while -20 would give -16 and gets 0.
    const struct {
        std::int32_t w, h;
        int clientW, clientH, labelX;
    } cases[] = {
        {400, 400, 700, 400, 404},
        {1200, 1200, 1500, 1200, 1204},
        {50, 30, 550, 120, 54},
        {-20, -20, 550, 120, 0},
    };
    for (const auto& c : cases) {
        // Works on a copy of the current parameters, so only the two sizes change and the delay
        // and the reaction limit stay as they were.
        storage::GameParameters p = settings->parameters();
        p.fieldWidth = c.w;
        p.fieldHeight = c.h;
        settings->setParameters(p);
        // The test lays the window out itself here; in the game this follows the closing of the
        // settings dialog.
        form->applyLayout();
        EXPECT_EQ(form->clientWidth(), c.clientW) << c.w;
        EXPECT_EQ(form->clientHeight(), c.clientH) << c.h;
        EXPECT_EQ(nameLabel()->x(), c.labelX);
        EXPECT_EQ(hintLabel()->x(), c.labelX);
    }
}

TEST_F(GameWindowTest, MenuCaptionsAndShortcuts)
{
    const struct {
        QAction* action;
        const char* caption;
        QKeySequence key;
    } items[] = {
        {action("newGameAction"), "Новая игра", QKeySequence(Qt::Key_F2)},
        {action("settingsAction"), "Параметры...", QKeySequence(Qt::Key_F5)},
        {action("statisticsAction"), "Статистика...", QKeySequence(Qt::Key_F3)},
        {action("randomDelayAction"), "Случайная задержка", QKeySequence(Qt::Key_F6)},
        {action("exitAction"), "Выход", QKeySequence(Qt::ALT | Qt::Key_F4)},
        {action("helpAction"), "Вызов справки...", QKeySequence(Qt::Key_F1)},
    };
    for (const auto& i : items) {
        EXPECT_EQ(i.action->text(), QString::fromUtf8(i.caption));
        EXPECT_EQ(i.action->shortcut(), i.key);
    }
    // Positions in the menu count the separators too, so a new entry anywhere above moves all the
    // indexes below it.
    const QMenu* gameMenu = child<QMenu>(form.get(), "gameMenu");
    EXPECT_TRUE(gameMenu->actions().at(1)->isSeparator());
    EXPECT_EQ(gameMenu->actions().at(3), action("statisticsAction")) << "right after the settings";
    EXPECT_EQ(gameMenu->actions().at(4), action("randomDelayAction")) << "right after the statistics";
    EXPECT_TRUE(action("randomDelayAction")->isCheckable());
    EXPECT_FALSE(action("randomDelayAction")->isChecked()) << "the fixed delay unless the start-up says otherwise";
    EXPECT_TRUE(gameMenu->actions().at(5)->isSeparator());
    EXPECT_EQ(gameMenu->title(), QString::fromUtf8("Игра"));
    EXPECT_EQ(child<QMenu>(form.get(), "helpMenu")->title(), QString::fromUtf8("Справка"));
}

// F10 drops the first menu down and the keys walk it, as in desktop programs.
TEST_F(GameWindowTest, F10OpensTheGameMenuForTheKeyboard)
{
    // Named first: a welcome tick on a slow machine would otherwise ask for
    // the name and close the menu under the test's keys.
    form->setPlayerName("Tester");
    form->show();
    // Keyboard focus and menu keys need an active window, which a window system may grant some
    // time after show().
    ASSERT_TRUE(testsupport::becomesActive(form.get()));
    auto* gameMenu = child<QMenu>(form.get(), "gameMenu");
    QTest::keyClick(form.get(), Qt::Key_F10);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gameMenu));
    QTest::keyClick(gameMenu, Qt::Key_Down);
    EXPECT_EQ(gameMenu->activeAction(), action("newGameAction"));
    auto* helpMenu = child<QMenu>(form.get(), "helpMenu");
    QTest::keyClick(gameMenu, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(helpMenu));
    // Lets the events of the first menu's closing be handled before its visibility is asked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(gameMenu->isVisible());
    EXPECT_TRUE(helpMenu->isVisible()) << "walking the bar keeps it open";
    QTest::keyClick(helpMenu, Qt::Key_Escape);
    EXPECT_FALSE(helpMenu->isVisible());
    // The menu bar lets the keys go: Space presses in a round again.
    QCoreApplication::processEvents();
    // A menu bar that still had an active entry would take the next keys for itself, and Space
    // would not reach the round.
    EXPECT_EQ(form->findChild<QMenuBar*>()->activeAction(), nullptr);
    form->startRound();
    now += ms(7001);
    form->tick();
    // Sent to the widget that has the focus, as a real key would be, or to the window when none
    // has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), Qt::Key_Space);
    // The press comes at the very moment of the recolour, so the test asks only that the round has
    // ended, not how.
    EXPECT_NE(state(), RoundState::Playing);
}

// A title bar's maximise button, which the window does not ask for, leaves it as it is.
TEST_F(GameWindowTest, TheWindowIsNeverMaximised)
{
    form->show();
    const QRect before = form->geometry();
    form->setWindowState(Qt::WindowMaximized);
    // The window state change may be answered through events, so they are handled before the
    // window is looked at.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isMaximized());
    EXPECT_EQ(form->geometry(), before);
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

// Grown past the screen's edge by a larger field, the window comes back onto
// the screen with its top-left corner and the menu in view.
TEST_F(GameWindowTest, AWindowGrownPastTheScreenComesBackOntoIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    form->show();
    form->move(area.topLeft() + QPoint(100, 80));
    storage::GameParameters p = settings->parameters();
    // 50 pixels narrower than the screen, with the side column.
    p.fieldWidth = area.width() - 350;
    p.fieldHeight = 300;
    settings->setParameters(p);
    form->applyLayout();
    // The client is 50 narrower than the screen but starts 100 from its left edge, so it would
    // stick out by 50 or a little more with a frame. On a screen 800 wide, a client of 750 moves
    // from 100 to 50. The height still fits, so the top stays 80 below the screen's.
    EXPECT_EQ(form->frameGeometry().right(), area.right()) << "moved left the least";
    EXPECT_EQ(form->frameGeometry().top(), area.top() + 80);

    p.fieldWidth = area.width() + 100;
    p.fieldHeight = area.height() + 100;
    settings->setParameters(p);
    form->applyLayout();
    // Too large both ways, the window cannot be fitted by moving, so its top-left corner takes
    // precedence. The client is the field's screen width plus 100 and the column's 300, hence 400
    // more than the screen.
    EXPECT_EQ(form->frameGeometry().topLeft(), area.topLeft());
    EXPECT_EQ(form->clientWidth(), area.width() + 400) << "the layout keeps its size";
}

// The settings dialog asks whether a field would fit the game window's
// screen: the field, the side column, the menu bar and the frame together.
TEST_F(GameWindowTest, AFieldFitsTheScreenWithTheColumnTheMenuAndTheFrame)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    form->show();
    // What the window has around its client area: frame and menu bar together, measured rather
    // than assumed because both depend on the platform and the style. The window must be shown
    // first, as its frame is not known before that.
    const QSize around = form->frameGeometry().size() - QSize(form->clientWidth(), form->clientHeight());
    ASSERT_GT(around.height(), 0) << "the menu bar";
    // The largest field that still fits, so one pixel more in either direction must fail. With a
    // screen 1920 wide and 2 pixels of frame this gives 1920 - 300 - 2 = 1618.
    const int widest = area.width() - 300 - around.width();
    const int tallest = area.height() - around.height();
    // The last row depends on the screen the tests run on, so its answer is worked out from the
    // screen: 1200 of field and 300 of column need 1500.
    const struct {
        const char* row;
        int width, height;
        bool fits;
    } cases[] = {
        {"just fits", widest, tallest, true},
        {"a pixel too wide", widest + 1, tallest, false},
        {"a pixel too tall", widest, tallest + 1, false},
        {"small", 250, 120, true},
        {"the largest field", 1200, 1200,
         area.width() >= 1500 + around.width() && area.height() >= 1200 + around.height()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(form->fieldFitsScreen(c.width, c.height), c.fits);
    }
}

// The window is not shown here. A tick that went on regardless would open the name prompt and
// leave it waiting.
TEST_F(GameWindowTest, TicksDoNothingWhileHidden)
{
    form->tick();
    EXPECT_TRUE(form->playerName().empty());
    EXPECT_EQ(nameLabel()->text(), QString::fromUtf8("Нет имени игрока!"));
}

TEST_F(GameWindowTest, TheFirstWelcomeTickAsksTheNameWithTheTimerStopped)
{
    form->show();
    // Typed with the case the wrong way round; the name arrives as "Вася", so the input box or the
    // window corrects it.
    firstWelcomeTick(QStringLiteral("вАСЯ"));
    EXPECT_FALSE(timerRanDuringPrompt);
    EXPECT_FALSE(tickTimer()->isActive()) << "nothing changes until a command";
    EXPECT_EQ(form->playerName(), "Вася");
    EXPECT_EQ(nameLabel()->text(), QString::fromUtf8("Вася!\nВыберите действие!"));

    // A second tick finds the name known and the welcome screen drawn, so it neither asks nor
    // draws.
    form->tick();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "asked once per run";
    EXPECT_EQ(form->playerName(), "Вася");
}

TEST_F(GameWindowTest, NothingTicksWhileTheNameIsAsked)
{
    std::vector<std::string> names;
    QObject::connect(form.get(), &ui::GameWindow::playerNamed, form.get(),
                     [&names](const std::string& name) { names.push_back(name); });
    form->show();
    form->tick();
    QWidget* prompt = QApplication::activeModalWidget();
    ASSERT_NE(prompt, nullptr);
    const std::uint64_t drawn = field()->drawCount();
    // Showing the window is what starts the timer, so hiding and showing it again is the likeliest
    // way to wake ticks behind the open prompt.
    form->hide();
    form->show();
    EXPECT_FALSE(tickTimer()->isActive()) << "a new showing wakes no timer while the prompt is open";
    form->tick();
    EXPECT_EQ(QApplication::activeModalWidget(), prompt) << "no second prompt";
    EXPECT_EQ(field()->drawCount(), drawn) << "nothing drawn before the answer";
    EXPECT_TRUE(names.empty());

    // Closing the prompt announces the name, sets the label and draws the welcome screen before
    // close() returns; the test calls no further tick.
    prompt->close();
    EXPECT_EQ(names, std::vector<std::string>{"Игрок"});
    EXPECT_EQ(nameLabel()->text(), QString::fromUtf8("Игрок!\nВыберите действие!")) << "the answer finishes the tick";
    // A point where the welcome screen is lime on the default field of 600 by 500. A cleared field
    // is white there, so later tests use the same point to tell the two apart.
    EXPECT_EQ(fieldPixel(140, 200), rgb(Lime));
    EXPECT_FALSE(tickTimer()->isActive());
}

TEST_F(GameWindowTest, HelpCommandShowsTheHelpWindowModally)
{
    ui::HelpWindow help;
    // The dialogs go in the order settings, help, statistics. They are locals of the test and the
    // window outlives the test's body, so the window has to be told to forget them before they
    // end.
    form->setDialogs({nullptr, &help, nullptr});
    form->show();
    firstWelcomeTick();
    form->startRound();
    // Pressed while the square is still blue, which loses the round at once and gives the help
    // command a result to leave.
    form->onFieldPressed();
    ASSERT_EQ(state(), RoundState::Lost);
    form->openHelp();
    EXPECT_EQ(QApplication::activeModalWidget(), &help);
    EXPECT_EQ(state(), RoundState::Welcome);
    child<QPushButton>(&help, "closeButton")->click();
    form->setDialogs({});
    EXPECT_FALSE(help.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(GameWindowTest, ARoundFromWelcomeToResult)
{
    form->show();
    // Wall-clock moments, since the name line carries a date and only the steady clock is
    // replaced. The two readings enclose the writing of the line, and its date must lie between
    // them.
    const history::WallTime namedFrom = std::chrono::system_clock::now();
    firstWelcomeTick();
    const history::WallTime namedUntil = std::chrono::system_clock::now();
    EXPECT_EQ(form->playerName(), "Игрок") << "an empty answer gives the default name";
    EXPECT_EQ(nameLabel()->text(), QString::fromUtf8("Игрок!\nВыберите действие!"));
    EXPECT_EQ(hintLabel()->text(), QString::fromUtf8("F2 - новая игра\nF5 - параметры игры"));
    EXPECT_EQ(fieldPixel(140, 200), rgb(Lime));

    form->startRound();
    EXPECT_EQ(state(), RoundState::Playing);
    EXPECT_EQ(fieldPixel(140, 200), rgb(White)) << "the field is cleared";
    EXPECT_EQ(nameLabel()->text(), QString::fromUtf8("Игрок!\nЖдите красного квадрата!"));

    now += ms(7001);
    form->tick();
    EXPECT_EQ(form->round().squareColour(), Red);
    EXPECT_EQ(nameLabel()->text(), QString::fromUtf8("Игрок!\nНажимайте!"));
    // The square is 59 pixels wide, so 30 from its corner is inside its filled middle.
    const int x = squareX(), y = squareY();
    EXPECT_EQ(fieldPixel(x + 30, y + 30), rgb(Red)) << "drawn before the tick returns";

    now += ms(200);
    form->onFieldPressed();
    EXPECT_EQ(state(), RoundState::Won);
    EXPECT_EQ(form->round().lastPress().reactionMs, 200);
    // The press decides the round and the next tick draws the result, so the label and the field
    // are looked at after it.
    form->tick();
    EXPECT_EQ(nameLabel()->text(), QString::fromUtf8("Игрок!\nУРА!"));
    EXPECT_EQ(fieldPixel(5, 35), rgb(Lime));
    form->onFieldPressed();
    EXPECT_EQ(state(), RoundState::Won) << "clicks after the result are ignored";

    const auto lines = historyLines();
    // The name line and one result; a second result would mean that the later click had counted.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(datedBetween(lines[0], "Игрок :> ", namedFrom, namedUntil)) << lines[0];
    EXPECT_EQ(lines[1], "   Победа! 200 миллисекунд!");
}

// The display server's 32-bit millisecond stamp of a steady moment.
quint64 stampOf(platform::SteadyTime at)
{
    // The cast keeps the low 32 bits, so stamps start again from 0 after 4294967296 ms, about 49.7
    // days. The test clock's 1000 hours are 3600000000 ms and stay below that.
    return static_cast<std::uint32_t>(std::chrono::floor<std::chrono::milliseconds>(at.time_since_epoch()).count());
}

TEST_F(GameWindowTest, APressCountsFromItsEventsStampHoweverLateItIsHandled)
{
    // With the recolour at 7001 ms of the round, a stamp of -5 lies at 6996: early by 5, counted
    // from the recolour itself and not from the planned 7000. A stamp of -8000 lies 999 ms before
    // the round began, and one of 900 handled at 200 lies in the future; neither can be true, so
    // the moment of handling counts.
    struct Row {
        const char* what;
        int stampedMs;  // after the recolour
        int handledMs;
        RoundState state;
        int reactionMs;
        bool early;
    };
    const Row rows[] = {
        {"stamped on time, handled late", 120, 300, RoundState::Won, 120, false},
        {"stamped before the recolour, handled after it", -5, 40, RoundState::Lost, 5, true},
        {"stamped in the future: the moment of handling", 900, 200, RoundState::Won, 200, false},
        {"stamped before the round: the moment of handling", -8000, 250, RoundState::Won, 250, false},
    };
    form->show();
    firstWelcomeTick();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        form->startRound();
        now += ms(7001);
        form->tick();
        ASSERT_EQ(form->round().squareColour(), Red);
        // Kept before the clock moves on, because the stamps in the rows are relative to it.
        const platform::SteadyTime recolour = now;
        now += ms(row.handledMs);
        form->onFieldPressed(stampOf(recolour + ms(row.stampedMs)));
        EXPECT_EQ(state(), row.state);
        EXPECT_EQ(form->round().lastPress().reactionMs, row.reactionMs);
        EXPECT_EQ(form->round().lastPress().early, row.early);
    }
}

TEST_F(GameWindowTest, TheFieldTellsAScreenReaderWhatItShows)
{
    QAccessibleInterface* fieldInterface = QAccessible::queryAccessibleInterface(field());
    ASSERT_NE(fieldInterface, nullptr);
    EXPECT_EQ(fieldInterface->text(QAccessible::Name), QString::fromUtf8("Игровое поле"));
    // A role screen readers present, and whose name changes they speak.
    EXPECT_EQ(fieldInterface->role(), QAccessible::Animation);
    // Asks again at each call, so it gives the text of that moment.
    const auto description = [&] { return fieldInterface->text(QAccessible::Description).toStdString(); };
    const auto name = [&] { return fieldInterface->text(QAccessible::Name).toStdString(); };

    // What the field shows, and what it has told: its name, which changes
    // with each text of the round and is spoken.
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* shown;
        const char* told;
    };
    // The steps build on one another and must run in this order. The reaction is told in seconds
    // with a comma: a press 100 ms into the round is 100 - 7000 = -6900 ms, told as "-6,900". On
    // the welcome screen the description carries the screen's text while the name falls back to
    // the field's own.
    const Step steps[] = {
        {"welcome",
         [&] {
             form->show();
             firstWelcomeTick();
         },
         "Добро пожаловать в игру\nКварлонная\nтирзеля", "Игровое поле"},
        {"round started", [&] { form->startRound(); }, "Ждите красного квадрата!", "Ждите красного квадрата!"},
        {"recoloured",
         [&] {
             now += ms(7001);
             form->tick();
         },
         "Нажимайте!", "Нажимайте!"},
        {"won",
         [&] {
             now += ms(200);
             form->onFieldPressed();
             form->tick();
         },
         "УРА! Игрок,\n0,200\nв диапазоне 0,350", "УРА! Игрок,\n0,200\nв диапазоне 0,350"},
        {"lost early",
         [&] {
             form->startRound();
             now += ms(100);
             form->onFieldPressed();
             form->tick();
         },
         "Увы! Игрок, Вы проиграли!\n-6,900\nвне диапазона 0,350",
         "Увы! Игрок, Вы проиграли!\n-6,900\nвне диапазона 0,350"},
        {"welcome again",
         [&] {
             form->openSettings();
             form->tick();
         },
         "Добро пожаловать в игру\nКварлонная\nтирзеля", "Игровое поле"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(description(), step.shown);
        EXPECT_EQ(name(), step.told);
    }
}

// A screen reader reads aloud what changes on the focused object: the
// field has the keyboard, Space on it still presses, and the result is told
// at the press, before any tick draws it. (The offscreen platform never
// turns accessibility on, so the events themselves are checked on a real
// AT-SPI bus by the end-to-end test.)
TEST_F(GameWindowTest, TheFocusedFieldTellsTheCueAndTheResultAtOnce)
{
    form->show();
    firstWelcomeTick();
    // Qt reports a focus widget only for an active window, so the checks of focus wait for that.
    ASSERT_TRUE(testsupport::becomesActive(form.get()));
    EXPECT_EQ(QApplication::focusWidget(), field());
    QAccessibleInterface* fieldInterface = QAccessible::queryAccessibleInterface(field());
    ASSERT_NE(fieldInterface, nullptr);
    EXPECT_TRUE(fieldInterface->state().focusable);
    EXPECT_TRUE(fieldInterface->state().focused);
    const auto description = [&] { return fieldInterface->text(QAccessible::Description).toStdString(); };

    form->startRound();
    now += ms(7001);
    form->tick();
    EXPECT_EQ(description(), "Нажимайте!");
    now += ms(200);
    // The key goes to the field and not to the window, which shows that the focused field does not
    // swallow it.
    QTest::keyClick(field(), Qt::Key_Space);
    EXPECT_EQ(state(), RoundState::Won) << "Space on the focused field presses";
    EXPECT_EQ(description(), "УРА! Игрок,\n0,200\nв диапазоне 0,350");

    form->startRound();
    now += ms(100);
    form->onFieldPressed();
    // Read without a tick after the press: the text comes from the press itself, not from drawing
    // the result.
    EXPECT_EQ(description(), "Увы! Игрок, Вы проиграли!\n-6,900\nвне диапазона 0,350");
    EXPECT_EQ(QApplication::focusWidget(), field());
}

TEST_F(GameWindowTest, TheSideColumnKeepsItsLightFaceInADarkTheme)
{
    QPalette dark;
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    // The palette belongs to the whole application, so it is kept and put back before any check;
    // otherwise the tests after this one would run in the dark theme.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(dark);
    // A second window, because the fixture's was built under the earlier palette.
    ui::GameWindow darkForm(*settings, files->historyPath());
    const QImage shot = darkForm.grab().toImage();
    QApplication::setPalette(before);

    const QLabel* name = child<QLabel>(&darkForm, "nameLabel");
    // A point 20 pixels beyond the label's lower right corner, where the column's bare background
    // shows.
    const QPoint column = name->mapTo(&darkForm, QPoint(name->width() + 20, name->height() + 20));
    EXPECT_EQ(shot.pixelColor(column), Face) << "beside and below the status texts";
    EXPECT_EQ(name->palette().color(QPalette::WindowText), Green);
    const auto* field = child<ui::FieldView>(&darkForm, "field");
    EXPECT_EQ(shot.pixelColor(field->mapTo(&darkForm, QPoint(10, 10))), White) << "the field stays as designed";
}

TEST_F(GameWindowTest, ScreenReadersMeetAnOrdinaryWindow)
{
    // Comes before the window is first asked for its interface, since Qt keeps the interface it
    // has once made for an object.
    ui::installWindowRoles();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QString::fromUtf8("Кварлонная тирзеля"));
    EXPECT_FALSE(window->state().modal);
}

TEST_F(GameWindowTest, TheReactionRunsFromTheMomentTheRedSquareWasShown)
{
    form->show();
    firstWelcomeTick();
    form->startRound();
    now += ms(7001);
    {
        // Every reading in this tick comes 5 ms after the one before, as if
        // drawing took that long: the recolour is read at 7006 ms, the red
        // square is on screen at 7011 ms.
        const platform::ScopedSteadyClock slowTick([this] { return now += ms(5); });
        // The readings move the clock themselves, so `now` is left at 7011, the moment the red
        // square was shown. A press 100 ms later must count 100; counted from the recolour reading
        // at 7006 it would be 105.
        form->tick();
    }
    ASSERT_EQ(form->round().squareColour(), Red);
    now += ms(100);
    form->onFieldPressed();
    EXPECT_EQ(form->round().lastPress().reactionMs, 100);
}

TEST_F(GameWindowTest, TheNameAndEachDecidedRoundAreAnnounced)
{
    std::vector<std::string> names;
    // Only the fields the test compares, with a default equality so that whole lists can be
    // checked at once.
    struct Decided {
        bool won;
        int reactionMs;
        int limitMs;
        bool operator==(const Decided&) const = default;
    };
    std::vector<Decided> decided;
    QObject::connect(form.get(), &ui::GameWindow::playerNamed, form.get(),
                     [&names](const std::string& name) { names.push_back(name); });
    QObject::connect(
        form.get(), &ui::GameWindow::roundDecided, form.get(), [&decided](const history::DecidedRound& round) {
            decided.push_back({round.result == history::RoundResult::Win, round.reactionMs, round.reactionLimitMs});
        });

    form->show();
    firstWelcomeTick(QStringLiteral("Вася"));
    form->tick();
    EXPECT_EQ(names, std::vector<std::string>{"Вася"}) << "once per run";

    playRound(200);
    form->onFieldPressed();
    // The limit is 350, so 351 is the shortest reaction that is too slow.
    playRound(351);
    form->startRound();
    // Still blue: the press is 7000 - 4500 = 2500 ms early. The announced reaction is that
    // distance without a sign.
    now += ms(4500);
    form->onFieldPressed();
    form->startRound();
    form->openHelp();
    form->onFieldPressed();

    const std::vector<Decided> expected = {{true, 200, 350}, {false, 351, 350}, {false, 2500, 350}};
    EXPECT_EQ(decided, expected) << "a press after the result and a dropped round announce nothing";
    // One name line and three results; neither the press after the win nor the round dropped for
    // help adds a line.
    EXPECT_EQ(historyLines().size(), 4u) << "the name and the three results are still written";
}

TEST_F(GameWindowTest, AnEarlyClickWritesALossLineWithoutASign)
{
    form->show();
    firstWelcomeTick();
    form->startRound();
    now += ms(4500);
    form->onFieldPressed();
    EXPECT_EQ(state(), RoundState::Lost);
    form->tick();
    EXPECT_EQ(nameLabel()->text(), QString::fromUtf8("Игрок!\nВы проиграли!"));
    EXPECT_EQ(historyLines().back(), "   Поражение! 2500 миллисекунд!") << "no sign in the file";
}

// F6 drops a running round as F5 does, writes nothing for it, and the
// history says which delay the next rounds have.
TEST_F(GameWindowTest, SwitchingTheDelayDropsTheRoundAndIsWritten)
{
    std::vector<storage::DelayMode> switched;
    QObject::connect(form.get(), &ui::GameWindow::delayModeSwitched, form.get(),
                     [&switched](storage::DelayMode mode) { switched.push_back(mode); });
    form->show();
    firstWelcomeTick();
    form->startRound();
    now += ms(7001);
    form->tick();
    ASSERT_EQ(form->round().squareColour(), Red);
    // Triggering a checkable action turns its mark over as a user's choice does, so the same call
    // switches the random delay on and, later, off.
    action("randomDelayAction")->trigger();
    EXPECT_TRUE(action("randomDelayAction")->isChecked());
    EXPECT_EQ(state(), RoundState::Welcome) << "the red round is dropped";
    EXPECT_TRUE(tickTimer()->isActive()) << "the welcome screen comes back";
    form->onFieldPressed();
    EXPECT_EQ(state(), RoundState::Welcome);

    // The new mode is seen in the next round, as the switch has already dropped the one before it.
    form->startRound();
    EXPECT_EQ(form->round().delayMode(), DelayMode::Random);
    action("randomDelayAction")->trigger();
    EXPECT_EQ(state(), RoundState::Welcome) << "a blue round too";
    form->startRound();
    EXPECT_EQ(form->round().delayMode(), DelayMode::Fixed);
    EXPECT_EQ(switched, (std::vector<storage::DelayMode>{storage::DelayMode::Random, storage::DelayMode::Fixed}));
    // The first line holds the date of the name, so it is taken from the file itself. The random
    // range runs from the set delay to twice that delay, here 7000 to 14000.
    EXPECT_EQ(historyLines(),
              (std::vector<std::string>{historyLines().front(), "   Задержка случайная: от 7000 до 14000 миллисекунд",
                                        "   Задержка постоянная: 7000 миллисекунд"}))
        << "no result for either dropped round";

    // The start-up's choice is no switch: nothing written, nothing announced.
    form->setDelayMode(storage::DelayMode::Random);
    EXPECT_EQ(switched.size(), 2u);
    EXPECT_EQ(historyLines().size(), 3u);
}

TEST_F(GameWindowTest, WithTheRandomDelayOnlyTheShownRedSquareCounts)
{
    storage::GameParameters p = settings->parameters();
    p.recolorDelayMs = 3000;
    settings->setParameters(p);
    // Set before the name is asked. The setting writes nothing by itself; the line about the delay
    // comes into the file together with the name.
    form->setDelayMode(storage::DelayMode::Random);
    form->show();
    firstWelcomeTick();
    std::vector<history::DecidedRound> decided;
    QObject::connect(form.get(), &ui::GameWindow::roundDecided, form.get(),
                     [&decided](const history::DecidedRound& round) { decided.push_back(round); });
    std::vector<std::string> expected = {historyLines().front(), "   Задержка случайная: от 3000 до 6000 миллисекунд"};
    ASSERT_EQ(historyLines(), expected) << "the name line says the delay is random";

    // Without a recolour tick a press is early however late it comes: 20 ms past the drawn moment
    // is held at -1 ms, told as "-0,001", and not turned into 0 or a win. After the tick, 99 is a
    // false start, 100 the least reaction that wins, and 351 is past the limit of 350.
    const struct {
        const char* row;
        int pressAfterDrawnMs;  // negative: before the drawn moment
        bool redTick;           // the recolour tick came before the press
        int reactionMs;         // after the recolour tick, whose reading is the shown moment
        RoundState state;
        const char* screen;
        const char* kind;  // the screen's last line
        const char* resultLine;
    } cases[] = {
        {"early", -1000, false, 0, RoundState::Lost, "-1,000", "рано: до красного квадрата",
         "   Поражение! -1000 миллисекунд!"},
        // The drawn moment has passed, but no red square was shown yet: early, never by 0.
        {"after the drawn moment, before the red square", 20, false, 0, RoundState::Lost, "-0,001",
         "рано: до красного квадрата", "   Поражение! -1 миллисекунд!"},
        {"a false start", 1, true, 99, RoundState::Lost, "0,099", "фальстарт: быстрее 0,100",
         "   Поражение! 99 миллисекунд!"},
        {"the least reaction", 1, true, 100, RoundState::Won, "0,100", "в диапазоне 0,350",
         "   Победа! 100 миллисекунд!"},
        {"too slow", 1, true, 351, RoundState::Lost, "0,351", "поздно: вне диапазона 0,350",
         "   Поражение! 351 миллисекунд!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        form->startRound();
        // Each round draws its own delay, so the press is placed relative to this one and not to a
        // fixed number.
        const std::int64_t delayMs = form->round().delayMs();
        ASSERT_GE(delayMs, 3000);
        ASSERT_LE(delayMs, 6000);
        now += std::chrono::milliseconds(delayMs + c.pressAfterDrawnMs);
        // A row without the tick leaves the square blue although its time may have passed, as when
        // a press is handled before the timer's next tick.
        if (c.redTick) {
            form->tick();
            ASSERT_EQ(form->round().squareColour(), Red);
            now += ms(c.reactionMs);
        }
        form->onFieldPressed();
        EXPECT_EQ(state(), c.state);
        form->tick();
        // The win screen as it was; a loss names its kind, an early press with its minus sign.
        const std::string shown =
            QAccessible::queryAccessibleInterface(field())->text(QAccessible::Description).toStdString();
        // The line break before the number makes the sign count: "0,099" would not be found in a
        // line that reads "-0,099".
        EXPECT_NE(shown.find(std::string("\n") + c.screen + "\n" + c.kind), std::string::npos) << shown;
        EXPECT_EQ(shown.find("-0,000"), std::string::npos) << shown;
        // An early press and a false start are told as the screen says them.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(field())->text(QAccessible::Name).toStdString(), shown);
        // With the random delay a round leaves two lines, its own delay and then its result, so
        // the expected list grows by two and the whole file is compared each time.
        expected.push_back("   Перекраска через " + std::to_string(delayMs) + " миллисекунд");
        expected.push_back(c.resultLine);
        EXPECT_EQ(historyLines(), expected);
        ASSERT_FALSE(decided.empty());
        EXPECT_EQ(decided.back().delayMode, storage::DelayMode::Random);
        EXPECT_EQ(decided.back().delayMs, delayMs) << "the round's own delay";
        EXPECT_EQ(decided.back().early, !c.redTick);
    }
}

// The side column says, in one line of its own, while the random delay is
// on: after F6 and after the start-up's choice alike.
TEST_F(GameWindowTest, TheSideColumnSaysWhileTheRandomDelayIsOn)
{
    // isVisible() is true only when the window is shown as well, so the label is asked about after
    // show().
    auto* line = child<QLabel>(form.get(), "delayModeLabel");
    form->show();
    firstWelcomeTick();
    form->tick();
    EXPECT_FALSE(line->isVisible()) << "the fixed delay adds nothing";
    action("randomDelayAction")->trigger();
    form->tick();
    ASSERT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QString::fromUtf8("Случайная задержка (F6)"));
    EXPECT_FALSE(line->text().contains(QLatin1Char('\n'))) << "one line";
    // Beside the field, below the keys, within the window.
    const QRect placed = line->geometry();
    // The field starts at the window's left edge, so its width is the first column to the right of
    // it.
    EXPECT_GE(placed.left(), field()->width());
    EXPECT_GT(placed.top(), hintLabel()->geometry().bottom());
    EXPECT_LE(placed.right(), form->clientArea()->width());
    EXPECT_LE(placed.bottom(), form->clientArea()->height());
    action("randomDelayAction")->trigger();
    // No tick in between: the line goes with the switch itself.
    EXPECT_FALSE(line->isVisible());
    form->setDelayMode(storage::DelayMode::Random);
    EXPECT_TRUE(line->isVisible());
    form->setDelayMode(storage::DelayMode::Fixed);
    EXPECT_FALSE(line->isVisible());
}

// A hand-edited delay of 0 or below plays, in the random mode, as the fixed
// delay plays it: red at the first tick. Its lines are ones the history's
// reader takes, so the rounds after it are read with their own mode.
TEST_F(GameWindowTest, ARandomDelayOfZeroOrBelowWritesLinesTheReaderTakes)
{
    // Notes each round the reader hands over as its mode and delay. A round without a known delay
    // would read -1, which the expected texts do not contain.
    struct Counter : history::HistoryVisitor {
        std::vector<std::string> rounds;
        void onRound(const history::HistorySession&, const std::optional<history::HistorySettings>&,
                     const history::HistoryRound& r) override
        {
            rounds.push_back((r.delayMode == DelayMode::Random ? "random " : "fixed ")
                             + std::to_string(r.delayMs.value_or(-1)));
        }
    };
    form->show();
    firstWelcomeTick();
    // The smallest 32-bit number is there for its arithmetic: it can be neither negated nor
    // doubled within 32 bits, while the upper end of the range is twice the delay.
    for (const std::int32_t delayMs : {-5, 0, std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(delayMs);
        // The temporary stream empties the file and closes it at the end of the statement, so each
        // row reads only the lines it caused. The name line goes too.
        std::ofstream(files->historyPath(), std::ios::binary | std::ios::trunc);
        storage::GameParameters p = settings->parameters();
        p.recolorDelayMs = delayMs;
        settings->setParameters(p);
        // Switched on after the delay is set, as the line written for the switch gives the range.
        // The second switch below returns to the fixed delay, so each row starts in the same mode.
        action("randomDelayAction")->trigger();
        form->startRound();
        EXPECT_EQ(form->round().delayMs(), 0);
        now += ms(1);
        form->tick();
        ASSERT_EQ(form->round().squareColour(), Red) << "red at the first tick";
        now += ms(200);
        form->onFieldPressed();
        EXPECT_EQ(state(), RoundState::Won);
        action("randomDelayAction")->trigger();
        // The fixed round with the same delay, for comparison: it leaves no line about its own
        // delay, only the result.
        playRound(200);
        EXPECT_EQ(historyLines(),
                  (std::vector<std::string>{"   Задержка случайная: от 0 до 0 миллисекунд",
                                            "   Перекраска через 0 миллисекунд", "   Победа! 200 миллисекунд!",
                                            "   Задержка постоянная: 0 миллисекунд", "   Победа! 200 миллисекунд!"}));
        Counter counter;
        const history::HistoryReadStatus status = history::readHistoryFile(files->historyPath(), counter);
        // A line the reader could not take would be counted here, and the rounds after it might be
        // read with the wrong mode.
        EXPECT_EQ(status.skippedLines, 0u);
        EXPECT_EQ(counter.rounds, (std::vector<std::string>{"random 0", "fixed 0"}));
    }
}

TEST_F(GameWindowTest, SquareIsErasedAndRedrawnEachTick)
{
    form->show();
    firstWelcomeTick();
    form->startRound();
    form->tick();
    const int x0 = squareX(), y0 = squareY();
    EXPECT_EQ(fieldPixel(x0 + 30, y0 + 30), rgb(Blue));
    // The clock stands still during these ticks, so the square stays blue; more than one tick is
    // needed to see whether each erases what the last one drew.
    for (int i = 0; i < 5; ++i)
        form->tick();
    const QImage fieldImage = field()->grab().toImage();
    const int x = squareX(), y = squareY();
    int blue = 0;
    for (int py = 0; py < fieldImage.height(); ++py)
        for (int px = 0; px < fieldImage.width(); ++px)
            blue += fieldImage.pixel(px, py) == rgb(Blue);
    // A ring of 2 pixels, a gap of 5, then a filled middle: 59 * 59 - 55 * 55 + 45 * 45 = 3481 -
    // 3025 + 2025 = 2481 blue pixels. Remains of an earlier square would add to the count, and an
    // erasing that bit into the new one would lower it.
    EXPECT_EQ(blue, 59 * 59 - 55 * 55 + 45 * 45) << "one square, nothing left behind";
    EXPECT_EQ(fieldImage.pixel(x + 30, y + 30), rgb(Blue));
}

TEST_F(GameWindowTest, AnUnchangedScreenIsNotDrawnAgain)
{
    form->show();
    firstWelcomeTick();
    // The field counts its drawings, so an unchanged count shows that the ticks drew nothing,
    // which the picture alone could not tell.
    const std::uint64_t drawn = field()->drawCount();
    form->tick();
    form->tick();
    EXPECT_EQ(field()->drawCount(), drawn);

    // Clears the field behind the window's back; the next tick has to notice that its welcome
    // screen is gone.
    field()->clear();
    EXPECT_EQ(fieldPixel(140, 200), rgb(White));
    form->tick();
    EXPECT_EQ(fieldPixel(140, 200), rgb(Lime)) << "drawn again once the field was cleared";
}

TEST_F(GameWindowTest, HelpDuringARoundDropsItWithoutClearingTheField)
{
    ui::HelpWindow help;
    form->setDialogs({nullptr, &help, nullptr});
    form->show();
    firstWelcomeTick();
    form->startRound();
    form->tick();
    const int x = squareX(), y = squareY();
    form->openHelp();
    ASSERT_TRUE(help.isVisible());
    child<QPushButton>(&help, "closeButton")->click();
    form->setDialogs({});

    EXPECT_EQ(state(), RoundState::Welcome);
    EXPECT_EQ(fieldPixel(x + 30, y + 30), rgb(Blue)) << "the old square stays";
    // Longer than the delay of 7000, so a round that was still running would turn red at the next
    // tick.
    now += ms(8000);
    form->tick();
    EXPECT_EQ(form->round().squareColour(), Blue) << "no recolour outside a round";
    EXPECT_EQ(fieldPixel(140, 200), rgb(Lime)) << "the welcome screen is drawn over it";
    form->onFieldPressed();
    EXPECT_EQ(state(), RoundState::Welcome);
    EXPECT_EQ(historyLines().size(), 1u) << "only the name line";
}

TEST_F(GameWindowTest, SettingsDuringARoundDropItAndApplyTheNewSize)
{
    ui::SettingsDialog settingsDialog(*settings);
    // Ties the dialog to the history as well, so that its OK leaves the settings line checked at
    // the end.
    app::recordSettings(*historyWriter, settingsDialog);
    form->setDialogs({&settingsDialog, nullptr, nullptr});
    form->show();
    firstWelcomeTick();
    form->startRound();
    form->tick();
    form->openSettings();
    ASSERT_EQ(QApplication::activeModalWidget(), &settingsDialog);
    EXPECT_EQ(state(), RoundState::Welcome);
    // While the dialog is open the window keeps its size of 900, although the round is already
    // dropped.
    EXPECT_EQ(form->clientWidth(), 900) << "the size changes when the dialog closes";
    settingsDialog.findChild<QLineEdit*>(QStringLiteral("widthEdit"))->setText(QStringLiteral("400"));
    settingsDialog.findChild<QLineEdit*>(QStringLiteral("heightEdit"))->setText(QStringLiteral("450"));
    settingsDialog.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    form->setDialogs({});

    // The new field of 400 and the column of 300.
    EXPECT_EQ(form->clientWidth(), 700);
    EXPECT_EQ(form->clientHeight(), 450);
    EXPECT_EQ(field()->size(), QSize(400, 450));
    const QImage fieldImage = field()->grab().toImage();
    EXPECT_EQ(fieldImage.pixelColor(fieldImage.width() / 2, fieldImage.height() / 2), Qt::white)
        << "the field is cleared";
    form->tick();
    // The welcome screen is laid out for the field's size, so at 400 by 450 another point is
    // looked at than on the default field.
    EXPECT_EQ(fieldPixel(40, 175), rgb(Lime)) << "the welcome screen for the new size";
    const auto lines = historyLines();
    ASSERT_EQ(lines.size(), 2u) << "the name line and the settings line, no result";
    // All four parameters are written, the two that were not changed as well.
    EXPECT_EQ(lines[1], "   Параметры: dlinax = 400; dlinay = 450; tim = 7000; ms = 350");
}

// When a dialog closes the game window is active again: without a window
// manager nobody else gives it the keyboard back.
TEST_F(GameWindowTest, TheKeyboardComesBackWhenADialogCloses)
{
    ui::HelpWindow help;
    ui::SettingsDialog settingsDialog(*settings);
    // Declared before the statistics window that uses it, so it is destroyed after it.
    ui::RunFigures run;
    ui::StatisticsWindow statistics(run);
    form->setDialogs({&settingsDialog, &help, &statistics});
    form->show();
    // The name prompt comes first, as the window asks for it at its first welcome tick. One dialog
    // is open at a time, each closed before the next row.
    const struct {
        const char* what;
        std::function<void()> open;
    } cases[] = {
        {"the name prompt", [&] { form->tick(); }},
        {"help", [&] { form->openHelp(); }},
        {"settings", [&] { form->openSettings(); }},
        {"statistics", [&] { form->openStatistics(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // Waits until the dialog has the keyboard. Otherwise the game window might still be the
        // active one, and the check after the closing would prove nothing.
        ASSERT_TRUE(testsupport::becomesActive(dialog));
        dialog->close();
        EXPECT_TRUE(testsupport::becomesActive(form.get()));
    }
    form->setDialogs({});
}

// Follows the timer through a whole run. It is on while the name is to be asked, a round is in
// play or a screen is still to be drawn, and off once the welcome or the result screen is on the
// field.
TEST_F(GameWindowTest, TheTimerRunsOnlyWhileATickCanChangeSomething)
{
    EXPECT_FALSE(tickTimer()->isActive()) << "hidden";
    form->show();
    EXPECT_TRUE(tickTimer()->isActive()) << "the name is still to be asked";
    firstWelcomeTick(QStringLiteral("Вася"));
    EXPECT_FALSE(tickTimer()->isActive()) << "the welcome screen is drawn";

    form->startRound();
    EXPECT_TRUE(tickTimer()->isActive());
    now += ms(7001);
    form->tick();
    EXPECT_TRUE(tickTimer()->isActive()) << "a round ticks until the click";
    form->onFieldPressed();
    // The press decides the round without drawing it, so one more tick is needed, and that tick
    // stops the timer.
    EXPECT_TRUE(tickTimer()->isActive()) << "the result screen is still to be drawn";
    form->tick();
    EXPECT_FALSE(tickTimer()->isActive());

    form->openHelp();
    EXPECT_TRUE(tickTimer()->isActive()) << "the welcome screen is to be drawn over the result";
    form->tick();
    EXPECT_FALSE(tickTimer()->isActive());
    // The welcome screen had just been drawn, but the settings command clears the field, so it has
    // to be drawn again.
    form->openSettings();
    EXPECT_TRUE(tickTimer()->isActive()) << "the field was cleared";
}

TEST_F(GameWindowTest, SpaceDuringARoundIsAPressOnTheField)
{
    form->show();
    firstWelcomeTick();
    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_EQ(state(), RoundState::Welcome) << "nothing outside a round";

    form->startRound();
    now += ms(7001);
    form->tick();
    now += ms(180);
    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_EQ(state(), RoundState::Won);
    // Space is timed as a press on the field is: 180 ms from the recolour tick.
    EXPECT_EQ(form->round().lastPress().reactionMs, 180);
    form->tick();
    EXPECT_EQ(nameLabel()->text(), QString::fromUtf8("Игрок!\nУРА!"));
    QTest::keyClick(form.get(), Qt::Key_Space);
    const auto lines = historyLines();
    ASSERT_EQ(lines.size(), 2u) << "one result line, none for the Space after it";
    EXPECT_EQ(lines[1], "   Победа! 180 миллисекунд!");
}

// Space held down while the round is started from the menu with the mouse:
// its repeats reach the window, the first after the menu unmarked, as X11
// sends them (a release and a press of one timestamp). None of them presses
// in the round; a fresh press after a real release does.
TEST_F(GameWindowTest, SpaceHeldSinceBeforeTheRoundDoesNotPressInIt)
{
    form->show();
    firstWelcomeTick();
    QMenu* menu = child<QMenu>(form.get(), "gameMenu");
    // Makes single key events with a chosen stamp and repeat mark, which a simulated click cannot
    // give. The stamps run on a count of their own, apart from the test clock that measures the
    // reaction.
    const auto send = [](QWidget* to, QEvent::Type type, std::uint64_t timestamp, bool autoRepeat) {
        QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
        event.setTimestamp(timestamp);
        QCoreApplication::sendEvent(to, &event);
    };
    // In the second row the key goes down in the menu and the unmarked release arrives there too,
    // so the window is sent only the press that follows.
    const struct {
        const char* what;
        QWidget* heldIn;
    } cases[] = {{"held in the game window", form.get()}, {"held in the open menu", menu}};
    std::uint64_t t = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The stamps of the first row: pressed at 1000, a marked repeat at 1500, then after the
        // menu an unmarked release and press, both at 1533. The equal stamps are what gives that
        // pair away as a repeat.
        send(c.heldIn, QEvent::KeyPress, t, false);
        send(c.heldIn, QEvent::KeyRelease, t += 500, true);
        send(c.heldIn, QEvent::KeyPress, t, true);
        action("newGameAction")->trigger();
        ASSERT_EQ(state(), RoundState::Playing);
        send(c.heldIn, QEvent::KeyRelease, t += 33, false);
        send(form.get(), QEvent::KeyPress, t, false);
        EXPECT_EQ(state(), RoundState::Playing) << "the first repeat after the menu, unmarked";
        send(form.get(), QEvent::KeyRelease, t += 33, true);
        send(form.get(), QEvent::KeyPress, t, true);
        // Unmarked and with a stamp of its own, 1599, but the last release was a marked repeat at
        // 1566, so the key still counts as held.
        send(form.get(), QEvent::KeyPress, t += 33, false);
        EXPECT_EQ(state(), RoundState::Playing) << "a repeat without its release";
        // Unmarked, and no press with the same stamp follows: the key is really up, and the next
        // press counts.
        send(form.get(), QEvent::KeyRelease, t += 100, false);

        now += ms(7001);
        form->tick();
        now += ms(150);
        send(form.get(), QEvent::KeyPress, t += 7000, false);
        EXPECT_EQ(state(), RoundState::Won) << "a fresh press after a real release";
        EXPECT_EQ(form->round().lastPress().reactionMs, 150);
        // Lets the key go, so the next row starts with nothing held; `t` runs on, so stamps do not
        // go back between the rows.
        send(form.get(), QEvent::KeyRelease, t += 100, false);
        form->tick();
    }
    const auto lines = historyLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "   Победа! 150 миллисекунд!");
    EXPECT_EQ(lines[2], "   Победа! 150 миллисекунд!");
}

TEST_F(GameWindowTest, StatisticsDropARoundAndShowThisRunAndTheHistory)
{
    // As the start-up wires it: the run's figures fed once by the game window's rounds.
    ui::RunFigures run;
    QObject::connect(form.get(), &ui::GameWindow::roundDecided, &run, &ui::RunFigures::addRound);
    ui::StatisticsWindow statistics(run);
    form->setDialogs({nullptr, nullptr, &statistics});
    form->show();
    firstWelcomeTick();
    form->startRound();
    now += ms(7001);
    form->tick();
    now += ms(250);
    form->onFieldPressed();
    // A second round, left undecided, so that the statistics command has one to drop.
    form->startRound();

    // Listens before the command is given, because the reading may end before trigger() returns.
    // Waiting is right only while the window is busy, since wait() needs a signal still to come.
    QSignalSpy finished(&statistics, &ui::StatisticsWindow::readingFinished);
    action("statisticsAction")->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), &statistics);
    EXPECT_TRUE(statistics.windowTitle().startsWith(QString::fromUtf8("Статистика")));
    EXPECT_EQ(state(), RoundState::Welcome);
    // A small file may be read before the window is up.
    if (statistics.isBusy()) {
        EXPECT_TRUE(finished.wait(20000));
    }
    QStringList runRow, historyRow;
    // Row 0 holds this run and row 1 the history. The file began empty and holds only this run's
    // round, so both rows must agree.
    const auto* table = statistics.findChild<QTableWidget*>("figuresTable");
    for (int column = 0; column < 4; ++column) {
        runRow << table->item(0, column)->text();
        historyRow << table->item(1, column)->text();
    }
    statistics.close();
    form->setDialogs({});

    // Rounds, wins, losses, best.
    EXPECT_EQ(runRow, QStringList({"1", "1", "0", "250"}));
    EXPECT_EQ(historyRow, QStringList({"1", "1", "0", "250"}));
    EXPECT_EQ(historyLines().size(), 2u) << "the dropped round wrote nothing";
}

TEST_F(GameWindowTest, AStatisticsWindowMadeAtTheFirstShowingKnowsTheRoundsBeforeIt)
{
    // The run's figures as the start-up makes and feeds them.
    ui::RunFigures run;
    QObject::connect(form.get(), &ui::GameWindow::roundDecided, &run, &ui::RunFigures::addRound);
    // No statistics window is handed over, only the run's figures as the fourth entry. The window
    // makes its own when statistics are first opened, and the earlier round is known because the
    // figures collected it from the start.
    form->setDialogs({nullptr, nullptr, nullptr, &run});
    form->show();
    firstWelcomeTick();
    form->startRound();
    now += ms(7001);
    form->tick();
    // Past the limit of 350, so the round counts as a loss and not as a win.
    now += ms(400);
    form->onFieldPressed();

    form->openStatistics();
    QWidget* shown = QApplication::activeModalWidget();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowHandle()->transientParent(), form->windowHandle()) << "kept over the game window";
    const auto* table = shown->findChild<QTableWidget*>("figuresTable");
    ASSERT_NE(table, nullptr);
    QStringList runRow;
    for (int column = 0; column < 3; ++column)
        runRow << table->item(0, column)->text();
    shown->close();
    // Rounds, wins, losses.
    EXPECT_EQ(runRow, QStringList({"1", "0", "1"}));
}

// A right-to-left override would turn the status texts after the name
// around, and a character the history cannot hold would read otherwise there.
TEST_F(GameWindowTest, TheNameLabelShowsTheNameAsTheHistoryHoldsIt)
{
    form->show();
    // The leading override leaves nothing behind, the second control character leaves a space
    // beside the typed one, and λ, which cp1251 does not have, becomes a question mark.
    firstWelcomeTick(QString::fromUtf8("\u202Eвася \u2067λ"));
    const std::vector<std::string> lines = historyLines();
    ASSERT_EQ(lines.size(), 1u);
    // The name is what stands before the separator; the date after it changes from run to run.
    const std::string written = lines[0].substr(0, lines[0].find(" :> "));
    EXPECT_EQ(written, "вася  ?");
    EXPECT_EQ(form->playerName(), written);
    EXPECT_EQ(nameLabel()->text().toStdString(), written + "!\nВыберите действие!");
}

TEST_F(GameWindowTest, ANameIsShownAsTypedNeverAsMarkup)
{
    form->show();
    firstWelcomeTick(QStringLiteral("<b>вася<br>"));
    EXPECT_EQ(nameLabel()->text(), QString::fromUtf8("<b>вася<br>!\nВыберите действие!"));
    // Left to guess, a QLabel takes text with such tags for rich text: they would vanish and the
    // line break before the status would be lost.
    EXPECT_EQ(nameLabel()->textFormat(), Qt::PlainText);
    // The newline must give a second line, so the label has to be at least two text lines high.
    EXPECT_GE(nameLabel()->height(), 2 * nameLabel()->fontMetrics().height()) << "two lines";
}

}  // namespace
