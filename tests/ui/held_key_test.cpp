/*
 * Sends scripted key events through the Qt application and checks which presses ui::HeldKey
 * accepts, then drives ui::KeyHold directly with bare timestamps. Each script step becomes a
 * QKeyEvent for one of two widgets. The one standing for the game window asks the HeldKey about
 * each press it receives and stores the answer, and the stored answers are compared with the
 * expected list. The HeldKey has to exist before the first event, since its answers also depend on
 * events sent to the other widget.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "ui/held_key.h"

namespace {

// Asks, at each press it is given, whether the press counts, as the game
// window does.
struct PressTaker : QWidget {
    // Must be set before a press reaches the window, since keyPressEvent dereferences it
    // unchecked.
    ui::HeldKey* key = nullptr;
    std::vector<bool> verdicts;
    void keyPressEvent(QKeyEvent* event) override { verdicts.push_back(key->countsAsPress(*event)); }
};

enum class Kind { Press, Release, Deactivate };
enum class To { Window, Elsewhere };

// The defaults let a deactivation be written as {Kind::Deactivate} alone. press() and release()
// leave the key at Space, so steps for another key are spelled out in full.
struct Step {
    Kind kind;
    std::uint64_t timestamp = 0;
    bool autoRepeat = false;
    To to = To::Window;
    int key = Qt::Key_Space;
};

Step press(std::uint64_t t, bool autoRepeat = false, To to = To::Window) { return {Kind::Press, t, autoRepeat, to}; }
Step release(std::uint64_t t, bool autoRepeat = false, To to = To::Window)
{
    return {Kind::Release, t, autoRepeat, to};
}

// counts is usually shorter than steps, because releases, deactivations and presses sent elsewhere
// give no verdict. The first case has six steps but four presses, hence four entries.
struct Case {
    const char* what;
    std::vector<Step> steps;
    // Per press that reaches the window: whether it counts.
    std::vector<bool> counts;
};

// Synthetic key events through the application, as the platform sends them.
TEST(HeldKey, OnlyAPressAfterARealReleaseCounts)
{
    const Case cases[] = {
        {"a fresh press counts, its marked repeats do not",
         {press(100), press(600, true), release(633, true), press(633, true), release(700), press(900)},
         {true, false, false, true}},
        {"held since before: repeats as unmarked release-press pairs of one timestamp",
         {press(100), release(600), press(600), release(633), press(633), release(666, true), press(666, true),
          release(700), press(900)},
         {true, false, false, false, true}},
        {"a pair with only its press marked, or only its release",
         {press(100), release(600), press(600, true), release(633, true), press(633), release(700), press(701)},
         {true, false, false, true}},
        {"repeats as presses without releases",
         {press(100), press(600), press(633), release(700), press(900)},
         {true, false, false, true}},
        {"the hold began in a menu, the first repeat after it unmarked",
         {press(100, false, To::Elsewhere), release(600, true, To::Elsewhere), press(600, true, To::Elsewhere),
          release(633, false, To::Elsewhere), press(633), press(666, true), release(700), press(900)},
         {false, false, true}},
        {"the key began unseen: its first repeat's release comes first",
         {release(600), press(600), release(700), press(701)},
         {false, true}},
        {"a release elsewhere is a release",
         {press(100), release(200, false, To::Elsewhere), press(300)},
         {true, true}},
        {"other keys neither press nor release it",
         {press(100),
          {Kind::Release, 200, false, To::Window, Qt::Key_A},
          {Kind::Press, 300, false, To::Window, Qt::Key_A},
          press(400),
          release(500),
          press(600)},
         {true, false, true}},
        {"events without a timestamp pair with nothing",
         {press(0), release(0), press(0), release(0), press(0)},
         {true, true, true}},
        {"the program lost the keyboard: the release may have gone elsewhere",
         {press(100), {Kind::Deactivate}, press(900)},
         {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New widgets and a new HeldKey for each case, so a hold left at the end of one script
        // cannot change the next.
        QWidget elsewhere;
        PressTaker window;
        ui::HeldKey key(Qt::Key_Space, nullptr);
        window.key = &key;
        for (const Step& s : c.steps) {
            if (s.kind == Kind::Deactivate) {
                // Sent to the application object, not to a widget. It ends the hold: in the last
                // case the press at 900 counts although no release followed the press at 100.
                QEvent deactivate(QEvent::ApplicationDeactivate);
                QCoreApplication::sendEvent(QCoreApplication::instance(), &deactivate);
                continue;
            }
            const bool press = s.kind == Kind::Press;
            QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, s.key, Qt::NoModifier,
                            s.key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("a"), s.autoRepeat);
            // The timestamp tells a repeat from a new press: release 600 with press 600 is a
            // repeat, while release 700 with press 701 is a real release and a new press. Zero
            // never pairs.
            event.setTimestamp(s.timestamp);
            QWidget* to = s.to == To::Window ? static_cast<QWidget*>(&window) : &elsewhere;
            // The window records a verdict for any press it gets, whatever the key, so presses of
            // other keys go to the other widget even when the step names the window. Their
            // releases still go where the step says.
            if (s.key == Qt::Key_Space || !press)
                QCoreApplication::sendEvent(to, &event);
            else
                QCoreApplication::sendEvent(&elsewhere, &event);
        }
        EXPECT_EQ(window.verdicts, c.counts);
    }
}

// An event passes the filter once per receiver on its way (the window, the
// focus widget, its parents): it is still one press.
TEST(HeldKey, OneEventOnItsWayThroughSeveralWidgetsIsOnePress)
{
    QWidget parent;
    auto* child = new QWidget(&parent);
    ui::HeldKey key(Qt::Key_Space, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    press.setTimestamp(100);
    // A plain QWidget ignores key presses, so Qt passes this event on from the child to the
    // parent. With the second send the parent gets the same press twice.
    QCoreApplication::sendEvent(child, &press);
    QCoreApplication::sendEvent(&parent, &press);
    EXPECT_TRUE(key.countsAsPress(press));
    EXPECT_TRUE(key.countsAsPress(press)) << "asked again while it is handled";

    // This event is never sent, so countsAsPress has to reject it from the hold that the first
    // press left.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    other.setTimestamp(200);
    EXPECT_FALSE(key.countsAsPress(other)) << "a second press without a release, even unseen by the filter";
}

TEST(KeyHold, OneKeyDownAndUp)
{
    ui::KeyHold hold;
    EXPECT_FALSE(hold.isDown());
    EXPECT_TRUE(hold.press(10, false));
    EXPECT_TRUE(hold.isDown());
    hold.release(20, true);
    EXPECT_TRUE(hold.isDown()) << "a marked release is a repeat";
    hold.release(30, false);
    EXPECT_FALSE(hold.isDown());
    // The release at 30 has just ended the hold, yet a press with the same timestamp is still a
    // repeat and not a new press.
    EXPECT_FALSE(hold.press(30, false)) << "the press of a pair";
    hold.forget();
    EXPECT_FALSE(hold.isDown());
    EXPECT_TRUE(hold.press(40, false));
}

}  // namespace
