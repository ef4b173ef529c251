/*
 * Paints a portrait into an image of fixed size with hard-coded coordinates. The order of painting
 * is the order of depth: sky and squares first, then body, neck, collar and badge, then the head
 * with hair, glasses and features over it. Pen and brush stay set from one shape to the next, so
 * moving a step can change how later ones look.
 */
#include "ui/maker_portrait.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace ui {
namespace {

// Leaves its pen and brush set on the painter, so the caller must choose its own before drawing
// anything else.
void drawGameSquare(QPainter& p, int x, int y, const QColor& color)
{
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.setBrush(color);
    p.drawRect(x, y, 14, 14);
}

}  // namespace

QImage makerPortrait()
{
    QImage image(PortraitWidth, PortraitHeight, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // A new QImage holds undefined pixels; this fill covers them all.
    QLinearGradient sky(0, 0, 0, PortraitHeight);
    sky.setColorAt(0.0, QColor(38, 62, 120));
    sky.setColorAt(1.0, QColor(116, 170, 196));
    p.fillRect(image.rect(), sky);

    // The game's squares drifting behind the sitter.
    drawGameSquare(p, 14, 22, QColor(0, 0, 255));
    drawGameSquare(p, 172, 40, QColor(255, 0, 0));
    drawGameSquare(p, 24, 150, QColor(255, 0, 0));
    drawGameSquare(p, 166, 132, QColor(0, 0, 255));

    const QColor skin(236, 196, 160);
    const QColor skinShade(214, 168, 132);
    const QColor hair(70, 44, 30);
    const QColor sweater(46, 110, 72);

    // Shoulders and sweater.
    QPainterPath body;
    body.moveTo(18, PortraitHeight);
    body.cubicTo(22, 200, 56, 186, 102, 184);
    body.cubicTo(148, 186, 182, 200, 188, PortraitHeight);
    body.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(sweater);
    p.drawPath(body);

    // Neck and collar.
    p.setBrush(skinShade);
    // Reaches down to y = 190 under the collar and up to y = 150, where the head, whose lower edge
    // is at 108 + 50 = 158, covers its top.
    p.drawRect(88, 150, 28, 40);
    QPainterPath collar;
    collar.moveTo(80, 184);
    collar.lineTo(102, 210);
    collar.lineTo(124, 184);
    collar.lineTo(116, 182);
    collar.lineTo(102, 198);
    collar.lineTo(88, 182);
    collar.closeSubpath();
    p.setBrush(QColor(236, 236, 228));
    p.drawPath(collar);

    // The red square as a badge on the chest.
    p.setBrush(QColor(255, 0, 0));
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.drawRect(136, 214, 16, 16);

    // Head with ears.
    p.setPen(Qt::NoPen);
    p.setBrush(skin);
    p.drawEllipse(QPointF(64, 112), 9, 14);
    p.drawEllipse(QPointF(140, 112), 9, 14);
    // The centre lies up and to the left of the head's own centre (102, 108), so the light seems
    // to fall from there.
    QRadialGradient face(QPointF(94, 96), 60);
    face.setColorAt(0.0, skin.lighter(106));
    face.setColorAt(1.0, skin);
    p.setBrush(face);
    p.drawEllipse(QPointF(102, 108), 38, 50);

    // Hair: a swept fringe.
    QPainterPath hairPath;
    hairPath.moveTo(63, 108);
    hairPath.cubicTo(56, 58, 88, 44, 108, 48);
    hairPath.cubicTo(138, 50, 150, 76, 141, 108);
    // The last three curves run back from right to left and form the fringe's lower edge over the
    // forehead.
    hairPath.cubicTo(136, 86, 124, 78, 112, 76);
    hairPath.cubicTo(98, 86, 80, 84, 72, 80);
    hairPath.cubicTo(68, 88, 66, 98, 63, 108);
    p.setBrush(hair);
    p.drawPath(hairPath);

    // Eyebrows, glasses and eyes.
    p.setPen(QPen(hair, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(78, 92, 94, 90);
    p.drawLine(110, 90, 126, 92);
    p.setPen(QPen(QColor(30, 30, 40), 2));
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(QPointF(87, 106), 13, 11);
    p.drawEllipse(QPointF(117, 106), 13, 11);
    p.drawLine(100, 105, 104, 105);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 60, 90));
    p.drawEllipse(QPointF(88, 107), 3.5, 3.5);
    p.drawEllipse(QPointF(118, 107), 3.5, 3.5);

    // Nose and a slight smile.
    p.setPen(QPen(skinShade.darker(115), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(102, 112, 99, 128);
    p.drawLine(99, 128, 105, 129);
    p.setPen(QPen(QColor(150, 70, 60), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: 200 to 340
    // degrees passes the bottom at 270, which makes the smile.
    p.drawArc(QRectF(88, 128, 28, 16), 200 * 16, 140 * 16);

    // The painter must let go of the image before it is handed out.
    p.end();
    return image;
}

}  // namespace ui
