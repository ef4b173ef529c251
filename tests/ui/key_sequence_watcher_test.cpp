/*
 * Feeds synthetic key events through a KeySequenceWatcher installed on the application and checks
 * when the sequence advances, times out or opens the maker window. The fixture supplies the
 * watcher's surroundings: a clock that moves through advance(), and an opener that keeps the
 * closing callback instead of showing a window. Keys sent to a KeyTarget pass the watcher first,
 * and leading() reads back how far the sequence has come. The opening waits for the event loop, so
 * a test calls processEvents() before it counts one. XEventsTest switches to X keycodes and event
 * timestamps, and the last tests check the symbol and physical key functions on their own.
 */
#include "ui/key_sequence_watcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

namespace {

using namespace std::chrono_literals;

// Positions count from 1 and the array from 0, so sequenceKey(1) is SequenceKeys[0]. Position 0 is
// not allowed: -1 cast to an unsigned index lies far outside the array.
ui::KeySymbol sequenceKey(int position) { return ui::SequenceKeys[static_cast<std::size_t>(position - 1)]; }

// The cast works because a letter or digit symbol has the value of its Qt key: 'K' and Qt::Key_K
// are the same number. The callers pass letters and digits.
Qt::Key qtKeyOf(ui::KeySymbol symbol) { return static_cast<Qt::Key>(symbol); }

// Takes every key, as a focused window would.
class KeyTarget : public QWidget {
protected:
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }
    void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }
};

// A watcher on the application with a replaced steady clock: the simulated
// key events carry no timestamp, so their moments are the clock's.
class WatcherTest : public testing::Test {
protected:
    WatcherTest() { watch(false); }

    // Also replaces an earlier watcher, as XEventsTest does after the base constructor has made
    // one. The assignment destroys the old watcher and Qt drops a destroyed filter, so a single
    // one sees the keys.
    void watch(bool keycodesAreXkb)
    {
        ui::KeySequenceWatcher::Surroundings surroundings;
        surroundings.openMakerWindow = [this](std::function<void()> closed) {
            // Stored before the hook runs, because the default hook closes the window straight
            // away and needs the callback.
            m_closeMakerWindow = std::move(closed);
            // Runs when a sequence completes, long after construction, so the call reaches a
            // derived class's override although watch() is called from the base constructor.
            onMakerWindowOpened();
        };
        surroundings.steadyNow = [this] { return m_now; };
        surroundings.keycodesAreXkb = keycodesAreXkb;
        m_watcher = std::make_unique<ui::KeySequenceWatcher>(surroundings);
        qApp->installEventFilter(m_watcher.get());
    }

    // The window closes at once unless a test keeps it open.
    virtual void onMakerWindowOpened()
    {
        ++m_openings;
        closeMakerWindow();
    }

    // The callback is taken out before it is called, so a second call finds it empty and does
    // nothing.
    void closeMakerWindow()
    {
        if (m_closeMakerWindow)
            std::exchange(m_closeMakerWindow, nullptr)();
    }

    void advance(std::chrono::milliseconds ms) { m_now += ms; }

    void tap(ui::KeySymbol symbol, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyPress(&m_target, qtKeyOf(symbol), modifiers);
        advance(50ms);
        QTest::keyRelease(&m_target, qtKeyOf(symbol), modifiers);
    }

    // Arms with Shift, then types the whole sequence with 150 ms from press to press. Given
    // ShiftModifier, QTest also sends the Shift key's own press and release around the key. The
    // digits start at position 7, so digitModifiers leaves the six letters alone.
    void typeSequence(Qt::KeyboardModifiers digitModifiers = Qt::NoModifier)
    {
        QTest::keyClick(&m_target, qtKeyOf(ui::ArmingKey), Qt::ShiftModifier);
        for (int k = 1; k <= ui::SequenceLength; ++k) {
            advance(100ms);
            tap(sequenceKey(k), k >= 7 ? digitModifiers : Qt::NoModifier);
        }
    }

