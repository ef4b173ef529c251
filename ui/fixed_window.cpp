#include "ui/fixed_window.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "game/fonts.h"
#include "storage/game_parameters.h"
#include "ui/window_system.h"

namespace ui {

namespace {

// Esc in a menu dropped down from the keyboard leaves the bar holding the
// keys, the menu's title lit; a game pressed with Space has them back at once.
void leaveMenuBar(QMenuBar& bar)
{
    if (!bar.activeAction())
        return;
    for (const QAction* item : bar.actions()) {
        if (item->menu() && item->menu()->isVisible())
            return;
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &escape);
}

}  // namespace

FixedWindow::FixedWindow(QWidget* parent) : QDialog(parent), m_client(new QWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_client);
    setFrame(WindowFrame::Dialog);
    setFont(game::sansFont(game::WindowFontPixels));
}

QMenuBar* FixedWindow::createMenuBar()
{
    auto* bar = new QMenuBar(this);
    bar->setNativeMenuBar(false);
    layout()->setMenuBar(bar);
    // F10 drops the first menu down, as in the desktops' own programs.
    auto* openMenu = new QAction(this);
    openMenu->setObjectName(QStringLiteral("openMenuAction"));
    openMenu->setShortcut(QKeySequence(Qt::Key_F10));
    addAction(openMenu);
    connect(openMenu, &QAction::triggered, bar, [bar] {
        const QList<QAction*> menus = bar->actions();
        if (menus.isEmpty())
            return;
        for (QAction* item : menus) {
            if (QMenu* menu = item->menu())
                connect(
                    menu, &QMenu::aboutToHide, bar,
                    [bar] { QTimer::singleShot(0, bar, [bar] { leaveMenuBar(*bar); }); }, Qt::SingleShotConnection);
        }
        bar->setActiveAction(menus.first());
    });
    return bar;
}

void FixedWindow::setFrame(WindowFrame style, bool minimizeBox)
{
    Qt::WindowFlags flags = Qt::Dialog;
    switch (style) {
    case WindowFrame::Splash:
        flags = Qt::SplashScreen | Qt::FramelessWindowHint;
        break;
    case WindowFrame::Fixed:
        flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                | Qt::WindowCloseButtonHint;
        if (minimizeBox)
            flags |= Qt::WindowMinimizeButtonHint;
        break;
    case WindowFrame::Dialog:
        flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                | Qt::WindowCloseButtonHint;
        break;
    }
    setWindowFlags(flags);
}

namespace {

// A window's backing store grows with its size, and what no screen can show
// needs no pixels: a client is cut to the screens' virtual size, so its memory
// stays within the screens' device pixels whatever a hand-edited settings file
// asks for. The limit never falls below the game window of the largest field
// the settings dialog accepts (with the 300 pixels beside it), so every size
// the dialog makes stays whole on a smaller screen. Children keep their sizes:
// the field's motion and drawing still span the whole field.
QSize largestClient()
{
    QSize limit(storage::FieldWidthBounds.upper + 300, storage::FieldHeightBounds.upper);
    for (const QScreen* screen : QGuiApplication::screens())
        limit = limit.expandedTo(screen->virtualGeometry().size());
    return limit.boundedTo(QSize(platform::MaxWindowExtent, platform::MaxWindowExtent));
}

}  // namespace

void FixedWindow::setClientSize(long long width, long long height)
{
    const QSize largest = largestClient();
    const auto limit = [](long long v, int most) { return static_cast<int>(std::clamp<long long>(v, 1, most)); };
    const QSize before = m_client->size();
    m_client->setFixedSize(limit(width, largest.width()), limit(height, largest.height()));
    adjustSize();
    if (!isVisible())
        return;
    // A Wayland window cannot move itself, and sway grows a floating window
    // in place, past the output's edge: mapped anew, it is placed anew.
    if (windowSystemPlacesWindows()) {
        if (m_client->size() != before && windowModality() == Qt::NonModal) {
            hide();
            show();
        }
        return;
    }
    // Grown in place, the window could reach past the screen's edge.
    keepOnScreen();
}

int FixedWindow::clientWidth() const { return m_client->width(); }
int FixedWindow::clientHeight() const { return m_client->height(); }

bool FixedWindow::fitsScreen(QSize client) const
{
    const QRect area = availableArea();
    return area.isEmpty() || fitsIn(area, client + (outerSize() - m_client->size()));
}

void FixedWindow::centreOnScreen()
{
    adjustSize();
    placeCentred();
    m_centrePending = !framed();
}

bool FixedWindow::framed() const { return frameGeometry().size() != size(); }

QRect FixedWindow::availableArea() const
{
    const QScreen* screen = isVisible() && this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QSize FixedWindow::outerSize() const
{
    // Before the window manager frames the window its frame is the client.
    return frameGeometry().size().expandedTo(size());
}

void FixedWindow::placeCentred()
{
    const QRect area = availableArea();
    if (area.isEmpty())
        return;
    // A top-level window's position is that of its frame.
    move(centredIn(area, outerSize()));
}

void FixedWindow::keepOnScreen()
{
    const QRect area = availableArea();
    if (area.isEmpty() || windowSystemPlacesWindows())
        return;
    const QRect frame(frameGeometry().topLeft(), outerSize());
    const QPoint place = fittedIn(area, frame);
    if (place != frame.topLeft())
        move(place);
}

bool FixedWindow::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    switch (event->type()) {
    case QEvent::Hide:
        m_centrePending = false;
        break;
    case QEvent::WindowStateChange:
        // Qt's own Wayland title bar (as on weston) draws a maximise button
        // whatever the window asks for: on a fixed-size window it does nothing.
        if (windowState().testFlag(Qt::WindowMaximized))
            setWindowState(windowState() & ~Qt::WindowMaximized);
        break;
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Expose:
        if (m_centrePending && isVisible() && framed()) {
            m_centrePending = false;
            frameKnown();
            placeCentred();
        }
        break;
    default:
        break;
    }
    return handled;
}

void FixedWindow::showCentred()
{
    centreOnScreen();
    show();
}

void FixedWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Alt+F4 acts as the close box even where no window manager binds it.
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier
        && windowFlags().testFlag(Qt::WindowCloseButtonHint)) {
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void openModal(QDialog& dialog, QWidget* from)
{
    const QPointer<QWidget> origin = from ? from : QApplication::activeWindow();
    dialog.setWindowModality(Qt::ApplicationModal);
    keepOverOwner(&dialog);
    if (auto* window = qobject_cast<FixedWindow*>(&dialog))
        window->centreOnScreen();
    QObject::connect(
        &dialog, &QDialog::finished, &dialog,
        [&dialog, origin] {
            // The window it came from, or else the one still waiting for an answer.
            QWidget* back = origin && origin->isVisible() ? origin.data() : QApplication::activeModalWidget();
            if (!back)
                back = ownerWindowOf(&dialog);
            if (back)
                activate(*back);
        },
        Qt::SingleShotConnection);
    dialog.show();
}

void activate(QWidget& window)
{
    window.raise();
    window.activateWindow();
}

}  // namespace ui
