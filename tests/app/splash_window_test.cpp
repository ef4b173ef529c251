/*
 * Checks the splash form by calling its timer handlers directly instead of waiting out their
 * intervals. The first Timer1Timer call shows the game window and, once that is closed, begins the
 * fade; each further call takes one step down to 0. The fade's progress is in the global Splash,
 * not in the form, so the fixture resets it for each test.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/splash_window.h"
#include "game/game_window.h"
#include "platform/application.h"
#include "support/modal_input.h"

namespace {

using app::Splash;

struct SplashTest : testing::Test {
    QTemporaryDir folder;
    std::unique_ptr<app::TForm1> form1;

    void SetUp() override
    {
        platform::SetExeNameForTest(folder.filePath(QStringLiteral("tirzelya")).toStdString());
        platform::SetApplicationTitle("Кварлонная тирзеля");
        // Reset before the form is made, so that a fade left by an earlier test does not carry
        // over.
        Splash = app::SplashUnitState{};
        form1 = std::make_unique<app::TForm1>();
    }
    void TearDown() override
    {
        form1.reset();
        platform::SetExeNameForTest({});
    }
};

TEST_F(SplashTest, CreatedQuietWithItsPictureAndHiddenMessage)
{
    EXPECT_EQ(form1->ClientWidth(), 400);
    EXPECT_EQ(form1->ClientHeight(), 300);
    EXPECT_TRUE(form1->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(form1->Timer1->isActive()) << "enabled by the start-up sequence, not by itself";
    EXPECT_EQ(form1->Timer1->interval(), 3000);
    EXPECT_FALSE(form1->Timer2->isActive());
    EXPECT_EQ(form1->Timer2->interval(), 500);
    // isVisibleTo asks about the label's own state; isVisible would be false anyway while the form
    // is not shown.
    EXPECT_FALSE(form1->Label1->isVisibleTo(form1.get()));
    EXPECT_EQ(form1->Label1->text(), QString::fromUtf8("Программа закрывается..."));
    EXPECT_EQ(form1->Label1->pos(), QPoint(8, 144));
    EXPECT_FALSE(Splash.FadeStarted);

    const QImage picture = app::SplashPicture();
    EXPECT_EQ(picture.size(), QSize(400, 300));
    EXPECT_EQ(picture.pixelColor(0, 0), Qt::white);
}

TEST_F(SplashTest, HandsOverToTheGameWindowThenFadesStepByStep)
{
    game::TForm2 form2;
    game::Form2 = &form2;
    form1->show();
    form1->Timer1->start();
    bool splashHiddenDuringGame = false;
    // Set up before Timer1Timer is called, because that call returns only after the modal window
    // has been closed from in here.
    testsupport::WhenModal([&](QWidget* modal) {
        if (modal == &form2) {
            splashHiddenDuringGame = !form1->isVisible();
            form2.close();
        } else {
            modal->close();  // the name prompt, should a tick have come first
            testsupport::WhenModal([&](QWidget*) {
                splashHiddenDuringGame = !form1->isVisible();
                form2.close();
            });
        }
    });
    form1->Timer1Timer();
    // Cleared while form2 still exists, so that the global does not outlive the local window it
    // points to.
    game::Form2 = nullptr;

    EXPECT_TRUE(splashHiddenDuringGame);
    EXPECT_TRUE(form1->isVisible());
    EXPECT_TRUE(Splash.FadeStarted);
    EXPECT_EQ(Splash.AlphaBlendValue, 254) << "the first step comes in the same tick";
    EXPECT_EQ(form1->Timer1->interval(), 5);
    EXPECT_TRUE(form1->Timer1->isActive());
    EXPECT_TRUE(form1->Timer2->isActive());
    EXPECT_FALSE(form1->Label1->isVisible()) << "the message shows 500 ms later";

    // The first tick left 254, so these 253 steps end at 1 and the next one reaches 0.
    for (int expected = 253; expected >= 1; --expected) {
        form1->Timer1Timer();
        ASSERT_EQ(Splash.AlphaBlendValue, expected);
        ASSERT_TRUE(form1->Timer1->isActive());
    }
    form1->Timer1Timer();
    EXPECT_EQ(Splash.AlphaBlendValue, 0);
    EXPECT_FALSE(form1->Timer1->isActive()) << "the step that reaches 0 ends the program";
    form1->Timer1Timer();
    EXPECT_EQ(Splash.AlphaBlendValue, 0) << "never wraps back";
}

TEST_F(SplashTest, TheClosingMessageBlinks)
{
    // The form must be shown, since a child of a hidden window never counts as visible.
    form1->show();
    form1->Timer2Timer();
    EXPECT_TRUE(form1->Label1->isVisible());
    form1->Timer2Timer();
    EXPECT_FALSE(form1->Label1->isVisible());
}

}  // namespace
