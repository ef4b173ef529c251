/*
 * Asks the X server, over Qt's own connection, who owns the compositing selection and whether
 * frames of closed windows still show. Both classes filter the application's native events: one
 * keeps the current owner and signals changes, the other maps windows to frames from
 * ReparentNotify. The frame check and the wait read that map, so a window framed before the object
 * exists is unknown to them. Objects made before the application stay idle.
 */
#include "ui/x11_window_system.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>

#if TIRZELYA_X11
#include <poll.h>
#include <xcb/xfixes.h>

#include "ui/xcb_connection.h"
#endif

namespace ui {

#if TIRZELYA_X11

X11CompositorSelection::X11CompositorSelection(QObject* parent) : QObject(parent)
{
    xcb_connection_t* connection = xcb::connection();
    if (!connection)
        return;
    const xcb::DefaultScreen screen = xcb::defaultScreen(connection);
    if (screen.root == XCB_NONE)
        return;
    // Screen 0 gives _NET_WM_CM_S0. The atom is created if missing (only_if_exists is false), so
    // the selection can be watched before a compositing manager has ever run.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen.number);
    const xcb_intern_atom_cookie_t atomAsked =
        xcb_intern_atom(connection, false, static_cast<std::uint16_t>(name.size()), name.constData());
    // Qt has looked for the extension already; its answer is kept.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    const bool follow = xfixes && xfixes->present;
    const xcb_xfixes_query_version_cookie_t versionAsked =
        follow ? xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION)
               : xcb_xfixes_query_version_cookie_t{};
    // Both requests are out before either reply is awaited, so they share a round trip. Both
    // replies are taken before the atom is checked, or an early return would leave one
    // uncollected.
    const xcb::Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(connection, atomAsked, nullptr));
    const xcb::Reply<xcb_xfixes_query_version_reply_t> version(
        follow ? xcb_xfixes_query_version_reply(connection, versionAsked, nullptr) : nullptr);
    if (!atom)
        return;
    m_root = screen.root;
    if (version) {
        // Asked for before the owner, so no change after the answer is missed.
        m_selection = atom->atom;
        // The server hands out extension event codes at run time: a first_event of 87 plus the
        // offset 0 gives 87. A value other than 0 also tells the destructor that the filter is
        // installed.
        m_notifyType = static_cast<std::uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
        // Covers a manager that dies without giving the selection up, as well as one that takes it
        // over.
        xcb_xfixes_select_selection_input(connection, m_root, m_selection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        qGuiApp->installNativeEventFilter(this);
    }
    const xcb::Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    if (owner) {
        m_known = true;
        m_owner = owner->owner;
    }
}

