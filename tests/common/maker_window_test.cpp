/*
 * Builds the maker window through CreateMakerWindow and checks its layout, texts, lifetime and
 * closing keys. Four of the tests install a callback with SetMakerWindowShowing; it receives the
 * built window, holds the assertions, and no modal loop has to be ended. The last two leave the
 * callback unset, so the call blocks in the real modal loop and a zero-delay timer queued
 * beforehand drives it. The callback and the simulated key states outlive one window, so the
 * fixture resets them around each test.
 */
#include "common/maker_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>

#include "platform/keyboard_state.h"
#include "platform/qt_text.h"

namespace {

using common::tFotoAutor;

// Counts live TNewForm widgets among all widgets of the application. Hidden and parentless ones
// are counted too, which matters because the holder is not shown.
int LivePictureHolders()
{
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        n += qobject_cast<common::TNewForm*>(w) != nullptr;
    return n;
}

class MakerWindow : public testing::Test {
protected:
    void SetUp() override
    {
        platform::ClearKeyStates();
        // Pins Shift to up; TearDown passes nullopt so that no forced value reaches later tests.
        platform::SetTestShift(false);
    }
    void TearDown() override
    {
        // A callback left installed would keep the modal tests from entering their loop, and its
        // captured locals would already be gone.
        common::SetMakerWindowShowing(nullptr);
        platform::ClearKeyStates();
        platform::SetTestShift(std::nullopt);
    }
};

TEST_F(MakerWindow, GeometryFollowsThePortraitAndTheOuterWidth)
{
    // Without this flag the test would pass with nothing checked if the callback did not run.
    bool shown = false;
    common::SetMakerWindowShowing([&](tFotoAutor& m) {
        shown = true;
        // No window manager frames it here, so the client is the whole width.
        EXPECT_EQ(m.MakerForm->frameGeometry().width(), common::MakerWindowWidth);
        // The 195-pixel text strip plus the 205-pixel portrait give 400; the height is the
        // portrait's 256.
        EXPECT_EQ(m.MakerForm->ClientWidth(), 400);
        EXPECT_EQ(m.MakerForm->ClientHeight(), 256);
        // A failed ASSERT inside the lambda leaves the lambda, not the test, but it does prevent
        // the null dereference on the next line.
        ASSERT_NE(common::NewForm, nullptr);
        EXPECT_EQ(common::NewForm->Image1->size(), QSize(205, 256));
        EXPECT_FALSE(common::NewForm->isVisible());

        EXPECT_EQ(m.MakerPicture->geometry(), QRect(195, 0, 205, 256));
        EXPECT_EQ(m.MakerPicture->pixmap().size(), QSize(205, 256));
        // Centred in the 195-pixel strip, 35 pixels above the bottom.
        EXPECT_EQ(m.MakerButton->geometry(), QRect(47, 221, 100, 25));
        // Margins of 8 on both sides leave 195 - 16 = 179. The text ends at 8 + 205 = 213, which
        // is 8 above the button's top at 221.
        EXPECT_EQ(m.MakerText->geometry(), QRect(8, 8, 179, 205));

        EXPECT_EQ(m.MakerPicture->parentWidget(), m.MakerForm->Client());
        EXPECT_EQ(m.MakerButton->parentWidget(), m.MakerForm->Client());
        EXPECT_EQ(m.MakerText->parentWidget(), m.MakerForm->Client());
        ASSERT_NE(m.CloseKeyTimer, nullptr);
        EXPECT_TRUE(m.CloseKeyTimer->isActive());
        EXPECT_EQ(m.CloseKeyTimer->interval(), common::WatchIntervalMs);
        EXPECT_EQ(m.WatcherTimer, nullptr);
    });
    tFotoAutor::CreateMakerWindow();
    EXPECT_TRUE(shown);
}

TEST_F(MakerWindow, TextsAreTheMakersAndTheTextFitsItsBounds)
{
    common::SetMakerWindowShowing([](tFotoAutor& m) {
        EXPECT_EQ(m.MakerForm->windowTitle(), platform::ToQt(common::MakerName));
        EXPECT_EQ(m.MakerButton->text(), QStringLiteral("Исчезни!"));

        const QString text = m.MakerText->text();
        EXPECT_EQ(text, platform::ToQtLines(common::MakerPersonalText));
        // Cut at the first full stop. With none, indexOf gives -1 and left returns the entire
        // text.
        const QString firstSentence = text.left(text.indexOf(QLatin1Char('.')));
        EXPECT_TRUE(firstSentence.contains(QStringLiteral("фотографи"))) << firstSentence.toStdString();
        EXPECT_TRUE(firstSentence.contains(platform::ToQt(common::MakerName)));
        EXPECT_TRUE(text.contains(QLatin1Char('\n')));
        EXPECT_TRUE(m.MakerText->wordWrap());
        EXPECT_EQ(m.MakerText->alignment(), Qt::AlignHCenter | Qt::AlignTop);

        const QRect bounds = m.MakerText->contentsRect();
        // Measures the text wrapped at the label's width. The 10000-pixel height is just room to
        // grow, so too much text shows up as a larger height and an unbreakable word as a larger
        // width.
        const QRect needed = QFontMetrics(m.MakerText->font())
                                 .boundingRect(QRect(0, 0, bounds.width(), 10000),
                                               Qt::TextWordWrap | Qt::AlignHCenter, text);
        EXPECT_LE(needed.height(), bounds.height());
        EXPECT_LE(needed.width(), bounds.width());
    });
    tFotoAutor::CreateMakerWindow();
}

TEST_F(MakerWindow, EveryOpeningBuildsAnewAndFreesThePictureHolder)
{
    // A QPointer turns null when its object is destroyed, so these show whether the previous
    // opening's objects are really gone.
    QPointer<QWidget> previousForm;
    QPointer<QWidget> previousHolder;
    QPointer<QTimer> previousCloseTimer;
    // The first pass finds the pointers null trivially; the second and third check what the pass
    // before them left behind.
    for (int opening = 0; opening < 3; ++opening) {
        common::SetMakerWindowShowing([&](tFotoAutor& m) {
            EXPECT_TRUE(previousForm.isNull()) << "opening " << opening;
            EXPECT_TRUE(previousHolder.isNull()) << "opening " << opening;
            EXPECT_TRUE(previousCloseTimer.isNull()) << "opening " << opening;
            EXPECT_EQ(LivePictureHolders(), 1);
            previousForm = m.MakerForm;
            previousHolder = common::NewForm;
            previousCloseTimer = m.CloseKeyTimer;
        });
        // Holding the result shows that the picture holder is freed by the time the call returns,
        // while the maker object still exists. The reset then has to destroy the form and its
        // timer.
        auto maker = tFotoAutor::CreateMakerWindow();
        EXPECT_EQ(common::NewForm, nullptr);
        EXPECT_EQ(LivePictureHolders(), 0);
        maker.reset();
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

class MakerWindowCloseKeys : public MakerWindow, public testing::WithParamInterface<CloseKeysCase> {};

TEST_P(MakerWindowCloseKeys, OnlyShiftWithEscapeCloses)
{
    const CloseKeysCase& c = GetParam();
    common::SetMakerWindowShowing([&](tFotoAutor& m) {
        // The window must be visible first, or isVisible would be false in every row and prove
        // nothing. WatchCloseKeys is called directly, so no timer tick is awaited.
        m.MakerForm->show();
        platform::SetTestShift(c.shift);
        platform::SetKeyDown(platform::VK_ESCAPE, c.escape);
        m.WatchCloseKeys();
        EXPECT_EQ(m.MakerForm->isVisible(), !c.closes);
        m.MakerForm->hide();
    });
    tFotoAutor::CreateMakerWindow();
}

// The full truth table of the two keys. The lambda turns the name into the test's suffix, so names
// must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Keys, MakerWindowCloseKeys,
                         testing::Values(CloseKeysCase{"Nothing", false, false, false},
                                         CloseKeysCase{"EscapeAlone", false, true, false},
                                         CloseKeysCase{"ShiftAlone", true, false, false},
                                         CloseKeysCase{"ShiftEscape", true, true, true}),
                         [](const testing::TestParamInfo<CloseKeysCase>& info) { return info.param.name; });

// The modal loop itself: the window stays up through an Escape key press and
// ends when the close-key timer sees Shift with Escape.
TEST_F(MakerWindow, ModalShowingEndsOnShiftEscapeNotOnEscape)
{
    bool stayedOpenOnEscape = false;
    // Must be queued before CreateMakerWindow, which blocks; the timer fires once the modal loop
    // processes events. Capturing by reference is fine because the local outlives that blocking
    // call.
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window, &escape);
        // sendEvent delivers synchronously, so visibility already reflects how the Escape press
        // was handled. It is read before the simulated keys go down, which ends the loop at a
        // later timer tick.
        stayedOpenOnEscape = window->isVisible();
        platform::SetTestShift(true);
        platform::SetKeyDown(platform::VK_ESCAPE, true);
    });
    tFotoAutor::CreateMakerWindow();
    EXPECT_TRUE(stayedOpenOnEscape);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(LivePictureHolders(), 0);
}

TEST_F(MakerWindow, ModalShowingEndsOnTheButton)
{
    QTimer::singleShot(0, [] {
        QWidget* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        auto* button = window->findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        // The click runs inside the modal loop and must end it, or CreateMakerWindow below would
        // not return.
        button->click();
    });
    tFotoAutor::CreateMakerWindow();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
