#pragma once
// Which keys of the program's own windows are held down, by virtual-key
// code, for code that polls keys on a timer. An application-wide event
// filter feeds the table from physical keys, so the keyboard layout makes no
// difference; the table is cleared when the program loses the focus, since
// the releases then go elsewhere.

#include <functional>
#include <optional>

#include <QObject>
#include <QtGlobal>

class QKeyEvent;

namespace platform {

// Virtual-key codes keep the values of the desktop they come from. Letters
// are their capitals 'A' ... 'Z' and main-row digits their characters
// '0' ... '9'.
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_NUMPAD0 = 0x60;
inline constexpr int VK_NUMPAD9 = 0x69;

// Negative (high-order bit set) while the key is held, 0 otherwise. Shift is
// the live modifier state, and counts only while the program has the focus.
short GetKeyState(int virtualKey);

// Installs the filter on the application once and clears the table whenever
// the application stops being active. The application must exist.
void InstallKeyboardState();

void ClearKeyStates();

// True while any key of the table is held.
bool AnyKeyDown();
// Called each time a key of the table goes down, so a poller can sleep
// while nothing is held. One listener; an empty function removes it.
void SetKeyDownListener(std::function<void()> listener);

// The virtual key of an X keycode of the evdev table (the physical key of the
// US layout), or 0 for a key the table does not track.
int VirtualKeyFromKeycode(quint32 keycode);

// The virtual key of a Qt key, for platforms that give no X keycode; keypad
// digits carry the keypad modifier. 0 for a key the table does not track.
int VirtualKeyFromQtKey(int key, Qt::KeyboardModifiers modifiers);

// Sees each key event on its way, possibly several times (window, then
// widget): setting a state is idempotent. It never consumes an event.
class KeyboardStateFilter : public QObject {
    Q_OBJECT
public:
    // keycodesAreXkb: nativeScanCode() is an X keycode (xcb and wayland).
    explicit KeyboardStateFilter(bool keycodesAreXkb, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int VirtualKeyOf(const QKeyEvent& event) const;

    bool m_keycodesAreXkb;
};

// Test seams: script the key table and the Shift state. An empty Shift state
// goes back to the live one.
void SetKeyDown(int virtualKey, bool down);
void SetShiftForTest(std::optional<bool> held);

}  // namespace platform
