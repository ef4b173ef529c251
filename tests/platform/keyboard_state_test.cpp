/*
 * Checks how key events become the held keys that GetKeyState reports. The mapping tests turn X11
 * keycodes and Qt keys into virtual key codes, with 0 for a key that is not tracked. The KeyTable
 * tests push events through a KeyboardStateFilter and read the result back through Held. The table
 * outlives each filter, so the fixture empties it around every test. The last test needs a
 * QApplication to exist, because it sends events through Qt to a widget.
 */
#include "platform/keyboard_state.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

using platform::GetKeyState;
using platform::VK_ESCAPE;
using platform::VK_NUMPAD0;

// A magnitude of 1 is not enough: under the Win32 convention the lowest bit is the toggle state,
// while a held key sets the high bit and reads as a large negative number.
bool Held(int vk) { return std::abs(GetKeyState(vk)) > 1; }

struct KeycodeCase {
    quint32 keycode;
    int virtualKey;
};

void PrintTo(const KeycodeCase& c, std::ostream* os) { *os << "keycode " << c.keycode; }

class KeycodeMapping : public testing::TestWithParam<KeycodeCase> {};

TEST_P(KeycodeMapping, PhysicalKeyOfTheUsLayout)
{
    EXPECT_EQ(platform::VirtualKeyFromKeycode(GetParam().keycode), GetParam().virtualKey);
}

// X11 keycodes are the evdev codes plus 8, so Escape, evdev 1, is 9 here and Q, evdev 16, is 24.
// Several rows sit at the ends of a run, such as 10 and 18 for 1 to 9. On the keypad, minus (82)
// and plus (86) lie between the digit rows, so one offset cannot serve all its digits.
INSTANTIATE_TEST_SUITE_P(EvdevKeycodes, KeycodeMapping,
                         testing::Values(KeycodeCase{9, VK_ESCAPE}, KeycodeCase{10, '1'}, KeycodeCase{18, '9'},
                                         KeycodeCase{19, '0'}, KeycodeCase{24, 'Q'}, KeycodeCase{33, 'P'},
                                         KeycodeCase{38, 'A'}, KeycodeCase{45, 'K'}, KeycodeCase{46, 'L'},
                                         KeycodeCase{52, 'Z'}, KeycodeCase{58, 'M'}, KeycodeCase{79, VK_NUMPAD0 + 7},
                                         KeycodeCase{81, VK_NUMPAD0 + 9}, KeycodeCase{83, VK_NUMPAD0 + 4},
                                         KeycodeCase{87, VK_NUMPAD0 + 1}, KeycodeCase{89, VK_NUMPAD0 + 3},
                                         KeycodeCase{90, VK_NUMPAD0},
                                         // Untracked: brackets, semicolon, Shift, KP minus, KP plus, KP point, F2.
                                         KeycodeCase{34, 0}, KeycodeCase{47, 0}, KeycodeCase{50, 0},
                                         KeycodeCase{82, 0}, KeycodeCase{86, 0}, KeycodeCase{91, 0},
                                         KeycodeCase{68, 0}, KeycodeCase{0, 0}));

TEST(QtKeyMapping, KeypadModifierTellsTheKeypadDigitApart)
{
    EXPECT_EQ(platform::VirtualKeyFromQtKey(Qt::Key_7, Qt::NoModifier), '7');
    EXPECT_EQ(platform::VirtualKeyFromQtKey(Qt::Key_7, Qt::KeypadModifier), VK_NUMPAD0 + 7);
    // Shift is set beside the keypad flag, so the flag has to be tested as a bit.
    EXPECT_EQ(platform::VirtualKeyFromQtKey(Qt::Key_0, Qt::KeypadModifier | Qt::ShiftModifier), VK_NUMPAD0);
    EXPECT_EQ(platform::VirtualKeyFromQtKey(Qt::Key_K, Qt::ShiftModifier), 'K');
    EXPECT_EQ(platform::VirtualKeyFromQtKey(Qt::Key_Escape, Qt::NoModifier), VK_ESCAPE);
    EXPECT_EQ(platform::VirtualKeyFromQtKey(Qt::Key_F2, Qt::NoModifier), 0);
    EXPECT_EQ(platform::VirtualKeyFromQtKey(0x41B, Qt::NoModifier), 0);  // Cyrillic EL
}

class KeyTable : public testing::Test {
protected:
    void SetUp() override
    {
        platform::ClearKeyStates();
        platform::SetShiftForTest(std::nullopt);
    }
    void TearDown() override
    {
        platform::ClearKeyStates();
        platform::SetShiftForTest(std::nullopt);
    }

    // Passes one event through the filter the way X11 delivers it: twice.
    static void Deliver(platform::KeyboardStateFilter& filter, QEvent::Type type, int key, quint32 keycode,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent event(type, key, modifiers, keycode, 0, 0, QString(), autoRepeat);
        // A false result lets the event go on to its receiver. The second delivery must change
        // nothing, so a press sets a state and does not toggle it.
        EXPECT_FALSE(filter.eventFilter(nullptr, &event));
        EXPECT_FALSE(filter.eventFilter(nullptr, &event));
    }
};

