/*
 * Remembers the stamps of key events as the window system delivers them and gives them back when
 * the events are handled. Application::notify() records spontaneous key events before passing them
 * on, so arrived() must run before claim() can find a match. A claim removes its record, and the
 * oldest go first when the queue is full.
 */
#include "ui/key_stamps.h"

#include <algorithm>

#include <QKeyEvent>

namespace ui {

void KeyStamps::arrived(const QKeyEvent& event)
{
    // The address alone is not enough, since a later event may reuse it.
    if (&event == m_lastArrived && event.type() == m_lastArrivedType && event.timestamp() == m_lastArrivedStamp)
        return;
    m_lastArrived = &event;
    m_lastArrivedType = event.type();
    m_lastArrivedStamp = event.timestamp();
    if (event.timestamp() == 0)
        return;
    m_arrivals.push_back({event.type(), event.nativeScanCode(), event.key(), event.isAutoRepeat(), event.timestamp()});
    if (m_arrivals.size() > MaxKept)
        m_arrivals.pop_front();
}

std::uint64_t KeyStamps::claim(const QKeyEvent& event)
{
    const bool copy = event.timestamp() == 0;
    const auto same = [&event, copy](const Arrival& a) {
        return a.type == event.type() && a.scanCode == event.nativeScanCode() && a.key == event.key()
               && a.autoRepeat == event.isAutoRepeat() && (copy || a.stamp == event.timestamp());
    };
    const auto found = std::find_if(m_arrivals.begin(), m_arrivals.end(), same);
    // Without a match the event's own stamp is returned, which is zero for a copy.
    if (found == m_arrivals.end())
        return event.timestamp();
    const std::uint64_t stamp = found->stamp;
    m_arrivals.erase(found);
    return stamp;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && event->spontaneous())
        m_keyStamps.arrived(static_cast<const QKeyEvent&>(*event));
    return QApplication::notify(receiver, event);
}

KeyStamps* Application::runningKeyStamps()
{
    auto* application = qobject_cast<Application*>(QCoreApplication::instance());
    return application ? &application->keyStamps() : nullptr;
}

}  // namespace ui
