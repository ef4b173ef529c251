#include "ui/window_system.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include <QAccessibleWidget>
#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#if TIRZELYA_XCB
#include <poll.h>
#include <xcb/xfixes.h>

#include "ui/xcb_connection.h"
#endif

namespace ui {

namespace {

// How long the screen beneath a window about to show may wait for a window
// manager to take away the frame of a window that has just closed.
constexpr int FrameGoneMs = 100;

bool platformIs(const char* name) { return QGuiApplication::platformName().startsWith(QLatin1String(name)); }

#if TIRZELYA_XCB
struct DefaultScreen {
    int number = 0;
    xcb_window_t root = XCB_NONE;
};

// The X screen of Qt's connection: Qt opens the display DISPLAY names, on
// the screen it names.
DefaultScreen defaultScreen(xcb_connection_t* connection)
{
    DefaultScreen screen;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen.number))
        std::free(host);
    else
        screen.number = 0;
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen.number && roots.rem; ++i)
        xcb_screen_next(&roots);
    if (roots.rem)
        screen.root = roots.data->root;
    return screen;
}

// True while a window manager's frame of one of the program's windows that
// is no longer visible still shows (`frames`: the last frame of each). It
// takes the frame away a moment after the window closes. Forgets the
// frames gone.
bool closedWindowFramesShow(xcb_connection_t* connection, std::map<std::uint32_t, std::uint32_t>& frames)
{
    std::vector<std::pair<std::uint32_t, xcb_get_window_attributes_cookie_t>> asked;
    for (const auto& [window, frame] : frames)
        asked.emplace_back(window, xcb_get_window_attributes(connection, frame));
    bool shows = false;
    for (const auto& [window, cookie] : asked) {
        // A frame destroyed is an error to take here, or Qt reports it.
        xcb_generic_error_t* error = nullptr;
        const xcb::Reply<xcb_get_window_attributes_reply_t> frame(
            xcb_get_window_attributes_reply(connection, cookie, &error));
        std::free(error);
        if (!frame || frame->map_state != XCB_MAP_STATE_VIEWABLE) {
            frames.erase(window);
            continue;
        }
        const QWidget* widget = QWidget::find(window);
        shows = shows || !widget || !widget->isVisible();
    }
    return shows;
}

// Waits until no closed window's frame shows or the time is up, asleep in
// poll() on a connection of its own, where the frames' unmap and destroy
// events wake it; Qt's connection, read by Qt's own thread, is only asked.
void waitUntilClosedFramesGone(xcb_connection_t* connection, std::map<std::uint32_t, std::uint32_t>& frames)
{
    if (!closedWindowFramesShow(connection, frames))
        return;
    xcb_connection_t* watcher = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(watcher)) {
        const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        for (const auto& [window, frame] : frames)
            xcb_change_window_attributes(watcher, frame, XCB_CW_EVENT_MASK, &structure);
        // A round trip: the server listens for them before the frames are asked about again.
        std::free(xcb_get_input_focus_reply(watcher, xcb_get_input_focus(watcher), nullptr));
        const QDeadlineTimer deadline(FrameGoneMs);
        pollfd watched{xcb_get_file_descriptor(watcher), POLLIN, 0};
        while (closedWindowFramesShow(connection, frames) && !deadline.hasExpired()
               && ::poll(&watched, 1, static_cast<int>(deadline.remainingTime())) > 0) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(watcher))
                std::free(event);
            if (xcb_connection_has_error(watcher))
                break;
        }
    }
    xcb_disconnect(watcher);
}
#endif

// The role of a dialog class shown as an ordinary window.
QAccessibleInterface* windowRole(const QString&, QObject* object)
{
    auto* dialog = qobject_cast<QDialog*>(object);
    if (!dialog || !dialog->isWindow())
        return nullptr;
    const Qt::WindowType type = dialog->windowType();
    if (type != Qt::Window && type != Qt::SplashScreen)
        return nullptr;
    return new QAccessibleWidget(dialog, QAccessible::Window);
}

}  // namespace

