#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "game/field_drawing.h"
#include "game/round.h"
#include "history/date_time_text.h"
#include "platform/application.h"
#include "platform/cp1251.h"
#include "platform/line_rules.h"
#include "ui/masked_line_edit.h"
#include "platform/random.h"
#include "storage/file_locations.h"
#include "storage/game_parameters.h"
#include "storage/settings.h"
#include "support/modal_input.h"
#include "ui/game_window.h"
#include "ui/help_window.h"
#include "ui/input_dialog.h"
#include "ui/settings_dialog.h"
#include "ui/statistics_window.h"

namespace {

using namespace game;

QRgb Rgb(platform::TColor c) { return static_cast<QRgb>(c) | 0xFF000000u; }

// A line of `start` and the date-time text of a wall-clock moment from
// `from` to `until`.
bool DatedBetween(const std::string& line, const std::string& start, history::WallTime from, history::WallTime until)
{
    using std::chrono::seconds;
    for (auto second = std::chrono::floor<seconds>(from); second <= until + seconds(1); second += seconds(1))
        if (line == start + history::DateTimeText(history::ToLocalTime(second)))
            return true;
    return false;
}

struct GameWindowTest : testing::Test {
    platform::TDateTime now = 46000.25;
    std::unique_ptr<ui::GameWindow> form;

    // The window keeps its two files in a folder of the test's.
    QTemporaryDir folder;
    std::optional<storage::FileLocations> files;
    std::optional<storage::Settings> settings;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        files.emplace(folder.path().toStdString());
        settings.emplace(files->settingsPath());
        platform::SetClockForTest([this] { return now; });
        platform::SeedRandom(5);
        Game = GameSession{};
        form = std::make_unique<ui::GameWindow>(*settings, *files);
    }
    void TearDown() override
    {
        form.reset();
        platform::SetClockForTest({});
    }
    QRgb FieldPixel(int x, int y) { return form->field->grab().toImage().pixel(x, y); }

    std::vector<std::string> HistoryLines() const
    {
        std::ifstream in(files->historyPath(), std::ios::binary);
        return platform::SplitLines(platform::Cp1251ToUtf8(std::string(std::istreambuf_iterator<char>(in), {})));
    }

    // The first welcome tick of a shown window asks the name: typed and
    // Enter, or the prompt cancelled when nothing is to be typed.
    bool timerRanDuringPrompt = true;
    void FirstWelcomeTick(const QString& typed = {})
    {
        testsupport::WhenModal([this, typed](QWidget* prompt) {
            timerRanDuringPrompt = form->tickTimer->isActive();
            if (typed.isEmpty()) {
                prompt->close();
                return;
            }
            auto* box = prompt->findChild<ui::MaskedLineEdit*>(QStringLiteral("inputBox0"));
            testsupport::TypeText(box, typed);
            QTest::keyClick(box, Qt::Key_Return);
        });
        form->tick();
    }
};

TEST_F(GameWindowTest, CreationSetsTitleStateAndDefaultLayout)
{
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Кварлонная тирзеля"));
    EXPECT_EQ(Game.State, RoundState::Welcome);
    EXPECT_TRUE(Game.PlayerName.empty());
    EXPECT_EQ(form->nameLabel->text(), QString::fromUtf8("Нет имени игрока!"));
    EXPECT_TRUE(form->hintLabel->text().isEmpty());
    EXPECT_EQ(form->clientWidth(), 900);
    EXPECT_EQ(form->clientHeight(), 500);
    EXPECT_EQ(form->field->geometry(), QRect(0, 0, 600, 500));
    EXPECT_EQ(form->nameLabel->pos(), QPoint(604, 8));
    EXPECT_EQ(form->hintLabel->pos(), QPoint(604, 64));
    EXPECT_FALSE(form->tickTimer->isActive()) << "it starts once the window is shown";
    EXPECT_EQ(form->tickTimer->interval(), 50);
}

