#include "ui/window_system.h"

#include <algorithm>

#include <QAccessibleWidget>
#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "ui/x11_window_system.h"

namespace ui {

namespace {

// How long the screen beneath a window about to show may wait for a window
// manager to take away the frame of a window that has just closed.
constexpr int FrameGoneMs = 100;

bool platformIs(const char* name) { return QGuiApplication::platformName().startsWith(QLatin1String(name)); }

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

CompositorWatch::CompositorWatch(QObject* parent) : QObject(parent), m_selection(new X11CompositorSelection(this)) {}

CompositorWatch::~CompositorWatch() = default;

bool CompositorWatch::compositorRuns() const
{
    // Where the server cannot tell, the window's opacity is asked for.
    return !m_selection->known() || m_selection->owner() != 0;
}

WindowFade::WindowFade(QWidget* window, QWidget* picture)
    : QObject(window), m_window(window), m_picture(picture), m_compositor(new CompositorWatch(this))
{
    // X11 never needs a transparent ground, and there it shows black
    // where no compositing manager runs.
    if (method() == FadeMethod::PaintedOnTransparentGround)
        window->setAttribute(Qt::WA_TranslucentBackground);
    window->installEventFilter(this);
}

WindowFade::~WindowFade() = default;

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
        // Each step reaches the compositor as it is made, not with the
        // window's next paint.
        flushX11Requests();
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
    // A window that has just closed is no backdrop. A window manager that
    // does not answer costs this much once.
    m_frames.waitUntilClosedFramesGone(FrameGoneMs);
    const QRect area = m_window->frameGeometry().translated(-screen->geometry().topLeft());
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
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
