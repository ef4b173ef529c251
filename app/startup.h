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
ui::KeySequenceWatcher& StartUp(QApplication& application);

}  // namespace app