FadeMethod fadeMethod(QStringView platformName, bool compositorRuns)
{
    if (platformName == u"xcb")
        return compositorRuns ? FadeMethod::WindowOpacity : FadeMethod::PaintedOnBackdrop;
    if (platformName == u"windows" || platformName == u"cocoa")
        return FadeMethod::WindowOpacity;
    return FadeMethod::PaintedOnTransparentGround;
}

CompositorWatch::CompositorWatch(QObject* parent) : QObject(parent)
{
#if TIRZELYA_XCB
    xcb_connection_t* connection = xcb::connection();
    if (!connection)
        return;
    const DefaultScreen screen = defaultScreen(connection);
    if (screen.root == XCB_NONE)
        return;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen.number);
    const xcb_intern_atom_cookie_t atomAsked =
        xcb_intern_atom(connection, false, static_cast<std::uint16_t>(name.size()), name.constData());
    // Qt has looked for the extension already; its answer is kept.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    const bool follow = xfixes && xfixes->present;
    const xcb_xfixes_query_version_cookie_t versionAsked =
        follow ? xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION)
               : xcb_xfixes_query_version_cookie_t{};
    const xcb::Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(connection, atomAsked, nullptr));
    const xcb::Reply<xcb_xfixes_query_version_reply_t> version(
        follow ? xcb_xfixes_query_version_reply(connection, versionAsked, nullptr) : nullptr);
    if (!atom)
        return;
    if (version) {
        // Asked for before the owner, so no change after the answer is missed.
        m_root = screen.root;
        m_selection = atom->atom;
        m_notifyType = static_cast<std::uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
        xcb_xfixes_select_selection_input(connection, m_root, m_selection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        qGuiApp->installNativeEventFilter(this);
    }
    const xcb::Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    if (owner)
        m_runs = owner->owner != XCB_NONE;
#endif
}

CompositorWatch::~CompositorWatch()
{
#if TIRZELYA_XCB
    if (!m_selection)
        return;
    if (xcb_connection_t* connection = xcb::connection())
        xcb_xfixes_select_selection_input(connection, m_root, m_selection, 0);
#endif
}

bool CompositorWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    Q_UNUSED(result);
#if TIRZELYA_XCB
    if (!m_notifyType || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != m_notifyType)
        return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->window == m_root && notify->selection == m_selection)
        m_runs = notify->owner != XCB_NONE;
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    // Qt follows the same selection for itself.
    return false;
}

WindowFade::WindowFade(QWidget* window, QWidget* picture)
    : QObject(window), m_window(window), m_picture(picture), m_compositor(new CompositorWatch(this))
{
    // X11 never needs a transparent ground, and there it shows black
    // where no compositing manager runs.
    if (method() == FadeMethod::PaintedOnTransparentGround)
        window->setAttribute(Qt::WA_TranslucentBackground);
    window->installEventFilter(this);
#if TIRZELYA_XCB
    if (xcb_connection_t* connection = xcb::connection()) {
        m_root = defaultScreen(connection).root;
        qGuiApp->installNativeEventFilter(this);
    }
#endif
}

FadeMethod WindowFade::method() const
{
    return fadeMethod(QGuiApplication::platformName(), m_compositor->compositorRuns());
}

void WindowFade::setOpacity(qreal level)
{
    if (method() == FadeMethod::WindowOpacity) {
        if (m_painted)
            m_painted->setOpacity(1);
        m_window->setWindowOpacity(level);
        return;
    }
    // Only where it was set: elsewhere asking prints a warning.
    if (m_window->windowOpacity() < 1)
        m_window->setWindowOpacity(1);
    if (!m_painted) {
        m_painted = new QGraphicsOpacityEffect(m_picture);
        m_picture->setGraphicsEffect(m_painted);
    }
    m_painted->setOpacity(level);
}