    // Counts the set flags from the front up to the first clear one. Flag 0 belongs to the arming
    // key, so arming alone gives 1 and the six letters after it give 7.
    int leading() const
    {
        const auto& f = m_watcher->sequence().flags();
        int n = 0;
        while (n < static_cast<int>(f.size()) && f[static_cast<std::size_t>(n)])
            ++n;
        return n;
    }

    std::chrono::steady_clock::time_point m_now{std::chrono::hours(1000)};
    KeyTarget m_target;
    std::unique_ptr<ui::KeySequenceWatcher> m_watcher;
    int m_openings = 0;
    std::function<void()> m_closeMakerWindow;
};

TEST_F(WatcherTest, TheSequenceOpensTheMakerWindowOnceTheKeyEventIsHandled)
{
    typeSequence();
    EXPECT_EQ(m_openings, 0) << "not from inside the event filter";
    EXPECT_TRUE(m_watcher->sequence().suspended());
    // Runs the queued opening. The hook closes the window at once, and the closing callback lifts
    // the suspension that the last key had set.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_openings, 1);
    EXPECT_FALSE(m_watcher->sequence().suspended());

    advance(1s);
    typeSequence();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_openings, 2);
}

TEST_F(WatcherTest, KeypadDigitsCountWithNumLockOnly)
{
    typeSequence(Qt::KeypadModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_openings, 1);

    // NumLock off: the keypad's digit keys come as Home, arrows, End ...
    advance(1s);
    QTest::keyClick(&m_target, qtKeyOf(ui::ArmingKey), Qt::ShiftModifier);
    for (int k = 1; k < 7; ++k)
        tap(sequenceKey(k));
    ASSERT_EQ(leading(), 7);
    // The sequence now waits for position 7, the digit 7. Home comes from the same keypad key, and
    // if it were taken for the digit the count would rise to 8.
    QTest::keyClick(&m_target, Qt::Key_Home, Qt::KeypadModifier);
    EXPECT_EQ(leading(), 7) << "keypad 7 without NumLock";
}

TEST_F(WatcherTest, AKeyHeldPastFiveSecondsKeepsTheSequenceAlive)
{
    QTest::keyClick(&m_target, qtKeyOf(ui::ArmingKey), Qt::ShiftModifier);
    advance(1s);
    QTest::keyPress(&m_target, qtKeyOf(sequenceKey(1)));
    // Four rounds of 3 s hold the key for 12 s, well past the limit. The repeats must neither end
    // the hold nor count as a wrong key, so the count stays at 2.
    for (int i = 0; i < 4; ++i) {
        advance(3s);
        // Auto-repeat while held: a release and a press, both marked.
        QKeyEvent repeatRelease(QEvent::KeyRelease, qtKeyOf(sequenceKey(1)), Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&m_target, &repeatRelease);
        QTest::simulateEvent(&m_target, true, qtKeyOf(sequenceKey(1)), Qt::NoModifier, QString(), true);
    }
    QTest::keyRelease(&m_target, qtKeyOf(sequenceKey(1)));
    EXPECT_EQ(leading(), 2);
    // The five seconds run from the release: the next press comes 4.9 s after it, but 16.9 s after
    // the first key went down.
    advance(4900ms);
    QTest::keyPress(&m_target, qtKeyOf(sequenceKey(2)));
    EXPECT_EQ(leading(), 3);
}

TEST_F(WatcherTest, LosingTheFocusReleasesTheHeldKeys)
{
    QTest::keyClick(&m_target, qtKeyOf(ui::ArmingKey), Qt::ShiftModifier);
    QTest::keyPress(&m_target, qtKeyOf(sequenceKey(1)));
    advance(2s);
    // Another program would get the key's release from now on, so the watcher has to let go of the
    // key here, 2 s after its press.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    ASSERT_EQ(leading(), 2);

    // The next press comes 6.9 s after the first one but 4.9 s after the focus went. It counts
    // only because the hold lasted until then.
    advance(4900ms);
    QTest::keyPress(&m_target, qtKeyOf(sequenceKey(2)));
    EXPECT_EQ(leading(), 3) << "held until the focus went";
    QTest::keyRelease(&m_target, qtKeyOf(sequenceKey(2)));
    // A gap of exactly 5 s is already too long, and the late key clears the arming flag along with
    // the rest.
    advance(5s);
    QTest::keyPress(&m_target, qtKeyOf(sequenceKey(3)));
    EXPECT_EQ(leading(), 0);
}

