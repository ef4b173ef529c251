#pragma once
// Tells the fresh press of a key from the presses of a key held down. A
// held key repeats; X11 sends each repeat as a release and a press with one
// timestamp and does not always mark them as repeats (the first one after a
// popup menu closes comes unmarked). Only a press after a real release is
// fresh, so a hold that began before a round never counts in it.

#include <cstdint>

#include <QObject>

class QKeyEvent;

namespace ui {

// The presses and releases of one key, in the order they come.
class KeyHold {
public:
    // Whether this press is fresh: not marked as a repeat, the key not
    // already down, and not the press of a release-press pair.
    bool press(std::uint64_t timestamp, bool autoRepeat);
    // A release marked as a repeat leaves the key down.
    void release(std::uint64_t timestamp, bool autoRepeat);
    // Nothing more is known of the key, as when the program has lost the
    // keyboard and a release may have gone elsewhere: the next press counts.
    void forget();
    bool isDown() const { return m_down; }

private:
    bool m_down = false;
    // The last release, unless a press has come since. A zero timestamp
    // carries no time (synthetic events) and pairs with nothing.
    bool m_released = false;
    std::uint64_t m_releasedAt = 0;
};

// Hears one key in every window of the program, menus included, as an
// application-wide event filter that its constructor installs. It never
// consumes an event.
class HeldKey : public QObject {
    Q_OBJECT
public:
    HeldKey(int key, QObject* parent);

    // Whether this press of the key, being handled now, is a fresh one.
    bool countsAsPress(const QKeyEvent& event);
    // The window system's stamp of the last press seen, also when the event
    // handled is a copy that lost it (ui/key_stamps.h); zero when unknown.
    std::uint64_t lastPressStamp() const { return m_lastPressStamp; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each event once, though it passes the filter on its way to the
    // window, the widget and the widget's parents.
    void observe(const QKeyEvent& event);

    int m_key;
    KeyHold m_hold;
    const QEvent* m_lastEvent = nullptr;
    int m_lastType = 0;
    std::uint64_t m_lastTimestamp = 0;
    bool m_lastPressFresh = false;
    std::uint64_t m_lastPressStamp = 0;
};

}  // namespace ui