TEST_F(KeyTable, KeyIsKnownByItsKeycodeWhateverItCarries)
{
    platform::KeyboardStateFilter filter(true);
    // Shift+Q on a Russian layout: the press carries Й, the release q.
    Deliver(filter, QEvent::KeyPress, 0x419, 24, Qt::ShiftModifier);
    EXPECT_TRUE(Held('Q'));
    // The Qt key differs from the one pressed, so a table keyed by it would leave Q held; keycode
    // 24 links the two events.
    Deliver(filter, QEvent::KeyRelease, Qt::Key_Q, 24);
    EXPECT_FALSE(Held('Q'));

    Deliver(filter, QEvent::KeyPress, 0x41B, 45);  // Л on the K key
    EXPECT_TRUE(Held('K'));
    EXPECT_FALSE(Held('Q'));
}

TEST_F(KeyTable, KeypadKeyHoldsOnlyTheKeypadDigit)
{
    platform::KeyboardStateFilter filter(true);
    Deliver(filter, QEvent::KeyPress, Qt::Key_7, 79, Qt::KeypadModifier);
    EXPECT_TRUE(Held(VK_NUMPAD0 + 7));
    EXPECT_FALSE(Held('7'));
    Deliver(filter, QEvent::KeyPress, Qt::Key_7, 16);
    EXPECT_TRUE(Held('7'));
    // With Num Lock off the same key reports Home. Keycode 79 still finds the keypad 7, and the
    // top row's 7, keycode 16, stays held.
    Deliver(filter, QEvent::KeyRelease, Qt::Key_Home, 79, Qt::KeypadModifier);
    EXPECT_FALSE(Held(VK_NUMPAD0 + 7));
    EXPECT_TRUE(Held('7'));
}

TEST_F(KeyTable, AutoRepeatKeepsTheKeyHeld)
{
    platform::KeyboardStateFilter filter(true);
    Deliver(filter, QEvent::KeyPress, Qt::Key_T, 28);
    // X11 repeats a held key as release and press pairs; were this marked release obeyed, the key
    // would flicker up between repeats.
    Deliver(filter, QEvent::KeyRelease, Qt::Key_T, 28, Qt::NoModifier, true);
    EXPECT_TRUE(Held('T'));
    Deliver(filter, QEvent::KeyPress, Qt::Key_T, 28, Qt::NoModifier, true);
    Deliver(filter, QEvent::KeyRelease, Qt::Key_T, 28);
    EXPECT_FALSE(Held('T'));
}

TEST_F(KeyTable, ShortcutOverrideCountsAsThePress)
{
    platform::KeyboardStateFilter filter(true);
    // Qt sends ShortcutOverride ahead of the key press, and when a shortcut takes the key, no
    // KeyPress follows.
    Deliver(filter, QEvent::ShortcutOverride, Qt::Key_Escape, 9);
    EXPECT_TRUE(Held(VK_ESCAPE));
}

TEST_F(KeyTable, WithoutKeycodesTheQtKeyDecides)
{
    platform::KeyboardStateFilter filter(false);
    Deliver(filter, QEvent::KeyPress, Qt::Key_3, 0, Qt::KeypadModifier);
    Deliver(filter, QEvent::KeyPress, Qt::Key_E, 0);
    EXPECT_TRUE(Held(VK_NUMPAD0 + 3));
    EXPECT_FALSE(Held('3'));
    EXPECT_TRUE(Held('E'));
    Deliver(filter, QEvent::KeyRelease, Qt::Key_E, 0);
    EXPECT_FALSE(Held('E'));
}

TEST_F(KeyTable, ShiftFollowsTheTestStateAndOutOfRangeKeysAreUp)
{
    platform::SetShiftForTest(true);
    EXPECT_TRUE(Held(platform::VK_SHIFT));
    EXPECT_LT(GetKeyState(platform::VK_SHIFT), 0);
    platform::SetShiftForTest(false);
    EXPECT_EQ(GetKeyState(platform::VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState(-1), 0);
    EXPECT_EQ(GetKeyState(100000), 0);
    platform::SetKeyDown(100000, true);
    EXPECT_EQ(GetKeyState(100000), 0);
}

TEST_F(KeyTable, InstalledFilterSeesKeysOfEveryWidgetAndClearsOnDeactivation)
{
    platform::InstallKeyboardState();
    platform::InstallKeyboardState();
    QWidget widget;
    // Both events are built without a native keycode, so the Qt key and its modifiers have to
    // decide.
    QKeyEvent pressZ(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier);
    QKeyEvent pressNine(QEvent::KeyPress, Qt::Key_9, Qt::KeypadModifier);
    QApplication::sendEvent(&widget, &pressZ);
    QApplication::sendEvent(&widget, &pressNine);
    EXPECT_TRUE(Held('Z'));
    EXPECT_TRUE(Held(VK_NUMPAD0 + 9));

    // Releases made while another program has the focus do not arrive here, so a key left set
    // would go on reading as held.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(Held('Z'));
    EXPECT_FALSE(Held(VK_NUMPAD0 + 9));
}

}  // namespace
