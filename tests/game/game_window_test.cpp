/*
 * Drives the game window as a user and its timer would: menu slots, mouse presses and ticks are
 * called directly, and results are read from the global state, the labels, the grabbed field
 * pixels and the history file. Modal windows block the call that opens them, so a handler is
 * registered with WhenModal before that call and answers from inside. The first tick of a shown
 * window asks the player's name, which is why most tests call show and then FirstWelcomeTick
 * before anything else. Time moves when a test changes the fixture's clock.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "common/input_dialog.h"
#include "common/time_text.h"
#include "game/field_drawing.h"
#include "game/game_rules.h"
#include "game/game_window.h"
#include "game/help_window.h"
#include "platform/application.h"
#include "platform/cp1251.h"
#include "platform/line_list.h"
#include "platform/masked_edit.h"
#include "platform/random.h"
#include "storage/game_parameters.h"
#include "storage/settings_dialog.h"
#include "support/modal_input.h"

namespace {

using namespace game;
using storage::Storage;

// QImage reports RGB32 pixels as opaque, so the alpha byte has to be set before colours can be
// compared.
QRgb Rgb(platform::TColor c) { return static_cast<QRgb>(c) | 0xFF000000u; }

TEST(SquareFigure, FrameInsideAndFill)
{
    QImage image(80, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::TCanvas canvas(image);
    DrawSquare(canvas, 10, 10, platform::clRed);

    // Crosses each border of the figure on the diagonal: a 2-pixel frame, a 5-pixel gap and a
    // 45-pixel fill, then gap and frame again up to 68.
    const struct {
        int x, y;
        platform::TColor color;
    } pixels[] = {
        {10, 10, platform::clRed},   {11, 11, platform::clRed},   {12, 12, platform::clWhite},
        {16, 16, platform::clWhite}, {17, 17, platform::clRed},   {61, 61, platform::clRed},
        {62, 62, platform::clWhite}, {67, 67, platform::clRed},   {68, 68, platform::clRed},
        {69, 69, platform::clWhite}, {68, 10, platform::clRed},   {69, 10, platform::clWhite},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(image.pixel(p.x, p.y), Rgb(p.color)) << p.x << "," << p.y;

    // White over the same place must restore the background completely, since ticks erase the old
    // square like this.
    DrawSquare(canvas, 10, 10, platform::clWhite);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(image.pixel(x, y), Rgb(platform::clWhite)) << "erased at " << x << "," << y;
}

TEST(Screens, WelcomeTextsFollowTheFieldSize)
{
    const struct {
        int w, h;
        QPoint a, b, c;
    } cases[] = {
        {600, 500, {155, 5}, {140, 200}, {190, 270}},
        {400, 400, {55, 5}, {40, 150}, {90, 220}},
        {100, 60, {0, 5}, {0, 40}, {0, 120}},
    };
    // Small fields hold the texts at x = 0 and at minimum heights, so 100 by 60 puts the last text
    // at y = 120, below the field itself.
    for (const auto& c : cases) {
        const auto texts = WelcomeScreen(c.w, c.h);
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(QPoint(texts[0].x, texts[0].y), c.a);
        EXPECT_EQ(QPoint(texts[1].x, texts[1].y), c.b);
        EXPECT_EQ(QPoint(texts[2].x, texts[2].y), c.c);
    }
    const auto texts = WelcomeScreen(600, 500);
    EXPECT_EQ(texts[0].text, "Добро пожаловать в игру");
    EXPECT_EQ(texts[0].size, 18);
    EXPECT_EQ(texts[1].text, "Кварлонная");
    EXPECT_EQ(texts[1].brush, platform::clLime);
    EXPECT_EQ(texts[2].text, "тирзеля");
    EXPECT_EQ(texts[2].size, 40);
}

TEST(Screens, ResultTextsAndColours)
{
    Game = GameUnitState{};
    Game.PlayerName = "Вася";
    Storage.ReactionLimitMs = 350;
    Game.RunTicks = 2500;
    // A negative RecolorAt marks an early click and gives the minus sign; RunTicks stays positive
    // in both cases.
    Game.RecolorAt = -platform::MsSpan(2500);

    const auto loss = LossScreen();
    EXPECT_EQ(loss[0].text, "Увы! Вася, Вы проиграли!");
    EXPECT_EQ(loss[1].text, "-2,500");
    EXPECT_EQ(loss[2].text, "вне диапазона 0,350");
    for (const auto& t : loss) {
        EXPECT_EQ(t.font, platform::clBlack);
        EXPECT_EQ(t.brush, platform::clRed);
    }
    Game.RecolorAt = platform::MsSpan(351);
    Game.RunTicks = 351;
    EXPECT_EQ(LossScreen()[1].text, "0,351") << "a slow click has no sign";

    // The win screen reads the same global fields, so just the time has to change here.
    Game.RunTicks = 287;
    const auto win = WinScreen();
    EXPECT_EQ(win[0].text, "УРА! Вася,");
    EXPECT_EQ(win[1].text, "0,287");
    EXPECT_EQ(win[1].size, 60);
    EXPECT_EQ(win[2].text, "в диапазоне 0,350");
    EXPECT_EQ(QPoint(win[2].x, win[2].y), QPoint(5, 135));

    QImage image(600, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::TCanvas canvas(image);
    DrawScreen(canvas, win);
    EXPECT_EQ(image.pixel(5, 35), Rgb(platform::clLime));
    // Built from the same 287 ms as the win: LossScreen formats the state it finds and does not
    // judge the result.
    DrawScreen(canvas, LossScreen());
    EXPECT_EQ(image.pixel(5, 35), Rgb(platform::clRed));
    EXPECT_EQ(image.pixel(5, 135), Rgb(platform::clRed));
}

// Creates a fresh window for each test over reset game state, with its files in a temporary folder
// and a clock that moves on demand.
struct GameWindowTest : testing::Test {
    platform::TDateTime now = 46000.25;
    std::unique_ptr<TForm2> form;

    // The window keeps its two files beside the program: here, a folder of the test's.
    QTemporaryDir folder;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Title, clock, seed and program path have to be in place before the form is created,
        // because its creation already uses the title and the path.
        platform::SetExeNameForTest(folder.filePath(QStringLiteral("tirzelya")).toStdString());
        platform::SetApplicationTitle("Кварлонная тирзеля");
        platform::SetTestClock([this] { return now; });
        platform::RandSeed(5);
        Game = GameUnitState{};
        form = std::make_unique<TForm2>();
        // The global is a plain pointer while form owns the window. TearDown clears the global
        // first so that it does not point to a destroyed window.
        Form2 = form.get();
    }
    void TearDown() override
    {
        Form2 = nullptr;
        form.reset();
        // The clock function captures this fixture and must not outlive it.
        platform::SetTestClock({});
        platform::SetExeNameForTest({});
    }
    // Renders the field label and reads one pixel in the label's own coordinates, so the result is
    // what a player would see.
    QRgb FieldPixel(int x, int y) { return form->Label1->grab().toImage().pixel(x, y); }

    std::vector<std::string> HistoryLines() const
    {
        // The path is taken from Storage, which the fixture does not fill in itself; the converted
        // CP1251 text is then split into lines.
        std::ifstream in(Storage.HistoryPath, std::ios::binary);
        platform::TStringList lines;
        lines.SetText(platform::Cp1251ToUtf8(std::string(std::istreambuf_iterator<char>(in), {})));
        return lines.Lines();
    }

    // The first welcome tick of a shown window asks the name: typed and
    // Enter, or the prompt cancelled when nothing is to be typed.
    bool timerRanDuringPrompt = true;
    void FirstWelcomeTick(const QString& typed = {})
    {
        // Registered before the tick, which blocks in the prompt until this handler closes it. The
        // timer's state is noted from inside the prompt, the one moment when it should be stopped.
        testsupport::WhenModal([this, typed](QWidget* prompt) {
            timerRanDuringPrompt = form->Timer1->isActive();
            if (typed.isEmpty()) {
                prompt->close();
                return;
            }
            platform::TMaskEdit* box = common::InputDialogs.InputDialogEdits.at(0);
            testsupport::TypeText(box, typed);
            QTest::keyClick(box, Qt::Key_Return);
        });
        // Calls the tick handler directly instead of waiting for the timer's interval.
        form->Timer1Timer();
    }
};

TEST_F(GameWindowTest, CreationSetsTitleStateAndDefaultLayout)
{
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Кварлонная тирзеля"));
    EXPECT_EQ(Game.GameState, StateWelcome);
    EXPECT_TRUE(Game.PlayerName.empty());
    EXPECT_EQ(form->Label2->text(), QString::fromUtf8("Нет имени игрока!"));
    EXPECT_TRUE(form->Label3->text().isEmpty());
    // The 600-pixel field plus 300 for the labels beside it.
    EXPECT_EQ(form->ClientWidth(), 900);
    EXPECT_EQ(form->ClientHeight(), 500);
    EXPECT_EQ(form->Label1->geometry(), QRect(0, 0, 600, 500));
    EXPECT_EQ(form->Label2->pos(), QPoint(604, 8));
    EXPECT_EQ(form->Label3->pos(), QPoint(604, 64));
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 50);
}

TEST_F(GameWindowTest, LayoutFollowsTheFieldAndKeepsItsMinimum)
{
    // The client is the field plus 300 wide, but at least 550 by 120: 50 gives 350 and is raised
    // to 550. The labels start 4 pixels right of the field, and a negative sum such as -20 + 4
    // becomes 0.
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
        Storage.FieldWidth = c.w;
        Storage.FieldHeight = c.h;
        // Applies changed sizes to the existing window, as happens after the settings dialog.
        form->ApplyLayout();
        EXPECT_EQ(form->ClientWidth(), c.clientW) << c.w;
        EXPECT_EQ(form->ClientHeight(), c.clientH) << c.h;
        EXPECT_EQ(form->Label2->x(), c.labelX);
        EXPECT_EQ(form->Label3->x(), c.labelX);
    }
}

TEST_F(GameWindowTest, MenuCaptionsAndShortcuts)
{
    // Shortcuts are compared as key sequences, so the check does not depend on how a platform
    // spells them.
    const struct {
        QAction* action;
        const char* caption;
        QKeySequence key;
    } items[] = {
        {form->N2, "Новая игра", QKeySequence(Qt::Key_F2)},
        {form->N5, "Параметры...", QKeySequence(Qt::Key_F5)},
        {form->N14, "Выход", QKeySequence(Qt::ALT | Qt::Key_F4)},
        {form->N16, "Вызов справки...", QKeySequence(Qt::Key_F1)},
    };
    for (const auto& i : items) {
        EXPECT_EQ(i.action->text(), QString::fromUtf8(i.caption));
        EXPECT_EQ(i.action->shortcut(), i.key);
    }
    EXPECT_TRUE(form->N4->isSeparator());
    EXPECT_TRUE(form->N6->isSeparator());
    EXPECT_EQ(form->N1->title(), QString::fromUtf8("Игра"));
    EXPECT_EQ(form->N15->title(), QString::fromUtf8("Справка"));
}

TEST_F(GameWindowTest, TicksDoNothingWhileHidden)
{
    // No modal handler is registered: a hidden window must not open the prompt, which would block
    // here.
    form->Timer1Timer();
    EXPECT_TRUE(Game.PlayerName.empty());
    EXPECT_EQ(form->Label2->text(), QString::fromUtf8("Нет имени игрока!"));
}

TEST_F(GameWindowTest, TheFirstWelcomeTickAsksTheNameWithTheTimerStopped)
{
    form->show();
    // Typed with inverted case on purpose; the expected name shows that the first letter is raised
    // and the rest lowered.
    FirstWelcomeTick(QStringLiteral("вАСЯ"));
    EXPECT_FALSE(timerRanDuringPrompt);
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(Game.PlayerName, "Вася");
    EXPECT_EQ(form->Label2->text(), QString::fromUtf8("Вася!\nВыберите действие!"));

    // If the name were asked again, the handler would note it and close the prompt, so the test
    // fails instead of blocking.
    bool askedAgain = false;
    testsupport::WhenModal(
        [&](QWidget* prompt) {
            askedAgain = true;
            prompt->close();
        },
        form.get());
    form->Timer1Timer();
    EXPECT_FALSE(askedAgain);
    EXPECT_EQ(Game.PlayerName, "Вася");
}

TEST_F(GameWindowTest, HelpCommandShowsTheHelpWindowModally)
{
    TForm4 help;
    // The slot reaches the help window through this global. It is cleared again before the local
    // object goes out of scope.
    Form4 = &help;
    // Starts from another state, so that finding the welcome state inside the modal window proves
    // it was set before the window opened.
    Game.GameState = StateLost;
    QWidget* shown = nullptr;
    std::string stateWhileShown;
    testsupport::WhenModal([&](QWidget* w) {
        shown = w;
        stateWhileShown = Game.GameState;
        help.Button1->click();
    });
    form->N16Click();
    Form4 = nullptr;
    EXPECT_EQ(shown, &help);
    EXPECT_EQ(stateWhileShown, StateWelcome);
    EXPECT_FALSE(help.isVisible());
}

TEST_F(GameWindowTest, ARoundFromWelcomeToResult)
{
    form->show();
    FirstWelcomeTick();
    // The clock has not moved since the prompt, so this equals the time stamp written beside the
    // name.
    const std::string namedAt = common::NowText();
    EXPECT_EQ(Game.PlayerName, "Игрок") << "an empty answer gives the default name";
    EXPECT_EQ(form->Label2->text(), QString::fromUtf8("Игрок!\nВыберите действие!"));
    EXPECT_EQ(form->Label3->text(), QString::fromUtf8("F2 - новая игра\nF5 - параметры игры"));
    // This is the corner of the title text's cell for a 600 by 500 field, so it shows lime exactly
    // when the welcome screen is drawn.
    EXPECT_EQ(FieldPixel(140, 200), Rgb(platform::clLime));

    form->N2Click();
    EXPECT_EQ(Game.GameState, StatePlaying);
    EXPECT_EQ(FieldPixel(140, 200), Rgb(platform::clWhite)) << "the field is cleared";
    EXPECT_EQ(form->Label2->text(), QString::fromUtf8("Игрок!\nЖдите красного квадрата!"));

    // The delay is 7000 ms and the recolour needs a strictly later moment, so 1 ms more is enough.
    now += platform::MsSpan(7001);
    form->Timer1Timer();
    EXPECT_EQ(Game.SquareColor, platform::clRed);
    EXPECT_EQ(form->Label2->text(), QString::fromUtf8("Игрок!\nНажимайте!"));
    const int x = PixelOf(Game.SquareX), y = PixelOf(Game.SquareY);
    // The fill covers offsets 7 to 51 from the square's corner, so 30 lies well inside it. The
    // player is timed from this tick, hence the square must already be red on the field.
    EXPECT_EQ(FieldPixel(x + 30, y + 30), Rgb(platform::clRed)) << "drawn before the tick returns";

    // Measured from the recolour tick, whose clock reading was the last one, so the reaction is
    // exactly 200 ms.
    now += platform::MsSpan(200);
    form->Label1MouseDown();
    EXPECT_EQ(Game.GameState, StateWon);
    EXPECT_EQ(Game.RunTicks, 200);
    // The click just settles the round; the status text and the result screen follow with the next
    // tick.
    form->Timer1Timer();
    EXPECT_EQ(form->Label2->text(), QString::fromUtf8("Игрок!\nУРА!"));
    EXPECT_EQ(FieldPixel(5, 35), Rgb(platform::clLime));
    form->Label1MouseDown();
    EXPECT_EQ(Game.GameState, StateWon) << "clicks after the result are ignored";

    const auto lines = HistoryLines();
    // One line for the name and one for the result; the ignored second click has added none.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Игрок :> " + namedAt);
    EXPECT_EQ(lines[1], "   Победа! 200 миллисекунд!");
}

TEST_F(GameWindowTest, SquareIsErasedAndRedrawnEachTick)
{
    form->show();
    FirstWelcomeTick();
    form->N2Click();
    form->Timer1Timer();
    // Read after the tick, since it moves the square before the position is compared with the
    // field.
    const int x0 = PixelOf(Game.SquareX), y0 = PixelOf(Game.SquareY);
    EXPECT_EQ(FieldPixel(x0 + 30, y0 + 30), Rgb(platform::clBlue));
    for (int i = 0; i < 5; ++i)
        form->Timer1Timer();
    const QImage field = form->Label1->grab().toImage();
    const int x = PixelOf(Game.SquareX), y = PixelOf(Game.SquareY);
    int blue = 0;
    for (int py = 0; py < field.height(); ++py)
        for (int px = 0; px < field.width(); ++px)
            blue += field.pixel(px, py) == Rgb(platform::clBlue);
    // The 59-pixel outline less its 55-pixel inside, plus the 45-pixel fill: 3481 - 3025 + 2025 =
    // 2481. Remains of an old position would raise the count, and a damaged square would lower it.
    EXPECT_EQ(blue, 59 * 59 - 55 * 55 + 45 * 45) << "one square, nothing left behind";
    EXPECT_EQ(field.pixel(x + 30, y + 30), Rgb(platform::clBlue));
}

TEST_F(GameWindowTest, AnUnchangedScreenIsNotDrawnAgain)
{
    form->show();
    FirstWelcomeTick();
    // The canvas counter stands in for watching the drawing: if it keeps its value over two ticks,
    // nothing was painted.
    const std::uint64_t drawn = form->Label1->Canvas().Generation();
    form->Timer1Timer();
    form->Timer1Timer();
    EXPECT_EQ(form->Label1->Canvas().Generation(), drawn);

    // Clears the field, so the next tick must notice that the welcome screen is gone although
    // state and size are unchanged.
    form->Label1->RepaintNow();
    EXPECT_EQ(FieldPixel(140, 200), Rgb(platform::clWhite));
    form->Timer1Timer();
    EXPECT_EQ(FieldPixel(140, 200), Rgb(platform::clLime)) << "drawn again once the field was cleared";
}

TEST_F(GameWindowTest, HelpDuringARoundDropsItWithoutClearingTheField)
{
    TForm4 help;
    Form4 = &help;
    form->show();
    FirstWelcomeTick();
    form->N2Click();
    form->Timer1Timer();
    // Noted before help opens, to find the square again where the last tick left it.
    const int x = PixelOf(Game.SquareX), y = PixelOf(Game.SquareY);
    testsupport::WhenModal([&](QWidget*) { help.Button1->click(); });
    form->N16Click();
    Form4 = nullptr;

    EXPECT_EQ(Game.GameState, StateWelcome);
    // The pixel is checked before any further tick, because the next one paints the welcome
    // screen.
    EXPECT_EQ(FieldPixel(x + 30, y + 30), Rgb(platform::clBlue)) << "the old square stays";
    // Past the 7000 ms delay, so a round that was still running would turn red at this tick.
    now += platform::MsSpan(8000);
    form->Timer1Timer();
    EXPECT_EQ(Game.SquareColor, platform::clBlue) << "no recolour outside a round";
    EXPECT_EQ(FieldPixel(140, 200), Rgb(platform::clLime)) << "the welcome screen is drawn over it";
    // With the round dropped the click has nothing to settle, so no result reaches the history.
    form->Label1MouseDown();
    EXPECT_EQ(Game.GameState, StateWelcome);
    EXPECT_EQ(HistoryLines().size(), 1u) << "only the name line";
}

TEST_F(GameWindowTest, SettingsDuringARoundDropItAndApplyTheNewSize)
{
    storage::TForm3 settings;
    // The menu slot opens the dialog through this global, which must be cleared before the local
    // dialog is destroyed.
    storage::Form3 = &settings;
    form->show();
    FirstWelcomeTick();
    form->N2Click();
    form->Timer1Timer();
    std::string stateWhileShown;
    // Registered first, because N5Click blocks until the dialog closes. The state is read inside
    // to show that the round is dropped before the settings can change.
    testsupport::WhenModal([&](QWidget*) {
        stateWhileShown = Game.GameState;
        // Width and height are entered as typed text and taken over when the button is clicked.
        settings.Edit1->setText(QStringLiteral("400"));
        settings.Edit2->setText(QStringLiteral("450"));
        settings.Button1->click();
    });
    form->N5Click();
    storage::Form3 = nullptr;

    EXPECT_EQ(stateWhileShown, StateWelcome);
    // The new field width of 400 plus 300 for the labels.
    EXPECT_EQ(form->ClientWidth(), 700);
    EXPECT_EQ(form->ClientHeight(), 450);
    EXPECT_EQ(form->Label1->size(), QSize(400, 450));
    const QImage field = form->Label1->grab().toImage();
    // Checked before a tick redraws anything, so neither the old square nor a screen may remain.
    EXPECT_EQ(field.pixelColor(field.width() / 2, field.height() / 2), Qt::white) << "the field is cleared";
    form->Timer1Timer();
    // For 400 by 450 the title's cell starts at 200 - 160 = 40 and 225 - 50 = 175.
    EXPECT_EQ(FieldPixel(40, 175), Rgb(platform::clLime)) << "the welcome screen for the new size";
    const auto lines = HistoryLines();
    ASSERT_EQ(lines.size(), 2u) << "the name line and the settings line, no result";
    EXPECT_EQ(lines[1], "   Параметры: dlinax = 400; dlinay = 450; tim = 7000; ms = 350");
}

TEST_F(GameWindowTest, ANameIsShownAsTypedNeverAsMarkup)
{
    form->show();
    // As rich text the tags would disappear and the break would split the name; as plain text they
    // have to stay visible.
    FirstWelcomeTick(QStringLiteral("<b>вася<br>"));
    EXPECT_EQ(form->Label2->text(), QString::fromUtf8("<b>вася<br>!\nВыберите действие!"));
    EXPECT_EQ(form->Label2->textFormat(), Qt::PlainText);
    // The line break after the name must still work in plain text, so the label needs the height
    // of two lines.
    EXPECT_GE(form->Label2->height(), 2 * form->Label2->fontMetrics().height()) << "two lines";
}

}  // namespace
