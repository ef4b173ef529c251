/*
 * Paints rectangles, text and fills into an image owned elsewhere. Each drawing method leaves a
 * null image alone, and after painting reports its area to MarkChanged, which widens one pending
 * rectangle and advances the generation. TakeChangedRect hands that rectangle over and resets it,
 * but not the generation.
 */
#include "platform/canvas.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

#include "platform/fonts.h"
#include "platform/qt_text.h"

namespace platform {

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    // Corners may come in any order. QRect includes both of its corner points, hence the -1: x
    // from 10 to 20 covers pixels 10 to 19, and equal x values give an empty rectangle.
    const QRect outer = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                              QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
    if (outer.isEmpty() || m_image.isNull())
        return;
    QPainter p(&m_image);
    const int w = std::max(Pen.Width, 1);
    p.fillRect(outer, ToQColor(Pen.Color));
    const QRect inner = outer.adjusted(w, w, -w, -w);
    // A rectangle 4 pixels wide with a pen of 2 has no inside left and stays all pen colour.
    if (inner.isValid())
        p.fillRect(inner, ToQColor(Brush.Color));
    MarkChanged(outer);
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    if (m_image.isNull())
        return;
    const QFont font = SansFont(PointsToPixels(Font.Size));
    const QFontMetrics metrics(font);
    const QString q = ToQt(text);
    const QRect cell(x, y, metrics.horizontalAdvance(q), metrics.height());
    QPainter p(&m_image);
    p.fillRect(cell, ToQColor(Brush.Color));
    p.setFont(font);
    p.setPen(ToQColor(Font.Color));
    p.drawText(QPoint(x, y + metrics.ascent()), q);
    // Glyphs may overhang their advance a little (italics, kerning).
    MarkChanged(cell.adjusted(-2, 0, 2, 0));
}

void TCanvas::Clear(TColor color)
{
    if (m_image.isNull())
        return;
    m_image.fill(ToQColor(color));
    MarkChanged(m_image.rect());
}

QRect TCanvas::TakeChangedRect()
{
    // Text may reach past the image, so the clipping is done here once for all calls.
    const QRect r = m_changed & m_image.rect();
    m_changed = QRect();
    return r;
}

void TCanvas::MarkChanged(const QRect& r)
{
    m_changed |= r;
    ++m_generation;
}

}  // namespace platform
