#include "ui/maker_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>

#include "platform/keyboard_state.h"
#include "platform/qt_text.h"
#include "ui/maker_portrait.h"

namespace {

int LiveMakerWindows()
{
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        n += qobject_cast<ui::MakerWindow*>(w) != nullptr;
    return n;
}

class MakerWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::ClearKeyStates();
        platform::SetShiftForTest(false);
    }
    void TearDown() override
    {
        ui::SetMakerWindowShowingForTest(nullptr);
        platform::ClearKeyStates();
        platform::SetShiftForTest(std::nullopt);
    }
};

TEST_F(MakerWindowTest, GeometryFollowsThePortraitAndTheOuterWidth)
{
    bool shown = false;
    ui::SetMakerWindowShowingForTest([&](ui::MakerWindow& m) {
        shown = true;
        // No window manager frames it here, so the client is the whole width.
        EXPECT_EQ(m.frameGeometry().width(), ui::MakerWindowWidth);
        EXPECT_EQ(m.clientWidth(), 400);
        EXPECT_EQ(m.clientHeight(), 256);
        EXPECT_EQ(ui::MakerPortrait().size(), QSize(205, 256));

        EXPECT_EQ(m.portrait->geometry(), QRect(195, 0, 205, 256));
        EXPECT_EQ(m.portrait->pixmap().size(), QSize(205, 256));
        // Centred in the 195-pixel strip, 35 pixels above the bottom.
        EXPECT_EQ(m.closeButton->geometry(), QRect(47, 221, 100, 25));
        EXPECT_EQ(m.aboutText->geometry(), QRect(8, 8, 179, 205));

        EXPECT_EQ(m.portrait->parentWidget(), m.clientArea());
        EXPECT_EQ(m.closeButton->parentWidget(), m.clientArea());
        EXPECT_EQ(m.aboutText->parentWidget(), m.clientArea());
        ASSERT_NE(m.closeKeysTimer, nullptr);
        EXPECT_TRUE(m.closeKeysTimer->isActive());
        EXPECT_EQ(m.closeKeysTimer->interval(), ui::CloseKeysIntervalMs);
    });
    ui::ShowMakerWindow();
    EXPECT_TRUE(shown);
}

TEST_F(MakerWindowTest, TextsAreTheMakersAndTheTextFitsItsBounds)
{
    ui::SetMakerWindowShowingForTest([](ui::MakerWindow& m) {
        EXPECT_EQ(m.windowTitle(), platform::ToQt(ui::MakerName));
        EXPECT_EQ(m.closeButton->text(), QStringLiteral("Исчезни!"));

        const QString text = m.aboutText->text();
        EXPECT_EQ(text, platform::ToQtLines(ui::MakerAboutText));
        const QString firstSentence = text.left(text.indexOf(QLatin1Char('.')));
        EXPECT_TRUE(firstSentence.contains(QStringLiteral("фотографи"))) << firstSentence.toStdString();
        EXPECT_TRUE(firstSentence.contains(platform::ToQt(ui::MakerName)));
        EXPECT_TRUE(text.contains(QLatin1Char('\n')));
        EXPECT_TRUE(m.aboutText->wordWrap());
        EXPECT_EQ(m.aboutText->alignment(), Qt::AlignHCenter | Qt::AlignTop);

        const QRect bounds = m.aboutText->contentsRect();
        const QRect needed = QFontMetrics(m.aboutText->font())
                                 .boundingRect(QRect(0, 0, bounds.width(), 10000),
                                               Qt::TextWordWrap | Qt::AlignHCenter, text);
        EXPECT_LE(needed.height(), bounds.height());
        EXPECT_LE(needed.width(), bounds.width());
    });
    ui::ShowMakerWindow();
}

TEST_F(MakerWindowTest, EveryOpeningBuildsAnewAndFreesTheWindow)
{
    QPointer<QWidget> previousForm;
    QPointer<QTimer> previousCloseTimer;
    for (int opening = 0; opening < 3; ++opening) {
        ui::SetMakerWindowShowingForTest([&](ui::MakerWindow& m) {
            EXPECT_TRUE(previousForm.isNull()) << "opening " << opening;
            EXPECT_TRUE(previousCloseTimer.isNull()) << "opening " << opening;
            EXPECT_EQ(LiveMakerWindows(), 1);
            previousForm = &m;
            previousCloseTimer = m.closeKeysTimer;
        });
        ui::ShowMakerWindow();
        EXPECT_EQ(LiveMakerWindows(), 0);
    }
    EXPECT_TRUE(previousForm.isNull());
    EXPECT_TRUE(previousCloseTimer.isNull());
}

struct CloseKeysCase {
    const char* name;
    bool shift;
    bool escape;
    bool closes;
};

// Names the case in test listings.
void PrintTo(const CloseKeysCase& c, std::ostream* os) { *os << c.name; }

class MakerWindowCloseKeys : public MakerWindowTest, public testing::WithParamInterface<CloseKeysCase> {};

TEST_P(MakerWindowCloseKeys, OnlyShiftWithEscapeCloses)
{
    const CloseKeysCase& c = GetParam();
    ui::SetMakerWindowShowingForTest([&](ui::MakerWindow& m) {
        m.show();
        platform::SetShiftForTest(c.shift);
        platform::SetKeyDown(platform::VK_ESCAPE, c.escape);
        m.watchCloseKeys();
        EXPECT_EQ(m.isVisible(), !c.closes);
        m.hide();
    });
    ui::ShowMakerWindow();
}

INSTANTIATE_TEST_SUITE_P(Keys, MakerWindowCloseKeys,
                         testing::Values(CloseKeysCase{"Nothing", false, false, false},
                                         CloseKeysCase{"EscapeAlone", false, true, false},
                                         CloseKeysCase{"ShiftAlone", true, false, false},
                                         CloseKeysCase{"ShiftEscape", true, true, true}),
                         [](const testing::TestParamInfo<CloseKeysCase>& info) { return info.param.name; });

// The modal loop itself: the window stays up through an Escape key press and
// ends when the close-key timer sees Shift with Escape.
TEST_F(MakerWindowTest, ModalShowingEndsOnShiftEscapeNotOnEscape)
{
    bool stayedOpenOnEscape = false;
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window, &escape);
        stayedOpenOnEscape = window->isVisible();
        platform::SetShiftForTest(true);
        platform::SetKeyDown(platform::VK_ESCAPE, true);
    });
    ui::ShowMakerWindow();
    EXPECT_TRUE(stayedOpenOnEscape);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(LiveMakerWindows(), 0);
}

TEST_F(MakerWindowTest, ModalShowingEndsOnTheButton)
{
    QTimer::singleShot(0, [] {
        QWidget* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        auto* button = window->findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        button->click();
    });
    ui::ShowMakerWindow();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
