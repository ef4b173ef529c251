#pragma once
// What the window system under the program can and cannot do, and the
// nearest thing the windows do where it cannot.

class QWidget;

namespace ui {

// True where the window system applies a window's opacity: X11, Windows,
// macOS. Elsewhere (Wayland, offscreen) asking for it prints a warning and
// changes nothing, so the program fades the window's picture itself.
bool windowSystemAppliesOpacity();

// True where the compositor places windows and ignores a client's position
// (Wayland): a dialog then has to be a transient child of its window.
bool windowSystemPlacesWindows();

// The window a dialog about to show belongs to: the active window, or else
// the one other visible window; none when that is unclear.
QWidget* ownerWindowOf(const QWidget* dialog);

// Where the compositor places windows, makes the dialog a transient child of
// the window it belongs to, so it shows over that window. Elsewhere the
// program centres its windows itself and leaves them without one: on X11 a
// window manager such as openbox places a transient over its parent, which
// undoes the centring on the screen.
void keepOverOwner(QWidget* dialog);

// Screen readers learn a window's kind from its role: the program's windows
// are dialogs in Qt's terms, but the game window and the splash are
// ordinary windows and are announced so. Once per process.
void installWindowRoles();

}  // namespace ui
