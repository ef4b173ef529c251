/*
 * Keeps the label's face in an image and copies parts of it to the screen on paint events; the
 * canvas's changed rectangle tells RepaintChanged which part is out of date.
 */
#include "platform/widgets/paint_label.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform {

TPaintLabel::TPaintLabel(QWidget* parent, TColor color) : QWidget(parent), m_color(color), m_canvas(m_image)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintLabel::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    if (m_image.size() != size()) {
        // A new QImage holds undefined pixels until it is cleared.
        m_image = QImage(size(), QImage::Format_RGB32);
        m_canvas.Clear(m_color);
        m_canvas.TakeChangedRect();
    }
}

void TPaintLabel::RepaintNow()
{
    m_canvas.Clear(m_color);
    // The full repaint covers this change, so its rectangle is dropped and the next RepaintChanged
    // shows only later drawing.
    m_canvas.TakeChangedRect();
    repaint();
}

void TPaintLabel::RepaintChanged()
{
    const QRect changed = m_canvas.TakeChangedRect();
    if (!changed.isEmpty())
        repaint(changed);
}

void TPaintLabel::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.drawImage(event->rect(), m_image, event->rect());
}

void TPaintLabel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (OnMouseDown)
        OnMouseDown();
}

}  // namespace platform
