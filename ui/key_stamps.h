#pragma once
// The window system's stamps of key events, kept for the copies that lose
// them on the way. With a screen reader's keystroke listener on the
// accessibility bus, Qt's AT-SPI bridge (an application-wide event filter)
// holds each key event until the listener answers, then posts a copy
// without its timestamp; a press would then count from when the copy is
// handled, late by the listener's time. The application records each key
// event as it arrives, before any filter, and the copy takes back its stamp.

#include <cstdint>
#include <deque>

#include <QApplication>

class QKeyEvent;

namespace ui {

// Stamps of key events in arrival order, matched to the events handled later.
class KeyStamps {
public:
    // A key event from the window system, before anything has seen it. The
    // same event passed on to a widget is recorded once.
    void arrived(const QKeyEvent& event);
    // The moment of a key event being handled: its own stamp, or for a copy
    // without one, the stamp of the oldest unclaimed event of the same kind
    // and key. Zero when neither is known. Each recorded event is claimed
    // once, by itself or by its copy.
    std::uint64_t claim(const QKeyEvent& event);

private:
    struct Arrival {
        int type;
        quint32 scanCode;
        int key;
        bool autoRepeat;
        std::uint64_t stamp;
    };
    // Keys nobody claims (those of other windows' widgets) leave after a while.
    static constexpr std::size_t MaxKept = 64;
    std::deque<Arrival> m_arrivals;
    // The last event recorded; X11 gives a repeat's release and press one stamp.
    const QKeyEvent* m_lastArrived = nullptr;
    int m_lastArrivedType = 0;
    std::uint64_t m_lastArrivedStamp = 0;
};

// The program's application: it sees each event before the application's
// event filters, and records the key events' stamps there.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    KeyStamps& keyStamps() { return m_keyStamps; }
    // The running application's key stamps; none when it is a plain
    // QApplication (as in the window tests).
    static KeyStamps* runningKeyStamps();

private:
    KeyStamps m_keyStamps;
};

}  // namespace ui
