/*
 * Keeps a dialog window wrapped tightly around a client widget of fixed size and places it in the
 * middle of the primary screen. ShowModal centres the window before exec() shows it; if no frame
 * is known by then, m_centrePending stays set and event() centres it a second time, after calling
 * FrameKnown, once the frame has appeared. The client's size drives the window's size through the
 * layout, so sizes are set on the client and not on the window.
 */
#include "platform/widgets/form.h"

#include <algorithm>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/fonts.h"

namespace platform {

TForm::TForm(QWidget* parent) : QDialog(parent), m_client(new QWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window takes the layout's size hint and can't be resized by the user; the client's fixed
    // size and the menu bar decide it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_client);
    SetBorderStyle(BorderStyle::Dialog);
    setFont(SansFont(WindowFontPixels));
}

QMenuBar* TForm::CreateMenuBar()
{
    auto* bar = new QMenuBar(this);
    // A native bar could leave the window; kept inside, its height is counted by the layout.
    bar->setNativeMenuBar(false);
    layout()->setMenuBar(bar);
    return bar;
}

void TForm::SetBorderStyle(BorderStyle style, bool minimizeBox)
{
    Qt::WindowFlags flags = Qt::Dialog;
    switch (style) {
    case BorderStyle::None:
        flags = Qt::Window | Qt::FramelessWindowHint;
        break;
    case BorderStyle::Single:
        flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                | Qt::WindowCloseButtonHint;
        if (minimizeBox)
            flags |= Qt::WindowMinimizeButtonHint;
        break;
    case BorderStyle::Dialog:
        flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                | Qt::WindowCloseButtonHint;
        break;
    }
    // Qt hides a visible window when its flags change, so a style set after showing needs another
    // show.
    setWindowFlags(flags);
}

void TForm::SetClientSize(long long width, long long height)
{
    // Clamped while still long long, so a huge value can't wrap in the cast to int; 0 and negative
    // values become 1.
    const auto limit = [](long long v) { return static_cast<int>(std::clamp<long long>(v, 1, MaxWindowExtent)); };
    m_client->setFixedSize(limit(width), limit(height));
    adjustSize();
}

int TForm::ClientWidth() const { return m_client->width(); }
int TForm::ClientHeight() const { return m_client->height(); }

void TForm::CenterOnScreen()
{
    adjustSize();
    PlaceCentred();
    m_centrePending = !Framed();
}

bool TForm::Framed() const { return frameGeometry().size() != size(); }

void TForm::PlaceCentred()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Before the window manager frames the window its frame is the client.
    const QSize outer = frameGeometry().size().expandedTo(size());
    // On an area 1920 wide starting at 0, an 800 wide window goes to x = 560; one 2000 wide would
    // get -40 and is held at 0.
    const int x = area.x() + std::max(0, (area.width() - outer.width()) / 2);
    const int y = area.y() + std::max(0, (area.height() - outer.height()) / 2);
    // A top-level window's position is that of its frame.
    move(x, y);
}

bool TForm::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    switch (event->type()) {
    // A hidden window drops the second centring, so a later plain show doesn't move it.
    case QEvent::Hide:
        m_centrePending = false;
        break;
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Expose:
        if (m_centrePending && isVisible() && Framed()) {
            // Cleared before the move: the Move event it causes comes back through here and would
            // centre again.
            m_centrePending = false;
            FrameKnown();
            PlaceCentred();
        }
        break;
    default:
        break;
    }
    return handled;
}

int TForm::ShowModal()
{
    CenterOnScreen();
    return exec();
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    // Accepted without action, since QDialog's own handler would reject the dialog.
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

}  // namespace platform