TEST_F(GameWindowTest, LayoutFollowsTheFieldAndKeepsItsMinimum)
{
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
        settings->parameters().FieldWidth = c.w;
        settings->parameters().FieldHeight = c.h;
        form->applyLayout();
        EXPECT_EQ(form->clientWidth(), c.clientW) << c.w;
        EXPECT_EQ(form->clientHeight(), c.clientH) << c.h;
        EXPECT_EQ(form->nameLabel->x(), c.labelX);
        EXPECT_EQ(form->hintLabel->x(), c.labelX);
    }
}

TEST_F(GameWindowTest, MenuCaptionsAndShortcuts)
{
    const struct {
        QAction* action;
        const char* caption;
        QKeySequence key;
    } items[] = {
        {form->newGameAction, "Новая игра", QKeySequence(Qt::Key_F2)},
        {form->settingsAction, "Параметры...", QKeySequence(Qt::Key_F5)},
        {form->statisticsAction, "Статистика...", QKeySequence(Qt::Key_F3)},
        {form->exitAction, "Выход", QKeySequence(Qt::ALT | Qt::Key_F4)},
        {form->helpAction, "Вызов справки...", QKeySequence(Qt::Key_F1)},
    };
    for (const auto& i : items) {
        EXPECT_EQ(i.action->text(), QString::fromUtf8(i.caption));
        EXPECT_EQ(i.action->shortcut(), i.key);
    }
    EXPECT_TRUE(form->gameMenu->actions().at(1)->isSeparator());
    EXPECT_EQ(form->gameMenu->actions().at(3), form->statisticsAction) << "right after the settings";
    EXPECT_TRUE(form->gameMenu->actions().at(4)->isSeparator());
    EXPECT_EQ(form->gameMenu->title(), QString::fromUtf8("Игра"));
    EXPECT_EQ(form->helpMenu->title(), QString::fromUtf8("Справка"));
}

TEST_F(GameWindowTest, TicksDoNothingWhileHidden)
{
    form->tick();
    EXPECT_TRUE(Game.PlayerName.empty());
    EXPECT_EQ(form->nameLabel->text(), QString::fromUtf8("Нет имени игрока!"));
}

TEST_F(GameWindowTest, TheFirstWelcomeTickAsksTheNameWithTheTimerStopped)
{
    form->show();
    FirstWelcomeTick(QStringLiteral("вАСЯ"));
    EXPECT_FALSE(timerRanDuringPrompt);
    EXPECT_FALSE(form->tickTimer->isActive()) << "nothing changes until a command";
    EXPECT_EQ(Game.PlayerName, "Вася");
    EXPECT_EQ(form->nameLabel->text(), QString::fromUtf8("Вася!\nВыберите действие!"));

    bool askedAgain = false;
    testsupport::WhenModal(
        [&](QWidget* prompt) {
            askedAgain = true;
            prompt->close();
        },
        form.get());
    form->tick();
    EXPECT_FALSE(askedAgain);
    EXPECT_EQ(Game.PlayerName, "Вася");
}

TEST_F(GameWindowTest, HelpCommandShowsTheHelpWindowModally)
{
    ui::HelpWindow help;
    ui::Dialogs.help = &help;
    Game.State = RoundState::Lost;
    QWidget* shown = nullptr;
    RoundState stateWhileShown{};
    testsupport::WhenModal([&](QWidget* w) {
        shown = w;
        stateWhileShown = Game.State;
        help.closeButton->click();
    });
    form->openHelp();
    ui::Dialogs.help = nullptr;
    EXPECT_EQ(shown, &help);
    EXPECT_EQ(stateWhileShown, RoundState::Welcome);
    EXPECT_FALSE(help.isVisible());
}

