#include "ui/key_sequence_watcher.h"

#include <cstdlib>

#include <QCoreApplication>

#include "platform/clock.h"
#include "platform/keyboard_state.h"
#include "ui/maker_window.h"

namespace ui {
namespace {

bool Held(int virtualKey) { return std::abs(platform::GetKeyState(virtualKey)) > 1; }

}  // namespace

KeySequenceWatcher::KeySequenceWatcher(QObject* parent)
    : QObject(parent), pollTimer(new QTimer(this)), m_sequence(platform::Now())
{
    pollTimer->setTimerType(Qt::PreciseTimer);
    pollTimer->setInterval(WatchIntervalMs);
    connect(pollTimer, &QTimer::timeout, this, &KeySequenceWatcher::poll);
    platform::SetKeyDownListener([this] { onKeyDown(); });
}

KeySequenceWatcher::~KeySequenceWatcher() { platform::SetKeyDownListener({}); }

void KeySequenceWatcher::onKeyDown()
{
    if (m_showingMaker || pollTimer->isActive())
        return;
    // While nothing was held a poll could only apply the time-out; do that
    // now, as the polls skipped would have done.
    m_sequence.Step(common::HeldKeys{}, platform::Now());
    pollTimer->start();
}

void KeySequenceWatcher::poll()
{
    if (m_sequence.Step(common::HeldKeysFrom(Held), platform::Now())) {
        pollTimer->stop();
        m_showingMaker = true;
        ShowMakerWindow();
        m_showingMaker = false;
    }
    if (!platform::AnyKeyDown())
        pollTimer->stop();
    else if (!pollTimer->isActive())
        pollTimer->start();
}

KeySequenceWatcher* StartKeySequenceWatcher() { return new KeySequenceWatcher(QCoreApplication::instance()); }

}  // namespace ui
