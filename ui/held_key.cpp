/*
 * Decides whether a press of one key is fresh. The application-wide filter and countsAsPress both
 * hand events to observe, which passes each event once to a KeyHold, the record of down and last
 * release. The verdict and stamp of the last press are kept, so a handler can ask after the filter
 * has run.
 */
#include "ui/held_key.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "ui/key_stamps.h"

namespace ui {

bool KeyHold::press(std::uint64_t timestamp, bool autoRepeat)
{
    // A release at 500 and a press at 500 pair up: the key is down again, but the press is not
    // fresh.
    const bool pairedWithRelease = m_released && timestamp != 0 && timestamp == m_releasedAt;
    const bool fresh = !autoRepeat && !m_down && !pairedWithRelease;
    m_down = true;
    m_released = false;
    return fresh;
}

void KeyHold::release(std::uint64_t timestamp, bool autoRepeat)
{
    if (autoRepeat)
        return;
    m_down = false;
    m_released = true;
    m_releasedAt = timestamp;
}

void KeyHold::forget() { *this = KeyHold(); }

HeldKey::HeldKey(int key, QObject* parent) : QObject(parent), m_key(key)
{
    QCoreApplication::instance()->installEventFilter(this);
}

void HeldKey::observe(const QKeyEvent& event)
{
    // The address alone does not identify an event, as a later one may reuse it; type and
    // timestamp must match too.
    if (&event == m_lastEvent && event.type() == m_lastType && event.timestamp() == m_lastTimestamp)
        return;
    m_lastEvent = &event;
    m_lastType = event.type();
    m_lastTimestamp = event.timestamp();
    KeyStamps* stamps = Application::runningKeyStamps();
    const std::uint64_t stamp = stamps ? stamps->claim(event) : event.timestamp();
    if (event.type() == QEvent::KeyPress) {
        m_lastPressFresh = m_hold.press(stamp, event.isAutoRepeat());
        m_lastPressStamp = stamp;
    } else {
        m_hold.release(stamp, event.isAutoRepeat());
    }
}

bool HeldKey::countsAsPress(const QKeyEvent& event)
{
    if (event.type() != QEvent::KeyPress || event.key() != m_key)
        return false;
    observe(event);
    return m_lastPressFresh;
}

bool HeldKey::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (const auto& key = static_cast<const QKeyEvent&>(*event); key.key() == m_key)
            observe(key);
        break;
    case QEvent::ApplicationDeactivate:
        m_hold.forget();
        // Otherwise a new event with the same address, type and timestamp would be skipped.
        m_lastEvent = nullptr;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ui