// While the maker window is open, keys neither reopen it nor advance the
// sequence.
class WatcherWithOpenWindowTest : public WatcherTest {
protected:
    // Leaves the callback in m_closeMakerWindow, so the window counts as open until the test calls
    // closeMakerWindow().
    void onMakerWindowOpened() override { ++m_openings; }
};

TEST_F(WatcherWithOpenWindowTest, KeysDoNotReopenIt)
{
    typeSequence();
    QCoreApplication::processEvents();
    ASSERT_EQ(m_openings, 1);
    EXPECT_TRUE(m_watcher->sequence().suspended());
    advance(1s);
    typeSequence();
    QCoreApplication::processEvents();
    EXPECT_EQ(leading(), 0);
    EXPECT_EQ(m_openings, 1);

    // Calls the watcher's callback directly, so the suspension ends without a turn of the event
    // loop.
    closeMakerWindow();
    EXPECT_FALSE(m_watcher->sequence().suspended());
    EXPECT_EQ(leading(), 0) << "all flags clear after it has closed";
    advance(1s);
    typeSequence();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_openings, 2);
}

// X11 as seen by the program: physical keycodes, timestamps of the server's
// 32-bit counter, every event handed over twice (window, then widget).
class XEventsTest : public WatcherTest {
protected:
    XEventsTest() { watch(true); }

    // Both receivers get the same event object with the same timestamp, and the watcher must count
    // it as one key. Key and keycode are separate arguments, so they can disagree as they do on a
    // non-Latin layout.
    void send(QEvent::Type type, int key, quint32 keycode, std::uint32_t atMs,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(type, key, modifiers, keycode, 0, 0);
        event.setTimestamp(atMs);
        QApplication::sendEvent(&m_window, &event);
        QApplication::sendEvent(&m_target, &event);
    }

    KeyTarget m_window;
};

// Keycodes of the sequence's keys on the US layout, and the Russian letters
// the same keys carry.
constexpr quint32 ShiftKeycode = 50;
constexpr quint32 ArmingKeycode = 45;                           // K, Л
constexpr quint32 LetterKeycodes[] = {28, 31, 27, 52, 26, 46};  // T I R Z E L
// Qt uses the Unicode code point of a Cyrillic letter as its key, so 0x415 is Е, found on the key
// that is T on the US layout. Entry i belongs to LetterKeycodes[i]; both follow the order of the
// sequence.
constexpr int RussianLetters[] = {0x415, 0x428, 0x41A, 0x42F, 0x423, 0x414};
// In the main row, 1 to 9 have keycodes 10 to 18 and 0 has 19, so 7 is 16.
constexpr quint32 DigitKeycodes[] = {16, 12, 14, 10, 18, 19, 11, 13};  // 7 3 5 1 9 0 2 4

