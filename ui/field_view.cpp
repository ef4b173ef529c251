#include "ui/field_view.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

#include "platform/qt_text.h"

namespace ui {

FieldView::FieldView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("field"));
    setAccessibleName(QStringLiteral("Игровое поле"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FieldView::setBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    if (m_image.deviceIndependentSize().toSize() != size()) {
        m_image = QImage();
        remakeImage();
    }
}

void FieldView::remakeImage()
{
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(game::FieldColor);
    if (!m_image.isNull() && !image.isNull()) {
        QPainter painter(&image);
        painter.drawImage(QRectF(QPointF(0, 0), m_image.deviceIndependentSize()), m_image);
    }
    m_image = image;
    m_changed = QRect();
}

void FieldView::record(const QRect& changed)
{
    m_changed |= changed;
    ++m_drawCount;
}

void FieldView::drawSquare(int x, int y, const QColor& colour) { record(game::drawSquare(m_image, x, y, colour)); }

void FieldView::drawScreen(const std::vector<game::ScreenText>& texts)
{
    record(game::drawScreen(m_image, texts));
    QStringList lines;
    for (const game::ScreenText& text : texts)
        lines << platform::toQt(text.text);
    describe(lines.join(u'\n'));
}

void FieldView::describe(const QString& description)
{
    if (description == accessibleDescription())
        return;
    setAccessibleDescription(description);
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void FieldView::showChanges()
{
    const QRect changed = pendingChanges();
    m_changed = QRect();
    if (!changed.isEmpty())
        repaint(changed);
}

void FieldView::clear()
{
    describe(QString());
    m_image.fill(game::FieldColor);
    m_changed = QRect();
    ++m_drawCount;
    repaint();
}

void FieldView::paintEvent(QPaintEvent* event)
{
    // The window may have moved to a screen of another scale.
    if (m_image.devicePixelRatio() != devicePixelRatioF())
        remakeImage();
    const QRect target = event->rect();
    const qreal ratio = m_image.devicePixelRatio();
    const QRectF source(QPointF(target.topLeft()) * ratio, QSizeF(target.size()) * ratio);
    QPainter painter(this);
    painter.drawImage(QRectF(target), m_image, source);
}

void FieldView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit pressed(event->timestamp());
}

}  // namespace ui