TEST_F(GameWindowTest, ARoundFromWelcomeToResult)
{
    form->show();
    const history::WallTime namedFrom = std::chrono::system_clock::now();
    FirstWelcomeTick();
    const history::WallTime namedUntil = std::chrono::system_clock::now();
    EXPECT_EQ(Game.PlayerName, "Игрок") << "an empty answer gives the default name";
    EXPECT_EQ(form->nameLabel->text(), QString::fromUtf8("Игрок!\nВыберите действие!"));
    EXPECT_EQ(form->hintLabel->text(), QString::fromUtf8("F2 - новая игра\nF5 - параметры игры"));
    EXPECT_EQ(FieldPixel(140, 200), Rgb(platform::clLime));

    form->startRound();
    EXPECT_EQ(Game.State, RoundState::Playing);
    EXPECT_EQ(FieldPixel(140, 200), Rgb(platform::clWhite)) << "the field is cleared";
    EXPECT_EQ(form->nameLabel->text(), QString::fromUtf8("Игрок!\nЖдите красного квадрата!"));

    now += platform::MsSpan(7001);
    form->tick();
    EXPECT_EQ(Game.Square.Color, platform::clRed);
    EXPECT_EQ(form->nameLabel->text(), QString::fromUtf8("Игрок!\nНажимайте!"));
    const int x = PixelOf(Game.Square.X), y = PixelOf(Game.Square.Y);
    EXPECT_EQ(FieldPixel(x + 30, y + 30), Rgb(platform::clRed)) << "drawn before the tick returns";

    now += platform::MsSpan(200);
    form->onFieldPressed();
    EXPECT_EQ(Game.State, RoundState::Won);
    EXPECT_EQ(Game.ReactionMs, 200);
    form->tick();
    EXPECT_EQ(form->nameLabel->text(), QString::fromUtf8("Игрок!\nУРА!"));
    EXPECT_EQ(FieldPixel(5, 35), Rgb(platform::clLime));
    form->onFieldPressed();
    EXPECT_EQ(Game.State, RoundState::Won) << "clicks after the result are ignored";

    const auto lines = HistoryLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(DatedBetween(lines[0], "Игрок :> ", namedFrom, namedUntil)) << lines[0];
    EXPECT_EQ(lines[1], "   Победа! 200 миллисекунд!");
}

TEST_F(GameWindowTest, AnEarlyClickWritesALossLineWithoutASign)
{
    form->show();
    FirstWelcomeTick();
    form->startRound();
    now += platform::MsSpan(4500);
    form->onFieldPressed();
    EXPECT_EQ(Game.State, RoundState::Lost);
    form->tick();
    EXPECT_EQ(form->nameLabel->text(), QString::fromUtf8("Игрок!\nВы проиграли!"));
    EXPECT_EQ(HistoryLines().back(), "   Поражение! 2500 миллисекунд!") << "no sign in the file";
}

TEST_F(GameWindowTest, SquareIsErasedAndRedrawnEachTick)
{
    form->show();
    FirstWelcomeTick();
    form->startRound();
    form->tick();
    const int x0 = PixelOf(Game.Square.X), y0 = PixelOf(Game.Square.Y);
    EXPECT_EQ(FieldPixel(x0 + 30, y0 + 30), Rgb(platform::clBlue));
    for (int i = 0; i < 5; ++i)
        form->tick();
    const QImage field = form->field->grab().toImage();
    const int x = PixelOf(Game.Square.X), y = PixelOf(Game.Square.Y);
    int blue = 0;
    for (int py = 0; py < field.height(); ++py)
        for (int px = 0; px < field.width(); ++px)
            blue += field.pixel(px, py) == Rgb(platform::clBlue);
    EXPECT_EQ(blue, 59 * 59 - 55 * 55 + 45 * 45) << "one square, nothing left behind";
    EXPECT_EQ(field.pixel(x + 30, y + 30), Rgb(platform::clBlue));
}

TEST_F(GameWindowTest, AnUnchangedScreenIsNotDrawnAgain)
{
    form->show();
    FirstWelcomeTick();
    const std::uint64_t drawn = form->field->Canvas().Generation();
    form->tick();
    form->tick();
    EXPECT_EQ(form->field->Canvas().Generation(), drawn);

    form->field->RepaintNow();
    EXPECT_EQ(FieldPixel(140, 200), Rgb(platform::clWhite));
    form->tick();
    EXPECT_EQ(FieldPixel(140, 200), Rgb(platform::clLime)) << "drawn again once the field was cleared";
}

