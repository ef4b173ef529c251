#include <gtest/gtest.h>

#include <optional>

#include <QTemporaryDir>

#include "ui/splash_window.h"
#include "ui/game_window.h"
#include "platform/application.h"
#include "storage/file_locations.h"
#include "storage/settings.h"
#include "support/modal_input.h"

namespace {

using ui::Splash;

struct SplashTest : testing::Test {
    QTemporaryDir folder;
    std::optional<storage::FileLocations> files;
    std::optional<storage::Settings> settings;
    std::unique_ptr<ui::GameWindow> gameWindow;
    std::unique_ptr<ui::SplashWindow> splash;

    void SetUp() override
    {
        files.emplace(folder.path().toStdString());
        settings.emplace(files->settingsPath());
        Splash = ui::SplashState{};
        gameWindow = std::make_unique<ui::GameWindow>(*settings, *files);
        splash = std::make_unique<ui::SplashWindow>(*gameWindow);
    }
    void TearDown() override
    {
        splash.reset();
        gameWindow.reset();
    }
};

TEST_F(SplashTest, CreatedQuietWithItsPictureAndHiddenMessage)
{
    EXPECT_EQ(splash->clientWidth(), 400);
    EXPECT_EQ(splash->clientHeight(), 300);
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(splash->fadeTimer->isActive()) << "enabled by the start-up sequence, not by itself";
    EXPECT_EQ(splash->fadeTimer->interval(), 3000);
    EXPECT_FALSE(splash->blinkTimer->isActive());
    EXPECT_EQ(splash->blinkTimer->interval(), 500);
    EXPECT_FALSE(splash->closingLabel->isVisibleTo(splash.get()));
    EXPECT_EQ(splash->closingLabel->text(), QString::fromUtf8("Программа закрывается..."));
    EXPECT_EQ(splash->closingLabel->pos(), QPoint(8, 144));
    EXPECT_FALSE(Splash.FadeStarted);

    const QImage picture = ui::SplashPicture();
    EXPECT_EQ(picture.size(), QSize(400, 300));
    EXPECT_EQ(picture.pixelColor(0, 0), Qt::white);
}

TEST_F(SplashTest, HandsOverToTheGameWindowThenFadesStepByStep)
{
    ui::GameWindow& form2 = *gameWindow;
    splash->show();
    splash->fadeTimer->start();
    bool splashHiddenDuringGame = false;
    testsupport::WhenModal([&](QWidget* modal) {
        if (modal == &form2) {
            splashHiddenDuringGame = !splash->isVisible();
            form2.close();
        } else {
            modal->close();  // the name prompt, should a tick have come first
            testsupport::WhenModal([&](QWidget*) {
                splashHiddenDuringGame = !splash->isVisible();
                form2.close();
            });
        }
    });
    splash->onFadeTimer();

    EXPECT_TRUE(splashHiddenDuringGame);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(Splash.FadeStarted);
    EXPECT_EQ(Splash.Opacity, 254) << "the first step comes in the same tick";
    EXPECT_EQ(splash->fadeTimer->interval(), 5);
    EXPECT_TRUE(splash->fadeTimer->isActive());
    EXPECT_TRUE(splash->blinkTimer->isActive());
    EXPECT_FALSE(splash->closingLabel->isVisible()) << "the message shows 500 ms later";

    for (int expected = 253; expected >= 1; --expected) {
        splash->onFadeTimer();
        ASSERT_EQ(Splash.Opacity, expected);
        ASSERT_TRUE(splash->fadeTimer->isActive());
    }
    splash->onFadeTimer();
    EXPECT_EQ(Splash.Opacity, 0);
    EXPECT_FALSE(splash->fadeTimer->isActive()) << "the step that reaches 0 ends the program";
    splash->onFadeTimer();
    EXPECT_EQ(Splash.Opacity, 0) << "never wraps back";
}

TEST_F(SplashTest, TheClosingMessageBlinks)
{
    splash->show();
    splash->blink();
    EXPECT_TRUE(splash->closingLabel->isVisible());
    splash->blink();
    EXPECT_FALSE(splash->closingLabel->isVisible());
}

}  // namespace