TEST_F(XEventsTest, TheRussianLayoutTypesTheSequenceByThePhysicalKeysAndTheirTimestamps)
{
    // Close to the wrap of the server's counter; the steady clock stands still.
    std::uint32_t at = 0xFFFFFC00;
    send(QEvent::KeyPress, Qt::Key_Shift, ShiftKeycode, at);
    // Qt offers a key as ShortcutOverride before it delivers the press, so the watcher meets this
    // key in both forms with one timestamp.
    send(QEvent::ShortcutOverride, 0x41B, ArmingKeycode, at + 10, Qt::ShiftModifier);
    send(QEvent::KeyPress, 0x41B, ArmingKeycode, at + 10, Qt::ShiftModifier);
    send(QEvent::KeyRelease, 0x41B, ArmingKeycode, at + 60, Qt::ShiftModifier);
    send(QEvent::KeyRelease, Qt::Key_Shift, ShiftKeycode, at + 70, Qt::ShiftModifier);
    for (std::size_t i = 0; i < 6; ++i) {
        // The counter starts 1024 ms before the wrap and, being unsigned, goes on from 0. The
        // fifth letter is pressed 24 ms before the wrap and released at 26, so a plain comparison
        // would put the release before the press.
        at += 200;
        send(QEvent::KeyPress, RussianLetters[i], LetterKeycodes[i], at);
        send(QEvent::KeyRelease, RussianLetters[i], LetterKeycodes[i], at + 50);
    }
    ASSERT_EQ(leading(), 7);
    for (std::size_t i = 0; i < 8; ++i) {
        at += 200;
        // The key value comes from the sequence: '7' - '0' is 7, and Qt::Key_0 + 7 is Qt::Key_7.
        // The keycode comes from the table, whose entry i must match position 7 + i.
        const int key = Qt::Key_0 + (sequenceKey(7 + static_cast<int>(i)) - '0');
        send(QEvent::KeyPress, key, DigitKeycodes[i], at);
        send(QEvent::KeyRelease, key, DigitKeycodes[i], at + 50);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(m_openings, 1);
}

TEST_F(XEventsTest, TheTimestampsDecideTheTimeOut)
{
    send(QEvent::KeyPress, Qt::Key_Shift, ShiftKeycode, 1000);
    send(QEvent::KeyPress, Qt::Key_K, ArmingKeycode, 1010, Qt::ShiftModifier);
    send(QEvent::KeyRelease, Qt::Key_K, ArmingKeycode, 1050, Qt::ShiftModifier);
    send(QEvent::KeyRelease, Qt::Key_Shift, ShiftKeycode, 1060, Qt::ShiftModifier);
    ASSERT_EQ(leading(), 1);
    // 6060 is 5000 ms after Shift's release and 5010 after K's. m_now has not moved, so timing by
    // the steady clock would accept T and give 2.
    send(QEvent::KeyPress, Qt::Key_T, LetterKeycodes[0], 1060 + 5000);
    EXPECT_EQ(leading(), 0) << "five seconds on the server's counter, none on the steady clock";
}

// Shift+T: the press carries T, the release t (or another letter of another
// layout); the keycode finds the press.
TEST_F(XEventsTest, AReleaseWithAnotherKeysymReleasesItsKey)
{
    send(QEvent::KeyPress, Qt::Key_Shift, ShiftKeycode, 1000);
    send(QEvent::KeyPress, Qt::Key_K, ArmingKeycode, 1010, Qt::ShiftModifier);
    send(QEvent::KeyRelease, Qt::Key_K, ArmingKeycode, 1050, Qt::ShiftModifier);
    send(QEvent::KeyPress, Qt::Key_T, LetterKeycodes[0], 1100, Qt::ShiftModifier);
    send(QEvent::KeyRelease, Qt::Key_Shift, ShiftKeycode, 1150, Qt::ShiftModifier);
    send(QEvent::KeyRelease, 0x415, LetterKeycodes[0], 1200);
    ASSERT_EQ(leading(), 2);
    send(QEvent::KeyPress, Qt::Key_I, LetterKeycodes[1], 1200 + 5000);
    EXPECT_EQ(leading(), 0) << "T still counted as held";
}

// One key event and the symbol it must give. A scanCode of 0 means the event carries none;
// keycodesAreXkb tells whether one that is present may be read as an X keycode.
struct SymbolCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    bool keycodesAreXkb;
    ui::KeySymbol symbol;
};