TEST_F(GameWindowTest, HelpDuringARoundDropsItWithoutClearingTheField)
{
    ui::HelpWindow help;
    ui::Dialogs.help = &help;
    form->show();
    FirstWelcomeTick();
    form->startRound();
    form->tick();
    const int x = PixelOf(Game.Square.X), y = PixelOf(Game.Square.Y);
    testsupport::WhenModal([&](QWidget*) { help.closeButton->click(); });
    form->openHelp();
    ui::Dialogs.help = nullptr;

    EXPECT_EQ(Game.State, RoundState::Welcome);
    EXPECT_EQ(FieldPixel(x + 30, y + 30), Rgb(platform::clBlue)) << "the old square stays";
    now += platform::MsSpan(8000);
    form->tick();
    EXPECT_EQ(Game.Square.Color, platform::clBlue) << "no recolour outside a round";
    EXPECT_EQ(FieldPixel(140, 200), Rgb(platform::clLime)) << "the welcome screen is drawn over it";
    form->onFieldPressed();
    EXPECT_EQ(Game.State, RoundState::Welcome);
    EXPECT_EQ(HistoryLines().size(), 1u) << "only the name line";
}

TEST_F(GameWindowTest, SettingsDuringARoundDropItAndApplyTheNewSize)
{
    ui::SettingsDialog settingsDialog(*settings, files->historyPath());
    ui::Dialogs.settings = &settingsDialog;
    form->show();
    FirstWelcomeTick();
    form->startRound();
    form->tick();
    RoundState stateWhileShown{};
    testsupport::WhenModal([&](QWidget*) {
        stateWhileShown = Game.State;
        settingsDialog.findChild<QLineEdit*>(QStringLiteral("widthEdit"))->setText(QStringLiteral("400"));
        settingsDialog.findChild<QLineEdit*>(QStringLiteral("heightEdit"))->setText(QStringLiteral("450"));
        settingsDialog.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    form->openSettings();
    ui::Dialogs.settings = nullptr;

    EXPECT_EQ(stateWhileShown, RoundState::Welcome);
    EXPECT_EQ(form->clientWidth(), 700);
    EXPECT_EQ(form->clientHeight(), 450);
    EXPECT_EQ(form->field->size(), QSize(400, 450));
    const QImage field = form->field->grab().toImage();
    EXPECT_EQ(field.pixelColor(field.width() / 2, field.height() / 2), Qt::white) << "the field is cleared";
    form->tick();
    EXPECT_EQ(FieldPixel(40, 175), Rgb(platform::clLime)) << "the welcome screen for the new size";
    const auto lines = HistoryLines();
    ASSERT_EQ(lines.size(), 2u) << "the name line and the settings line, no result";
    EXPECT_EQ(lines[1], "   Параметры: dlinax = 400; dlinay = 450; tim = 7000; ms = 350");
}

TEST_F(GameWindowTest, TheTimerRunsOnlyWhileATickCanChangeSomething)
{
    EXPECT_FALSE(form->tickTimer->isActive()) << "hidden";
    form->show();
    EXPECT_TRUE(form->tickTimer->isActive()) << "the name is still to be asked";
    FirstWelcomeTick(QStringLiteral("Вася"));
    EXPECT_FALSE(form->tickTimer->isActive()) << "the welcome screen is drawn";

    form->startRound();
    EXPECT_TRUE(form->tickTimer->isActive());
    now += platform::MsSpan(7001);
    form->tick();
    EXPECT_TRUE(form->tickTimer->isActive()) << "a round ticks until the click";
    form->onFieldPressed();
    EXPECT_TRUE(form->tickTimer->isActive()) << "the result screen is still to be drawn";
    form->tick();
    EXPECT_FALSE(form->tickTimer->isActive());

    form->openHelp();
    EXPECT_TRUE(form->tickTimer->isActive()) << "the welcome screen is to be drawn over the result";
    form->tick();
    EXPECT_FALSE(form->tickTimer->isActive());
    form->openSettings();
    EXPECT_TRUE(form->tickTimer->isActive()) << "the field was cleared";
}

TEST_F(GameWindowTest, SpaceDuringARoundIsAPressOnTheField)
{
    form->show();
    FirstWelcomeTick();
    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_EQ(Game.State, RoundState::Welcome) << "nothing outside a round";

    form->startRound();
    now += platform::MsSpan(7001);
    form->tick();
    now += platform::MsSpan(180);
    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_EQ(Game.State, RoundState::Won);
    EXPECT_EQ(Game.ReactionMs, 180);
    form->tick();
    EXPECT_EQ(form->nameLabel->text(), QString::fromUtf8("Игрок!\nУРА!"));
    QTest::keyClick(form.get(), Qt::Key_Space);
    const auto lines = HistoryLines();
    ASSERT_EQ(lines.size(), 2u) << "one result line, none for the Space after it";
    EXPECT_EQ(lines[1], "   Победа! 180 миллисекунд!");
}

TEST_F(GameWindowTest, StatisticsDropARoundAndShowThisRunAndTheHistory)
{
    ui::StatisticsWindow statistics;
    ui::Dialogs.statistics = &statistics;
    form->show();
    FirstWelcomeTick();
    form->startRound();
    now += platform::MsSpan(7001);
    form->tick();
    now += platform::MsSpan(250);
    form->onFieldPressed();
    form->startRound();

    RoundState stateWhileShown{};
    QStringList runRow, historyRow;
    testsupport::WhenModal([&](QWidget* shown) {
        EXPECT_EQ(shown, &statistics);
        EXPECT_TRUE(shown->windowTitle().startsWith(QString::fromUtf8("Статистика")));
        stateWhileShown = Game.State;
        // A small file may be read before the window is up.
        QSignalSpy finished(&statistics, &ui::StatisticsWindow::readingFinished);
        if (statistics.isBusy())
            EXPECT_TRUE(finished.wait(20000));
        const auto* table = statistics.findChild<QTableWidget*>("figuresTable");
        for (int column = 0; column < 4; ++column) {
            runRow << table->item(0, column)->text();
            historyRow << table->item(1, column)->text();
        }
        statistics.close();
    });
    form->statisticsAction->trigger();
    ui::Dialogs.statistics = nullptr;

    EXPECT_EQ(stateWhileShown, RoundState::Welcome);
    // Rounds, wins, losses, best.
    EXPECT_EQ(runRow, QStringList({"1", "1", "0", "250"}));
    EXPECT_EQ(historyRow, QStringList({"1", "1", "0", "250"}));
    EXPECT_EQ(HistoryLines().size(), 2u) << "the dropped round wrote nothing";
}

TEST_F(GameWindowTest, AStatisticsWindowMadeAtTheFirstShowingKnowsTheRoundsBeforeIt)
{
    form->show();
    FirstWelcomeTick();
    form->startRound();
    now += platform::MsSpan(7001);
    form->tick();
    now += platform::MsSpan(400);
    form->onFieldPressed();

    QStringList runRow;
    testsupport::WhenModal([&](QWidget* shown) {
        const auto* table = shown->findChild<QTableWidget*>("figuresTable");
        ASSERT_NE(table, nullptr);
        for (int column = 0; column < 3; ++column)
            runRow << table->item(0, column)->text();
        shown->close();
    });
    form->openStatistics();
    // Rounds, wins, losses.
    EXPECT_EQ(runRow, QStringList({"1", "0", "1"}));
}

TEST_F(GameWindowTest, ANameIsShownAsTypedNeverAsMarkup)
{
    form->show();
    FirstWelcomeTick(QStringLiteral("<b>вася<br>"));
    EXPECT_EQ(form->nameLabel->text(), QString::fromUtf8("<b>вася<br>!\nВыберите действие!"));
    EXPECT_EQ(form->nameLabel->textFormat(), Qt::PlainText);
    EXPECT_GE(form->nameLabel->height(), 2 * form->nameLabel->fontMetrics().height()) << "two lines";
}

}  // namespace
