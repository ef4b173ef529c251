#include "ui/key_sequence_watcher.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

namespace ui {
namespace {

std::uint32_t steadyMs(std::chrono::steady_clock::time_point at)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    return static_cast<std::uint32_t>(ms);
}

}  // namespace

bool nativeKeycodesAreXkb()
{
    const QString name = QGuiApplication::platformName();
    // Every Wayland plugin ("wayland", "wayland-egl" ...) hands on the
    // compositor's xkb keycodes, the evdev code plus 8, as X does.
    return name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland"));
}

KeySymbol symbolOfKeyEvent(const QKeyEvent& event, bool keycodesAreXkb)
{
    const int key = event.key();
    if (event.modifiers().testFlag(Qt::KeypadModifier))
        return key >= Qt::Key_0 && key <= Qt::Key_9 ? static_cast<KeySymbol>('0' + (key - Qt::Key_0)) : NoSymbol;
    if (keycodesAreXkb && event.nativeScanCode() != 0)
        return symbolOfXkbKeycode(event.nativeScanCode());
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<KeySymbol>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<KeySymbol>('0' + (key - Qt::Key_0));
    if (key == Qt::Key_Shift)
        return ShiftSymbol;
    return NoSymbol;
}

std::uint64_t physicalKeyOfEvent(const QKeyEvent& event)
{
    // Scan codes and Qt keys kept apart: the high half tells which it is.
    constexpr std::uint64_t QtKeyMark = std::uint64_t{1} << 32;
    if (event.nativeScanCode() != 0)
        return event.nativeScanCode();
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    return (keypad ? 2 * QtKeyMark : QtKeyMark) | static_cast<std::uint32_t>(event.key());
}

KeySequenceWatcher::KeySequenceWatcher(QObject* parent) : KeySequenceWatcher(Surroundings{}, parent) {}

KeySequenceWatcher::KeySequenceWatcher(Surroundings surroundings, QObject* parent)
    : QObject(parent), m_surroundings(std::move(surroundings))
{
}

std::uint32_t KeySequenceWatcher::momentOf(const QKeyEvent& event)
{
    m_lastEventSteady = m_surroundings.steadyNow();
    // The X server's counter is 32 bits wide; so is the sequence's.
    m_lastEventMoment =
        event.timestamp() != 0 ? static_cast<std::uint32_t>(event.timestamp()) : steadyMs(m_lastEventSteady);
    return m_lastEventMoment;
}

bool KeySequenceWatcher::eventFilter(QObject* watched, QEvent* event)
{
    bool completed = false;
    switch (event->type()) {
    // The shortcut override before a press is left out: none of the
    // sequence's keys is a shortcut, and a press sent by the program itself
    // gets one without the scan code.
    case QEvent::KeyPress: {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const KeySymbol symbol = symbolOfKeyEvent(key, m_surroundings.keycodesAreXkb);
        if (symbol != NoSymbol)
            completed = m_sequence.press(physicalKeyOfEvent(key), symbol, momentOf(key));
        break;
    }
    case QEvent::KeyRelease: {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // An auto-repeated release is followed at once by a press: the key stays held.
        if (!key.isAutoRepeat())
            completed = m_sequence.release(physicalKeyOfEvent(key), momentOf(key));
        break;
    }
    case QEvent::ApplicationDeactivate: {
        // The releases go to another program from now on. The moment is
        // counted on from the last key event's, on the counter it came with.
        const auto elapsed = m_surroundings.steadyNow() - m_lastEventSteady;
        const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
        completed = m_sequence.releaseAll(m_lastEventMoment + static_cast<std::uint32_t>(elapsedMs));
        break;
    }
    default:
        break;
    }
    if (completed)
        QMetaObject::invokeMethod(this, &KeySequenceWatcher::openMakerWindow, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void KeySequenceWatcher::openMakerWindow()
{
    m_surroundings.openMakerWindow([watcher = QPointer<KeySequenceWatcher>(this)] {
        if (watcher)
            watcher->m_sequence.resume();
    });
}

}  // namespace ui
