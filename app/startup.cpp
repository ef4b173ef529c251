#include "app/startup.h"

#include <QApplication>

#include "platform/random.h"
#include "ui/key_sequence_watcher.h"

namespace app {

ui::KeySequenceWatcher& StartUp(QApplication& application)
{
    platform::SeedRandomFromClock();
    // No critical-error boxes exist on this platform: failing file calls fail at once.
    auto* watcher = new ui::KeySequenceWatcher(&application);
    application.installEventFilter(watcher);
    return *watcher;
}

}  // namespace app
