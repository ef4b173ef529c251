#pragma once
// What the program sets up before any window exists.

#include <string>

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

// The one line on standard error when the windows have nowhere to show:
// which of the two variables is unset, or holds a display nobody answers.
// Null for an unset variable.
std::string noDisplayText(const char* display, const char* waylandDisplay);

// Whether the platform QT_QPA_PLATFORM names (null or empty: Qt's choice)
// shows windows on an X server or a Wayland compositor, so needs one.
bool platformNeedsDisplay(const char* platform);

// Qt aborts, with a core dump where they are enabled, when it finds no
// display. From before the application is made until passed(), no display
// ends the run instead with noDisplayText() on standard error and exit
// status 1: at once when neither variable is set, or when Qt cannot connect.
// Qt's other start-up messages are held and passed on at passed().
class DisplayCheck {
public:
    DisplayCheck();
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // The application has its platform: Qt's messages go where they went.
    void passed();

private:
    bool m_watching = false;
};

// Loads Qt's own texts in Russian (qtbase_ru.qm from Qt's translations
// folder), so that standard buttons and context menus speak the program's
// language. False, and Qt's texts stay English, when the file is missing.
bool loadQtTranslations(QApplication& application);

}  // namespace app
