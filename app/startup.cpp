#include "app/startup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/random.h"
#include "ui/key_sequence_watcher.h"
#include "ui/window_system.h"

namespace app {

ui::KeySequenceWatcher& startUp(QApplication& application)
{
    platform::seedRandomFromClock();
    // No critical-error boxes exist on this platform: failing file calls fail at once.
    auto* watcher = new ui::KeySequenceWatcher(&application);
    application.installEventFilter(watcher);
    ui::installWindowRoles();
    return *watcher;
}

bool loadQtTranslations(QApplication& application)
{
    auto* translator = new QTranslator(&application);
    // The interface is Russian whatever the user's locale.
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QApplication::installTranslator(translator);
}

}  // namespace app
