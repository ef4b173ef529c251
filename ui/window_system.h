#pragma once
// What the window system under the program can and cannot do, and the
// nearest thing the windows do where it cannot.

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringView>

#include "ui/x11_window_system.h"

class QGraphicsOpacityEffect;
class QWidget;

namespace ui {

// How a window fades out on a platform.
enum class FadeMethod {
    // The window system blends the whole window with what lies beneath it:
    // X11 under a compositing manager, Windows, macOS.
    WindowOpacity,
    // Asking for a window's opacity prints a warning and changes nothing
    // (Wayland, offscreen), but the compositor shows what lies beneath a
    // transparent ground: the program paints its picture at the opacity.
    PaintedOnTransparentGround,
    // No window can be see-through (X11 with no compositing manager): the
    // program blends its picture with the screen as it was beneath the
    // window just before the window showed.
    PaintedOnBackdrop,
};

// The fade for the platform of that name (QGuiApplication::platformName())
// with or without a compositing manager; that matters on X11 only.
FadeMethod fadeMethod(QStringView platformName, bool compositorRuns);

// Whether a compositing manager runs on the display, followed while the
// watch lives: on X11 it owns the selection _NET_WM_CM_S<screen>, and the
// XFixes extension reports each change of its owner. Elsewhere the window
// system composes the windows itself.
class CompositorWatch : public QObject {
    Q_OBJECT
public:
    // On X11 asks the server once, two round trips.
    explicit CompositorWatch(QObject* parent = nullptr);
    ~CompositorWatch() override;

    bool compositorRuns() const;

private:
    X11CompositorSelection* m_selection;
};

// Fades a window out the nearest way the window system allows; the
// window's picture is its child `picture`, which covers the whole window.
// Made with the window, before the window is first shown: where the ground
// has to be transparent, that is decided when the native window is made.
class WindowFade : public QObject {
    Q_OBJECT
public:
    WindowFade(QWidget* window, QWidget* picture);
    ~WindowFade() override;

    // From 1, opaque, down to 0, gone. The way is chosen anew at each step,
    // so a compositing manager that starts or stops takes effect at once.
    void setOpacity(qreal level);

private:
    FadeMethod method() const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // What the screen shows where the window is about to show, once the
    // program's windows that have closed are gone from it.
    QPixmap screenBeneath();

    QWidget* m_window;
    QWidget* m_picture;
    CompositorWatch* m_compositor;
    QGraphicsOpacityEffect* m_painted = nullptr;
    // Without one the picture fades to the window's ground: a compositing
    // manager has quit after the window showed.
    QPixmap m_backdrop;
    // On X11: the frames a window manager puts the program's windows in.
    X11WindowFrames m_frames;
};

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

// The top-left corner of a window's outer frame of that size centred in the
// screen's available area. A frame larger than the area keeps its top-left
// corner, and with it the title and the menu, inside the area.
QPoint centredIn(const QRect& area, QSize outer);
// The top-left corner that brings the frame within the area, moving it the
// least; where it cannot fit, its top-left corner stays inside the area.
QPoint fittedIn(const QRect& area, const QRect& frame);
// Whether an outer frame of that size can stand whole in the area.
bool fitsIn(const QRect& area, QSize outer);

// Keeps a window of the program's own over the window it belongs to on
// every platform: a transient child of it, so the window manager or the
// compositor keeps it above (and sway floats it rather than tiling it).
// Where the program places windows it is centred over the owner's frame and
// kept on the owner's screen; the next showing places it so again.
void keepOver(QWidget& window, QWidget& owner);

// Screen readers learn a window's kind from its role: the program's windows
// are dialogs in Qt's terms, but the game window and the splash are
// ordinary windows and are announced so. Once per process.
void installWindowRoles();

}  // namespace ui