X11CompositorSelection::~X11CompositorSelection()
{
    // Qt follows the same selection for itself, on the same connection,
    // where one selection of events per window and selection stands: it
    // stays selected.
    if (m_notifyType && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

bool X11CompositorSelection::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/)
{
    if (!m_notifyType || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by a client with SendEvent; the mask drops it, so 0xD7 and
    // 0x57 both count as 87.
    if ((event->response_type & 0x7f) != m_notifyType)
        return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->window == m_root && notify->selection == m_selection) {
        m_known = true;
        m_owner = notify->owner;
        emit ownerChanged(m_owner);
    }
    // Qt and other watches follow the same selection.
    return false;
}

X11WindowFrames::X11WindowFrames()
{
    if (xcb_connection_t* connection = xcb::connection()) {
        m_root = xcb::defaultScreen(connection).root;
        qGuiApp->installNativeEventFilter(this);
    }
}

X11WindowFrames::~X11WindowFrames()
{
    if (m_root && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

bool X11WindowFrames::closedWindowFramesShow()
{
    xcb_connection_t* connection = xcb::connection();
    if (!connection)
        return false;
    // Asking about all frames first costs one round trip instead of one per frame. The copied
    // window ids let the loop below erase from m_frames without breaking an iteration over it.
    std::vector<std::pair<std::uint32_t, xcb_get_window_attributes_cookie_t>> asked;
    for (const auto& [window, frame] : m_frames)
        asked.emplace_back(window, xcb_get_window_attributes(connection, frame));
    bool shows = false;
    for (const auto& [window, cookie] : asked) {
        // A frame destroyed is an error to take here, or Qt reports it.
        xcb_generic_error_t* error = nullptr;
        const xcb::Reply<xcb_get_window_attributes_reply_t> frame(
            xcb_get_window_attributes_reply(connection, cookie, &error));
        std::free(error);
        if (!frame || frame->map_state != XCB_MAP_STATE_VIEWABLE) {
            m_frames.erase(window);
            continue;
        }
        // find() gives null once the widget is gone, which counts as closed. The loop goes on
        // after a hit, so that each reply is collected.
        const QWidget* widget = QWidget::find(window);
        shows = shows || !widget || !widget->isVisible();
    }
    return shows;
}

bool X11WindowFrames::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_REPARENT_NOTIFY)
        return false;
    // A window manager puts the program's windows into frames of its own.
    const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
    // A window moved back to the root keeps its entry, since its old frame may still be on screen;
    // a new frame replaces the old.
    if (reparent->parent != m_root && QWidget::find(reparent->window))
        m_frames[reparent->window] = reparent->parent;
    return false;
}

void X11WindowFrames::waitUntilClosedFramesGone(int limitMs)
{
    xcb_connection_t* connection = xcb::connection();
    if (!connection || !closedWindowFramesShow())
        return;
    xcb_connection_t* watcher = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(watcher)) {
        const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        for (const auto& [window, frame] : m_frames)
            xcb_change_window_attributes(watcher, frame, XCB_CW_EVENT_MASK, &structure);
        // A round trip: the server listens for them before the frames are asked about again.
        std::free(xcb_get_input_focus_reply(watcher, xcb_get_input_focus(watcher), nullptr));
        // One deadline covers the whole loop: with a limit of 200 ms and an event after 150, the
        // next poll() gets 50.
        const QDeadlineTimer deadline(limitMs);
        pollfd watched{xcb_get_file_descriptor(watcher), POLLIN, 0};
        while (closedWindowFramesShow() && !deadline.hasExpired()
               && ::poll(&watched, 1, static_cast<int>(deadline.remainingTime())) > 0) {
            // Drained fully, since poll() sees the socket and not the events xcb has already
            // queued.
            while (xcb_generic_event_t* event = xcb_poll_for_event(watcher))
                std::free(event);
            // A closed socket stays readable, so poll() would return at once, over and over, until
            // the deadline.
            if (xcb_connection_has_error(watcher))
                break;
        }
    }
    // xcb_connect() returns an object even when it fails, and that must be released too.
    xcb_disconnect(watcher);
}

void flushX11Requests()
{
    if (xcb_connection_t* connection = xcb::connection())
        xcb_flush(connection);
}

// The application as context object ends the signal connection with it.
void sendX11RequestsBeforeEachWait()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || !xcb::connection())
        return;
    // An empty buffer costs a lock and nothing else.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, QCoreApplication::instance(),
                     [] { flushX11Requests(); });
}

#else

// The same members without X11, so callers need no #if: the owner stays unknown and no frame
// counts as showing.
X11CompositorSelection::X11CompositorSelection(QObject* parent) : QObject(parent) {}
X11CompositorSelection::~X11CompositorSelection() = default;
bool X11CompositorSelection::nativeEventFilter(const QByteArray&, void*, qintptr*) { return false; }

X11WindowFrames::X11WindowFrames() = default;
X11WindowFrames::~X11WindowFrames() = default;
bool X11WindowFrames::closedWindowFramesShow() { return false; }
void X11WindowFrames::waitUntilClosedFramesGone(int) {}
bool X11WindowFrames::nativeEventFilter(const QByteArray&, void*, qintptr*) { return false; }

void flushX11Requests() {}
void sendX11RequestsBeforeEachWait() {}

#endif

}  // namespace ui
