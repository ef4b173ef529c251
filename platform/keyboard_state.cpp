/*
 * Keeps a process-wide table of held keys, fed by an application event filter and read by polling.
 * A key event is turned into a virtual key, by keycode where the platform gives X keycodes and
 * otherwise by Qt key, and then stored through SetKeyDown, which calls the listener on a change
 * from up to down. Shift bypasses the table and is read live from Qt. Losing focus empties the
 * table. The state has no lock, so its users must share one thread.
 */
#include "platform/keyboard_state.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <QGuiApplication>
#include <QKeyEvent>

namespace platform {
namespace {

// Indexed by virtual key; codes outside 0 to 255 are ignored on writing and read as up.
std::array<bool, 256> g_down{};
std::optional<bool> g_testShift;
std::function<void()> g_keyDownListener;
KeyboardStateFilter* g_filter = nullptr;

// Letter rows of the US layout by evdev keycode, left to right.
constexpr struct {
    quint32 first;
    const char* letters;
} LetterRows[] = {
    {24, "QWERTYUIOP"},
    {38, "ASDFGHJKL"},
    {52, "ZXCVBNM"},
};

// Keypad digits by evdev keycode: KP7 KP8 KP9 at 79..81, KP4 KP5 KP6 at
// 83..85, KP1 KP2 KP3 at 87..89, KP0 at 90.
constexpr struct {
    quint32 keycode;
    int digit;
} KeypadKeys[] = {
    {79, 7}, {80, 8}, {81, 9}, {83, 4}, {84, 5}, {85, 6}, {87, 1}, {88, 2}, {89, 3}, {90, 0},
};

constexpr quint32 EscapeKeycode = 9;
constexpr quint32 FirstDigitKeycode = 10;  // '1' ... '9' then '0'

bool KeycodesAreXkb()
{
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("xcb") || name == QLatin1String("wayland");
}

}  // namespace

int VirtualKeyFromKeycode(quint32 keycode)
{
    if (keycode == EscapeKeycode)
        return VK_ESCAPE;
    // Keycodes 10 to 18 give '1' to '9' and 19 gives '0', which comes last on the row but first in
    // the character set.
    if (keycode >= FirstDigitKeycode && keycode < FirstDigitKeycode + 10) {
        const quint32 i = keycode - FirstDigitKeycode;
        return i == 9 ? '0' : static_cast<int>('1' + i);
    }
    // Keycode 40 falls in the row starting at 38, at index 2, and gives 'D'.
    for (const auto& row : LetterRows) {
        const auto length = static_cast<quint32>(std::string_view(row.letters).size());
        if (keycode >= row.first && keycode < row.first + length)
            return row.letters[keycode - row.first];
    }
    for (const auto& key : KeypadKeys) {
        if (key.keycode == keycode)
            return VK_NUMPAD0 + key.digit;
    }
    return 0;
}

int VirtualKeyFromQtKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Qt's codes for A to Z and 0 to 9 equal the ASCII characters, so they already are virtual
    // keys.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return modifiers.testFlag(Qt::KeypadModifier) ? VK_NUMPAD0 + (key - Qt::Key_0) : key;
    if (key == Qt::Key_Escape)
        return VK_ESCAPE;
    return 0;
}

KeyboardStateFilter::KeyboardStateFilter(bool keycodesAreXkb, QObject* parent)
    : QObject(parent), m_keycodesAreXkb(keycodesAreXkb)
{
}

int KeyboardStateFilter::VirtualKeyOf(const QKeyEvent& event) const
{
    // A release may carry another key than its press (Shift+Q: press Q,
    // release q), while the keycode stays the physical key's.
    if (m_keycodesAreXkb && event.nativeScanCode() != 0)
        return VirtualKeyFromKeycode(event.nativeScanCode());
    return VirtualKeyFromQtKey(event.key(), event.modifiers());
}

bool KeyboardStateFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride ahead of shortcut handling, and a key taken by a shortcut may
    // bring no KeyPress; counting both as down catches it.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::KeyRelease: {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // An auto-repeated release is followed at once by a press: the key stays held.
        if (event->type() == QEvent::KeyRelease && key.isAutoRepeat())
            break;
        // 0 marks an untracked key, which must not reach the table as index 0.
        if (const int vk = VirtualKeyOf(key))
            SetKeyDown(vk, event->type() != QEvent::KeyRelease);
        break;
    }
    case QEvent::ApplicationDeactivate:
        ClearKeyStates();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

short GetKeyState(int virtualKey)
{
    // As a 16-bit short this is -128, so both a sign test and a high-bit test see the key as held.
    constexpr short Down = static_cast<short>(0xFF80);
    // Neither key mapping yields VK_SHIFT, so the table could not answer for it. A scripted state
    // wins even without focus.
    if (virtualKey == VK_SHIFT) {
        if (g_testShift)
            return *g_testShift ? Down : 0;
        const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
        return active && QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier) ? Down : 0;
    }
    if (virtualKey < 0 || virtualKey >= static_cast<int>(g_down.size()))
        return 0;
    return g_down[static_cast<std::size_t>(virtualKey)] ? Down : 0;
}

void InstallKeyboardState()
{
    if (g_filter)
        return;
    auto* app = QCoreApplication::instance();
    // The application owns the filter as its child, while the pointer stays set and turns later
    // calls into no-ops.
    g_filter = new KeyboardStateFilter(KeycodesAreXkb(), app);
    app->installEventFilter(g_filter);
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, g_filter, [](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            ClearKeyStates();
    });
}

void ClearKeyStates() { g_down.fill(false); }

bool AnyKeyDown()
{
    return std::any_of(g_down.begin(), g_down.end(), [](bool down) { return down; });
}

void SetKeyDownListener(std::function<void()> listener) { g_keyDownListener = std::move(listener); }

void SetKeyDown(int virtualKey, bool down)
{
    if (virtualKey < 0 || virtualKey >= static_cast<int>(g_down.size()))
        return;
    bool& held = g_down[static_cast<std::size_t>(virtualKey)];
    // The old state must be read before it is overwritten: one press may arrive several times, and
    // only the first may notify. The store precedes the call, so a listener asking AnyKeyDown
    // already gets true.
    const bool pressed = down && !held;
    held = down;
    if (pressed && g_keyDownListener)
        g_keyDownListener();
}

void SetShiftForTest(std::optional<bool> held) { g_testShift = held; }

}  // namespace platform