bool WindowFade::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::Show && !event->spontaneous()) {
        // Qt sends it before the window maps: the screen still shows what
        // the window is about to cover.
        m_backdrop = method() == FadeMethod::PaintedOnBackdrop ? screenBeneath() : QPixmap();
    } else if (event->type() == QEvent::Paint && m_painted && !m_backdrop.isNull()) {
        // The picture is painted over it at the opacity.
        QPainter painter(m_window);
        painter.drawPixmap(m_window->rect(), m_backdrop);
    }
    return false;
}

QPixmap WindowFade::screenBeneath()
{
    QScreen* screen = m_window->screen();
    if (!screen)
        return {};
#if TIRZELYA_XCB
    // A window that has just closed is no backdrop. A window manager that
    // does not answer costs this much once.
    if (xcb_connection_t* connection = xcb::connection())
        waitUntilClosedFramesGone(connection, m_frames);
#endif
    const QRect area = m_window->frameGeometry().translated(-screen->geometry().topLeft());
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
}

bool WindowFade::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    Q_UNUSED(result);
#if TIRZELYA_XCB
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_REPARENT_NOTIFY)
        return false;
    // A window manager puts the program's windows into frames of its own.
    const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
    if (reparent->parent != m_root && QWidget::find(reparent->window))
        m_frames[reparent->window] = reparent->parent;
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false;
}

bool windowSystemPlacesWindows() { return platformIs("wayland"); }

QWidget* ownerWindowOf(const QWidget* dialog)
{
    QWidget* active = QApplication::activeWindow();
    if (active && active != dialog)
        return active;
    QWidget* owner = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == dialog || !window->isVisible() || !window->isWindow() || window->windowType() == Qt::Popup
            || window->windowType() == Qt::ToolTip)
            continue;
        if (owner)
            return nullptr;
        owner = window;
    }
    return owner;
}

namespace {

// The window system keeps window over owner: both get their native windows first.
void setTransientParent(QWidget& window, QWidget& owner)
{
    window.winId();
    owner.winId();
    window.windowHandle()->setTransientParent(owner.windowHandle());
}

}  // namespace

void keepOverOwner(QWidget* dialog)
{
    if (!windowSystemPlacesWindows())
        return;
    if (QWidget* owner = ownerWindowOf(dialog))
        setTransientParent(*dialog, *owner);
}

QPoint centredIn(const QRect& area, QSize outer)
{
    return {area.x() + std::max(0, (area.width() - outer.width()) / 2),
            area.y() + std::max(0, (area.height() - outer.height()) / 2)};
}

QPoint fittedIn(const QRect& area, const QRect& frame)
{
    const auto fit = [](int at, int extent, int areaAt, int areaExtent) {
        return std::max(areaAt, std::min(at, areaAt + areaExtent - extent));
    };
    return {fit(frame.x(), frame.width(), area.x(), area.width()),
            fit(frame.y(), frame.height(), area.y(), area.height())};
}

bool fitsIn(const QRect& area, QSize outer) { return outer.width() <= area.width() && outer.height() <= area.height(); }

void keepOver(QWidget& window, QWidget& owner)
{
    setTransientParent(window, owner);
    if (windowSystemPlacesWindows())
        return;
    // Before the window manager frames it the window's frame is taken to be
    // as wide as the owner's.
    const QRect ownerFrame = owner.frameGeometry();
    const QSize margins = ownerFrame.size() - owner.size();
    QRect frame({}, window.size() + margins);
    frame.moveCenter(ownerFrame.center());
    const QScreen* screen = owner.screen() ? owner.screen() : QGuiApplication::primaryScreen();
    QPoint place = screen ? fittedIn(screen->availableGeometry(), frame) : frame.topLeft();
    // A made native window is moved by its client's corner, and until the
    // window manager frames it Qt knows no frame around it.
    if (window.frameGeometry() == window.geometry())
        place += owner.geometry().topLeft() - ownerFrame.topLeft();
    window.move(place);
}

void installWindowRoles() { QAccessible::installFactory(windowRole); }

}  // namespace ui
