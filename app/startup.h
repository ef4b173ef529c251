#pragma once
// What the program sets up before any window exists.

class QApplication;

namespace ui {
class KeySequenceWatcher;
}

namespace app {

// Seeds the random generator and installs the watcher of the hidden key
// sequence on the application, so it hears the keys of every window from
// now on, the splash included. The watcher belongs to the application.
// Screen readers are told which windows are ordinary windows.
ui::KeySequenceWatcher& startUp(QApplication& application);

// Loads Qt's own texts in Russian (qtbase_ru.qm from Qt's translations
// folder), so that standard buttons and context menus speak the program's
// language. False, and Qt's texts stay English, when the file is missing.
bool loadQtTranslations(QApplication& application);

}  // namespace app
