#pragma once
// What only the X server tells about the window system: who composes the
// screen, and the frames a window manager puts the program's windows in.
// The only file of ui/window_system's that speaks xcb; off X11, and in a
// build without it (TIRZELYA_X11 off), it knows nothing.

#include <cstdint>
#include <map>

#include <QAbstractNativeEventFilter>
#include <QObject>

namespace ui {

// The owner of the selection _NET_WM_CM_S<screen>, the compositing manager,
// followed while this lives: the XFixes extension reports each change.
class X11CompositorSelection : public QObject, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // On X11 asks the server once, two round trips.
    explicit X11CompositorSelection(QObject* parent = nullptr);
    ~X11CompositorSelection() override;

    // Whether the server told the owner: false off X11.
    bool known() const { return m_known; }
    // The owner's window; 0 while no compositing manager runs.
    std::uint32_t owner() const { return m_owner; }
    // The root window of Qt's screen; 0 off X11.
    std::uint32_t root() const { return m_root; }

signals:
    void ownerChanged(std::uint32_t owner);

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    bool m_known = false;
    std::uint32_t m_owner = 0;
    // The selection's atom and XFixes' SelectionNotify event type; 0 while
    // changes are not followed.
    std::uint32_t m_selection = 0;
    std::uint8_t m_notifyType = 0;
    std::uint32_t m_root = 0;
};

// The frames a window manager puts the program's windows in, followed from
// when this is made.
class X11WindowFrames : private QAbstractNativeEventFilter {
public:
    X11WindowFrames();
    ~X11WindowFrames() override;
    X11WindowFrames(const X11WindowFrames&) = delete;
    X11WindowFrames& operator=(const X11WindowFrames&) = delete;

    // True while the frame of one of the program's windows that is no
    // longer visible still shows: a window manager takes it away a moment
    // after the window closes. Forgets the frames gone.
    bool closedWindowFramesShow();
    // Waits until no such frame shows, or `limitMs` is up, asleep in poll()
    // on a connection of its own, where the frames' unmap and destroy events
    // wake it; Qt's connection, read by Qt's own thread, is only asked.
    void waitUntilClosedFramesGone(int limitMs);

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    std::uint32_t m_root = 0;
    // The frame each of the program's windows was last put in, by window.
    std::map<std::uint32_t, std::uint32_t> m_frames;
};

// Sends what the program has asked of the X server so far now: Qt's xcb
// plugin sends only when its event loop next waits, and a window's opacity
// changed by a timer could wait for the next paint.
void flushX11Requests();

// Everything the program asked of the X server is sent before its event
// loop sleeps. Qt 6.4's xcb plugin under the GLib event loop sends its
// buffered requests when X events arrive or a reply is awaited, not before
// the loop sleeps. A request that needs no reply and comes last then waits
// in the buffer. When that request ends a server grab (QXcbWindow::create()
// grabs the server for a desktop-type window, reads a property of the root
// window and lets go), the X server serves no other client (the window
// manager, the compositor, xdotool) until the program happens to send
// something else: seen as a start under openbox and picom that showed the
// splash and never the prompt, and as an xdotool call that never returned.
// Once, after the application is made; nothing on other platforms.
void sendX11RequestsBeforeEachWait();

}  // namespace ui
