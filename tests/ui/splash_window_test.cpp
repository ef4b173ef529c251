/*
 * Checks how the splash window gives way to the game window and fades out once that window closes.
 * The tests call advance() and toggleClosingMessage() themselves instead of waiting for the fade
 * and blink timers, so the steps do not depend on real time. The fixture builds the settings, the
 * game window and the splash in that order over a temporary folder. Opacity starts at 255; closing
 * the game window brings the first step to 254, and each later advance() takes one more until 0.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/application.h"
#include "storage/file_locations.h"
#include "storage/settings.h"
#include "ui/game_window.h"
#include "ui/splash_window.h"
#include "ui/window_system.h"

namespace {

template <class T>
T* child(const QObject* parent, const char* name)
{
    // A missing child is recorded as a failure under its object name and the null is still
    // returned. ASSERT_NE cannot be used here, because it returns without a value and this
    // function must return a pointer.
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

struct SplashTest : testing::Test {
    QTemporaryDir folder;
    std::optional<storage::FileLocations> files;
    std::optional<storage::Settings> settings;
    // Declared after the settings and before the splash, since the game window is built from the
    // one and the splash from the other.
    std::unique_ptr<ui::GameWindow> gameWindow;
    std::unique_ptr<ui::SplashWindow> splash;

    void SetUp() override
    {
        // As the start-up does before any window: a window's accessible name
        // makes its interface at once.
        ui::installWindowRoles();
        // The paths lie in a new temporary folder for each test, so no test meets the settings or
        // history of another.
        files.emplace(folder.path().toStdString());
        settings.emplace(files->settingsPath());
        settings->rebuild();
        settings->readParameters();
        gameWindow = std::make_unique<ui::GameWindow>(*settings, files->historyPath());
        splash = std::make_unique<ui::SplashWindow>(*gameWindow);
    }
    QTimer* fadeTimer() const { return child<QTimer>(splash.get(), "fadeTimer"); }
    QTimer* blinkTimer() const { return child<QTimer>(splash.get(), "blinkTimer"); }
    QLabel* closingLabel() const { return child<QLabel>(splash.get(), "closingLabel"); }

    void TearDown() override
    {
        // The splash goes first because it was built on the game window.
        splash.reset();
        gameWindow.reset();
    }
};

TEST_F(SplashTest, CreatedQuietWithItsPictureAndHiddenMessage)
{
    EXPECT_EQ(splash->clientWidth(), 400);
    EXPECT_EQ(splash->clientHeight(), 300);
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(fadeTimer()->isActive()) << "enabled by the start-up sequence, not by itself";
    EXPECT_EQ(fadeTimer()->interval(), 3000);
    EXPECT_FALSE(blinkTimer()->isActive());
    EXPECT_EQ(blinkTimer()->interval(), 500);
    // The splash has not been shown yet, so isVisible() would be false for every child.
    // isVisibleTo() tells whether the label itself is hidden.
    EXPECT_FALSE(closingLabel()->isVisibleTo(splash.get()));
    EXPECT_EQ(closingLabel()->text(), QString::fromUtf8("Программа закрывается..."));
    EXPECT_EQ(closingLabel()->pos(), QPoint(8, 144));
    EXPECT_FALSE(splash->fadeStarted());

    const QImage picture = ui::splashPicture();
    EXPECT_EQ(picture.size(), QSize(400, 300));
    EXPECT_EQ(picture.pixelColor(0, 0), Qt::white);
    // At a ratio of 2 the logical point (340, 28) lies at the device pixel (680, 56), while the
    // size in logical units stays 400 by 300.
    const QImage sharp = ui::splashPicture(2);
    EXPECT_EQ(sharp.size(), QSize(800, 600)) << "as many device pixels as the screen has";
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(400, 300));
    EXPECT_EQ(sharp.pixel(2 * 340, 2 * 28), picture.pixel(340, 28)) << "the blue square where it was";
}

TEST_F(SplashTest, HandsOverToTheGameWindowThenFadesStepByStep)
{
    ui::GameWindow& form2 = *gameWindow;
    splash->show();
    splash->startCountdown();
    splash->advance();
    EXPECT_FALSE(splash->isVisible()) << "hidden while the game runs";
    EXPECT_TRUE(form2.isVisible());
    EXPECT_FALSE(form2.isModal() || form2.windowModality() != Qt::NonModal) << "an ordinary window";
    EXPECT_FALSE(fadeTimer()->isActive()) << "no splash step while the game window is open";
    // A step that comes while the game window is still open must change nothing, so the opacity
    // stays at 255.
    splash->advance();
    EXPECT_FALSE(splash->fadeStarted());
    EXPECT_EQ(splash->opacity(), 255);

    form2.close();
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->fadeStarted());
    EXPECT_EQ(splash->opacity(), 254) << "the first step comes as the game window closes";
    EXPECT_EQ(fadeTimer()->interval(), 5);
    EXPECT_TRUE(fadeTimer()->isActive());
    EXPECT_TRUE(blinkTimer()->isActive());
    EXPECT_FALSE(closingLabel()->isVisible()) << "the message shows 500 ms later";

    // This platform cannot make a window translucent: the splash paints
    // its picture and message at the opacity, over a transparent ground.
    ASSERT_EQ(ui::fadeMethod(QGuiApplication::platformName(), true), ui::FadeMethod::PaintedOnTransparentGround);
    EXPECT_TRUE(splash->testAttribute(Qt::WA_TranslucentBackground));
    const auto* painted = qobject_cast<QGraphicsOpacityEffect*>(splash->clientArea()->graphicsEffect());
    ASSERT_NE(painted, nullptr);
    // The close took the first step, to 254. This loop takes 253 more, down to 1, and the effect
    // must follow as a fraction, for example 253 / 255.
    for (int expected = 253; expected >= 1; --expected) {
        splash->advance();
        ASSERT_EQ(splash->opacity(), expected);
        ASSERT_TRUE(fadeTimer()->isActive());
        ASSERT_DOUBLE_EQ(painted->opacity(), expected / 255.0);
    }
    EXPECT_EQ(splash->windowOpacity(), 1.0) << "nothing asked of the platform";
    // The opacity is 1 of 255 here, so a white pixel keeps an alpha of about 1; the bound of 10
    // leaves room for rounding.
    const QImage half = splash->grab().toImage();
    const QColor ground = half.pixelColor(200, 6);
    EXPECT_LT(ground.alpha(), 10) << "the white ground has nearly faded out";
    splash->advance();
    EXPECT_EQ(splash->opacity(), 0);
    EXPECT_FALSE(fadeTimer()->isActive()) << "the step that reaches 0 ends the program";
    splash->advance();
    EXPECT_EQ(splash->opacity(), 0) << "never wraps back";
}

// The close box, "Выход" and Alt+F4 all bring the splash back to fade.
TEST_F(SplashTest, EveryWayOfClosingTheGameWindowStartsTheFade)
{
    const struct {
        const char* what;
        std::function<void(ui::GameWindow&)> close;
    } ways[] = {
        {"the close box", [](ui::GameWindow& w) { w.close(); }},
        {"Выход", [](ui::GameWindow& w) { child<QAction>(&w, "exitAction")->trigger(); }},
        {"Alt+F4", [](ui::GameWindow& w) { QTest::keyClick(&w, Qt::Key_F4, Qt::AltModifier); }},
    };
    // Each way gets a game window and a splash of its own, because a splash that has begun to fade
    // could not show that the next way starts it.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        ui::GameWindow game(*settings, files->historyPath());
        // A name given: no prompt comes in between.
        game.setPlayerName("Вася");
        ui::SplashWindow fading(game);
        fading.show();
        // One call is enough for the hand-over, even without startCountdown().
        fading.advance();
        ASSERT_TRUE(game.isVisible());
        ASSERT_FALSE(fading.isVisible());
        way.close(game);
        EXPECT_FALSE(game.isVisible());
        EXPECT_TRUE(fading.isVisible());
        EXPECT_EQ(fading.opacity(), 254);
    }
}

TEST_F(SplashTest, IsASplashWindowOutOfTheTaskBarWithItsTitle)
{
    ui::installWindowRoles();
    EXPECT_EQ(splash->windowType(), Qt::SplashScreen);
    EXPECT_EQ(splash->windowTitle(), QStringLiteral("Form1"));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(splash.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window) << "not a dialog";
    EXPECT_EQ(window->text(QAccessible::Name), QString::fromUtf8("Кварлонная тирзеля")) << "not its title";
}

TEST_F(SplashTest, TheClosingMessageBlinks)
{
    // The label can be visible only while its parent is, so the splash is shown before the message
    // is toggled.
    splash->show();
    splash->toggleClosingMessage();
    EXPECT_TRUE(closingLabel()->isVisible());
    splash->toggleClosingMessage();
    EXPECT_FALSE(closingLabel()->isVisible());
}

}  // namespace
