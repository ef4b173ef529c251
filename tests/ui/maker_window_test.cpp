/*
 * Checks the maker window's layout and text, the ways to close it, and how it shares the keyboard
 * with other windows. Some tests build a MakerWindow directly; the others open it with
 * showMakerWindow(), which returns while the window is still up, and fetch it as the active modal
 * widget. Closing reports through the callback at once, but the window is freed by a deferred
 * delete, which the tests deliver by hand before they count live windows or open the next one.
 */
#include "ui/maker_window.h"

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "platform/qt_text.h"
#include "support/modal_input.h"
#include "ui/maker_portrait.h"

namespace {

// Hidden windows count too, so one that is closed but not yet freed still shows up.
int liveMakerWindows()
{
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        n += qobject_cast<ui::MakerWindow*>(w) != nullptr;
    return n;
}

// A missing child is reported without ending the test, since gtest's ASSERT macros need a function
// returning void. Callers therefore assert the pointer before they use it.
template <typename T>
T* child(const QWidget& window, const char* name)
{
    auto* child = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

TEST(MakerWindow, GeometryFollowsThePortraitAndTheOuterWidth)
{
    ui::MakerWindow m;
    // No window manager frames it here, so the client is the whole width.
    EXPECT_EQ(m.frameGeometry().width(), ui::MakerWindowWidth);
    EXPECT_EQ(m.clientWidth(), 400);
    EXPECT_EQ(m.clientHeight(), 256);
    EXPECT_EQ(ui::makerPortrait().size(), QSize(205, 256));

    auto* portrait = child<QLabel>(m, "portrait");
    auto* closeButton = child<QPushButton>(m, "closeButton");
    auto* aboutText = child<QLabel>(m, "aboutText");
    ASSERT_TRUE(portrait && closeButton && aboutText);
    // The client is 400 wide and the portrait 205, which leaves a strip of 195 on the left; the
    // portrait starts where it ends.
    EXPECT_EQ(portrait->geometry(), QRect(195, 0, 205, 256));
    EXPECT_EQ(portrait->pixmap().size(), QSize(205, 256));
    // Centred in the 195-pixel strip, 35 pixels above the bottom.
    EXPECT_EQ(closeButton->geometry(), QRect(47, 221, 100, 25));
    // The text keeps 8 pixels clear on each side: 195 - 16 = 179 wide, and it ends at 8 + 205 =
    // 213, 8 above the button at 221. The button's left edge is (195 - 100) / 2, rounded down to
    // 47.
    EXPECT_EQ(aboutText->geometry(), QRect(8, 8, 179, 205));

    EXPECT_EQ(portrait->parentWidget(), m.clientArea());
    EXPECT_EQ(closeButton->parentWidget(), m.clientArea());
    EXPECT_EQ(aboutText->parentWidget(), m.clientArea());
    EXPECT_EQ(m.findChild<QTimer*>(), nullptr) << "no timer watches the keys";
}

TEST(MakerWindow, TextsAreTheMakersAndTheTextFitsItsBounds)
{
    ui::MakerWindow m;
    auto* closeButton = child<QPushButton>(m, "closeButton");
    auto* aboutText = child<QLabel>(m, "aboutText");
    ASSERT_TRUE(closeButton && aboutText);
    EXPECT_EQ(m.windowTitle(), platform::toQt(ui::MakerName));
    EXPECT_EQ(closeButton->text(), QStringLiteral("Исчезни!"));

    const QString text = aboutText->text();
    EXPECT_EQ(text, platform::toQt(ui::MakerAboutText));
    // Everything before the first full stop. Without one, indexOf() gives -1 and left() returns
    // the whole text, so the checks below would no longer be tied to the first sentence.
    const QString firstSentence = text.left(text.indexOf(QLatin1Char('.')));
    EXPECT_TRUE(firstSentence.contains(QStringLiteral("фотографи"))) << firstSentence.toStdString();
    EXPECT_TRUE(firstSentence.contains(platform::toQt(ui::MakerName)));
    EXPECT_TRUE(text.contains(QLatin1Char('\n')));
    EXPECT_TRUE(aboutText->wordWrap());
    EXPECT_EQ(aboutText->alignment(), Qt::AlignHCenter | Qt::AlignTop);

    const QRect bounds = aboutText->contentsRect();
    // Measures the text wrapped at the label's width, with 10000 pixels of height so that nothing
    // limits it downwards. The width check below catches a word too long to wrap.
    const QRect needed =
        QFontMetrics(aboutText->font())
            .boundingRect(QRect(0, 0, bounds.width(), 10000), Qt::TextWordWrap | Qt::AlignHCenter, text);
    EXPECT_LE(needed.height(), bounds.height());
    EXPECT_LE(needed.width(), bounds.width());
}

// The maker window shown and modal, or none.
ui::MakerWindow* shownMakerWindow() { return qobject_cast<ui::MakerWindow*>(QApplication::activeModalWidget()); }

TEST(MakerWindow, EveryOpeningBuildsAnewAndFreesTheWindow)
{
    QPointer<QWidget> previousWindow;
    for (int opening = 0; opening < 3; ++opening) {
        // Counts within one opening, so a callback that ran twice would show as 2.
        int closings = 0;
        ui::showMakerWindow([&closings] { ++closings; });
        QWidget* window = shownMakerWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(previousWindow.isNull()) << "opening " << opening;
        EXPECT_EQ(liveMakerWindows(), 1);
        previousWindow = window;
        window->close();
        EXPECT_EQ(closings, 1);
        // No event loop runs here that would carry out the deferred delete, so it is sent
        // explicitly. Without this the closed window would still be counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(liveMakerWindows(), 0);
    }
    EXPECT_TRUE(previousWindow.isNull());
}

// It opens over whatever window is active, and that window has the
// keyboard again once it has closed.
TEST(MakerWindow, TheWindowUnderneathGetsTheKeyboardBack)
{
    QWidget underneath;
    underneath.show();
    underneath.activateWindow();
    // The window has to be active before the maker window opens, or the last check would not show
    // that it got the keyboard back.
    ASSERT_TRUE(testsupport::becomesActive(&underneath));
    ui::showMakerWindow();
    QWidget* window = shownMakerWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(testsupport::becomesActive(window));
    window->close();
    EXPECT_TRUE(testsupport::becomesActive(&underneath));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Keys go to the focused button and travel up to the window, as typed.
struct CloseKeysCase {
    const char* name;
    std::function<void(QWidget* focused)> type;
    bool closes;
};

TEST(MakerWindow, OnlyShiftWithEscapeCloses)
{
    // Shift and Escape must be down at the same time, in either order. With ShiftModifier QTest
    // presses Shift before Escape; the held case presses them the other way round. Escape released
    // before Shift goes down does not count.
    const CloseKeysCase cases[] = {
        {"Nothing", [](QWidget*) {}, false},
        {"EscapeAlone", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, false},
        {"ShiftAlone", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Shift); }, false},
        {"ShiftEscape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape, Qt::ShiftModifier); }, true},
        {"EscapeHeldThenShift",
         [](QWidget* w) {
             QTest::keyPress(w, Qt::Key_Escape);
             QTest::keyPress(w, Qt::Key_Shift);
         },
         true},
        {"EscapeReleasedThenShift",
         [](QWidget* w) {
             QTest::keyClick(w, Qt::Key_Escape);
             QTest::keyClick(w, Qt::Key_Shift);
         },
         false},
    };
    for (const CloseKeysCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is a local that is still read after the keys, so closing a directly built
        // MakerWindow must not delete it.
        ui::MakerWindow m;
        m.show();
        auto* closeButton = child<QPushButton>(m, "closeButton");
        ASSERT_NE(closeButton, nullptr);
        c.type(closeButton);
        EXPECT_EQ(m.isVisible(), !c.closes);
    }
}

// The modal showing itself: the window stays up through Escape and ends on
// Shift with Escape.
TEST(MakerWindow, ModalShowingEndsOnShiftEscapeNotOnEscape)
{
    bool closed = false;
    ui::showMakerWindow([&closed] { closed = true; });
    QWidget* window = shownMakerWindow();
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(closed);
    QTest::keyClick(window, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(closed);
    // The modal state has to end with the closing itself, not with the deferred delete that
    // follows.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(liveMakerWindows(), 0);
}

TEST(MakerWindow, ModalShowingEndsOnTheButton)
{
    bool closed = false;
    ui::showMakerWindow([&closed] { closed = true; });
    QWidget* window = shownMakerWindow();
    ASSERT_NE(window, nullptr);
    auto* button = window->findChild<QPushButton*>(QStringLiteral("closeButton"));
    ASSERT_NE(button, nullptr);
    // click() goes through the whole closing before it returns, so the checks can follow directly.
    button->click();
    EXPECT_TRUE(closed);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Shift+Escape closes it from whichever of the program's windows has the
// keyboard: here the name prompt's box, a modal window opened after it.
// While it is up the prompt never takes Escape, half of the chord, as its
// cancel.
TEST(MakerWindow, ShiftEscapeInAnotherWindowClosesIt)
{
    const CloseKeysCase cases[] = {
        {"EscapeAlone", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, false},
        {"ShiftEscape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape, Qt::ShiftModifier); }, true},
        {"EscapeHeldThenShift",
         [](QWidget* w) {
             QTest::keyPress(w, Qt::Key_Escape);
             QTest::keyPress(w, Qt::Key_Shift);
         },
         true},
    };
    for (const CloseKeysCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool closed = false;
        ui::showMakerWindow([&closed] { closed = true; });
        // Taken before the prompt opens, because from then on the prompt is the active modal
        // widget and shownMakerWindow() would return null.
        QPointer<QWidget> maker = shownMakerWindow();
        ASSERT_NE(maker, nullptr);
        QDialog prompt;
        prompt.setWindowModality(Qt::ApplicationModal);
        auto* box = new QLineEdit(&prompt);
        QSignalSpy cancelled(&prompt, &QDialog::rejected);
        prompt.show();
        prompt.activateWindow();
        ASSERT_TRUE(testsupport::becomesActive(&prompt));
        box->setFocus();
        // A line edit lets Escape travel up, and a QDialog by itself answers it with reject(),
        // which hides the dialog. The checks below would catch that as a hidden prompt and a count
        // of 1.
        c.type(box);
        EXPECT_EQ(closed, c.closes);
        // Hidden and already freed both pass as closed; the QPointer turns null in the second
        // case.
        EXPECT_EQ(!maker || !maker->isVisible(), c.closes);
        EXPECT_TRUE(prompt.isVisible()) << "the prompt stays";
        EXPECT_EQ(cancelled.count(), 0);
        // After EscapeAlone the maker window is still open. It is closed here so that the next
        // case starts without one.
        if (maker)
            maker->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(liveMakerWindows(), 0);
    }
}

// A window the maker window blocks, shown after it (the game window after the
// splash), does not keep the keyboard: the maker window takes it back. Once
// closed, the maker window watches nothing more.
TEST(MakerWindow, AWindowShownAfterItLeavesItTheKeyboard)
{
    ui::showMakerWindow();
    QPointer<QWidget> maker = shownMakerWindow();
    ASSERT_NE(maker, nullptr);
    ASSERT_TRUE(testsupport::becomesActive(maker));
    QDialog game;
    // show() leaves this dialog modeless, so the modal maker window blocks it.
    game.show();
    game.activateWindow();
    EXPECT_TRUE(testsupport::becomesActive(maker));
    maker->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(maker.isNull());
    QDialog later;
    later.show();
    later.activateWindow();
    // The maker window is freed by now, so nothing may pull the keyboard away from a window that
    // asks for it.
    EXPECT_TRUE(testsupport::becomesActive(&later));
    game.close();
    later.close();
}

}  // namespace
