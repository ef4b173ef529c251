#pragma once
// Hears every key press and release of the program, as an application-wide
// event filter, and steps the hidden key sequence with them; a completed
// sequence opens the maker window. No timer: the moments come with the events.

#include <chrono>
#include <cstdint>
#include <functional>

#include <QObject>

#include "platform/clock.h"
#include "ui/key_sequence.h"
#include "ui/maker_window.h"

class QKeyEvent;

namespace ui {

// True where nativeScanCode() is an X keycode of the evdev table (xcb and
// wayland); elsewhere the Qt key tells what a key stands for.
bool nativeKeycodesAreXkb();

// What a key event's key stands for to the sequence. A keypad key is a
// digit only with NumLock on, that is a digit key with the keypad modifier.
KeySymbol symbolOfKeyEvent(const QKeyEvent& event, bool keycodesAreXkb);

// Tells a physical key apart from the others, the same for its press and
// its release: the scan code, or the Qt key where there is none.
std::uint64_t physicalKeyOfEvent(const QKeyEvent& event);

class KeySequenceWatcher : public QObject {
    Q_OBJECT
public:
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

    // What the watcher relies on; tests replace them.
    struct Surroundings {
        // Shows the maker window; `closed` is called once it has closed.
        std::function<void(std::function<void()> closed)> openMakerWindow = showMakerWindow;
        // The moment of an event that carries no timestamp.
        SteadyClock steadyNow = platform::steadyNow;
        bool keycodesAreXkb = nativeKeycodesAreXkb();
    };

    explicit KeySequenceWatcher(QObject* parent = nullptr);
    explicit KeySequenceWatcher(Surroundings surroundings, QObject* parent = nullptr);

    // Install it on the application to hear the keys of every window. It
    // never consumes an event, and one event may come more than once
    // (window, then widget).
    bool eventFilter(QObject* watched, QEvent* event) override;

    const KeySequence& sequence() const { return m_sequence; }

private:
    // The event's timestamp in milliseconds, or the steady clock's reading
    // where the platform gives none.
    std::uint32_t momentOf(const QKeyEvent& event);
    // Opened after the event that completed the sequence has been handled;
    // keys do not step the sequence until the window has closed.
    void openMakerWindow();

    Surroundings m_surroundings;
    KeySequence m_sequence;
    // The last key event's moment and the steady clock then, to date an
    // event that has no timestamp of its own on the same counter.
    std::uint32_t m_lastEventMoment = 0;
    std::chrono::steady_clock::time_point m_lastEventSteady{};
};

}  // namespace ui