TEST(KeyEventSymbols, LettersAndDigitsByThePhysicalKeyKeypadDigitsWithNumLockOnly)
{
    // On the keypad the key value decides: keycode 79 gives '7' with Qt::Key_7 but nothing with
    // Qt::Key_Home. In the main row the keycode decides, so 16 gives '7' even when the layout
    // types è. With keycodesAreXkb off, 45 no longer means K and Qt::Key_Q gives 'Q'.
    const SymbolCase cases[] = {
        {"KeypadSevenWithNumLock", Qt::Key_7, Qt::KeypadModifier, 79, true, '7'},
        {"KeypadHomeWithoutNumLock", Qt::Key_Home, Qt::KeypadModifier, 79, true, ui::NoSymbol},
        {"KeypadZeroWithNumLockAndShift", Qt::Key_0, Qt::KeypadModifier | Qt::ShiftModifier, 90, true, '0'},
        {"KeypadInsertWithoutNumLock", Qt::Key_Insert, Qt::KeypadModifier, 90, true, ui::NoSymbol},
        {"KeypadDigitWithoutScanCode", Qt::Key_3, Qt::KeypadModifier, 0, false, '3'},
        {"KeypadEndWithoutScanCode", Qt::Key_End, Qt::KeypadModifier, 0, false, ui::NoSymbol},
        {"RussianLetterOnTheKKey", 0x41B, Qt::NoModifier, 45, true, 'K'},
        {"MainRowSevenOnAFrenchLayout", Qt::Key_Egrave, Qt::NoModifier, 16, true, '7'},
        {"LeftShift", Qt::Key_Shift, Qt::NoModifier, 50, true, ui::ShiftSymbol},
        {"RightShift", Qt::Key_Shift, Qt::ShiftModifier, 62, true, ui::ShiftSymbol},
        {"EscapeIsNoneOfTheSequence", Qt::Key_Escape, Qt::NoModifier, 9, true, ui::NoSymbol},
        {"LetterWithoutScanCode", Qt::Key_K, Qt::ShiftModifier, 0, true, 'K'},
        {"ScanCodesOfAnotherPlatformAreNotXKeycodes", Qt::Key_Q, Qt::NoModifier, 45, false, 'Q'},
        {"MainRowDigitWithoutScanCode", Qt::Key_9, Qt::NoModifier, 0, false, '9'},
        {"ShiftWithoutScanCode", Qt::Key_Shift, Qt::NoModifier, 0, false, ui::ShiftSymbol},
        {"RussianLetterWithoutScanCode", 0x41B, Qt::NoModifier, 0, false, ui::NoSymbol},
        {"FunctionKey", Qt::Key_F2, Qt::NoModifier, 68, true, ui::NoSymbol},
    };
    for (const SymbolCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0);
        EXPECT_EQ(ui::symbolOfKeyEvent(event, c.keycodesAreXkb), c.symbol);
    }
}

TEST(KeyEventSymbols, APressAndItsReleaseAreOnePhysicalKey)
{
    // Keycode 24 ties the two events together although their key values and modifiers differ.
    const QKeyEvent pressQ(QEvent::KeyPress, 0x419, Qt::ShiftModifier, 24, 0, 0);
    const QKeyEvent releaseQ(QEvent::KeyRelease, Qt::Key_Q, Qt::NoModifier, 24, 0, 0);
    EXPECT_EQ(ui::physicalKeyOfEvent(pressQ), ui::physicalKeyOfEvent(releaseQ));

    const QKeyEvent keypadSeven(QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier, 0, 0, 0);
    const QKeyEvent mainSeven(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, 0, 0, 0);
    // Its scan code is the same number as the key value of mainSeven, which has no scan code. The
    // two must stay distinct, so a key value used for want of a scan code may not pass for one.
    const QKeyEvent scanCodeSeven(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, Qt::Key_7, 0, 0);
    EXPECT_NE(ui::physicalKeyOfEvent(keypadSeven), ui::physicalKeyOfEvent(mainSeven));
    EXPECT_NE(ui::physicalKeyOfEvent(mainSeven), ui::physicalKeyOfEvent(scanCodeSeven));
}

}  // namespace
