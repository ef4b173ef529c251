/*
 * Keeps the game field as an image plus the list of drawing steps that can still show in it.
 * Drawing changes both and widens a pending rectangle; showChanges() then paints that rectangle
 * from the image. The image covers no more of the field than the screens can show, so when the
 * window moves or its scale changes it is rebuilt by replaying the steps in order. Beside the
 * pixels the widget holds two texts for screen readers: a description of what is drawn, and a name
 * that tell() changes and announces.
 */
#include "ui/field_view.h"

#include <algorithm>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QStringList>

#include "platform/qt_text.h"
#include "ui/accessibility_bridge.h"

namespace ui {

namespace {

// An animation, a role screen readers present, where a plain widget would be
// a filler that they pass over.
class FieldAccessible : public QAccessibleWidget {
public:
    explicit FieldAccessible(FieldView* field) : QAccessibleWidget(field, QAccessible::Animation) {}

    QString text(QAccessible::Text kind) const override
    {
        const auto* field = static_cast<const FieldView*>(widget());
        if (kind == QAccessible::Name)
            return field->spokenName();
        if (kind == QAccessible::Description)
            return field->description();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* fieldAccessible(const QString&, QObject* object)
{
    // Qt offers its factories objects of other classes too; null leaves those to the other
    // factories.
    auto* field = qobject_cast<FieldView*>(object);
    return field ? new FieldAccessible(field) : nullptr;
}

}  // namespace

FieldView::FieldView(QWidget* parent) : QWidget(parent)
{
    // A static local is initialised once, so further fields do not install the factory again.
    static const bool accessibleInstalled = (QAccessible::installFactory(fieldAccessible), true);
    Q_UNUSED(accessibleInstalled);
    setObjectName(QStringLiteral("field"));
    // Only a focused object's changes are read aloud. A click gives the focus
    // back; Tab has nothing else to move it to.
    setFocusPolicy(Qt::ClickFocus);
    // Qt no longer clears the background first, so paintEvent() has to fill every pixel it is
    // asked for.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FieldView::setBounds(int left, int top, int width, int height)
{
    const QSize before = size();
    setGeometry(left, top, width, height);
    // A new size starts a new field in the field's colour.
    if (size() != before || m_image.isNull()) {
        m_steps.clear();
        m_changed = QRect();
        remakeImage(wantedPart());
    }
}

QRect FieldView::wantedPart() const
{
    QSize screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens = screens.expandedTo(screen->virtualGeometry().size());
    // Never larger than the field, which keeps the upper bounds of the clamps below from going
    // negative.
    const QSize part = screens.isValid() ? size().boundedTo(screens) : size();
    QPoint origin = heldPart().topLeft();
    if (const QScreen* shownOn = screen()) {
        const QRect desktop = shownOn->virtualGeometry();
        // The desktop in field coordinates, cut to the field. The held origin stays while the
        // image still covers this, which spares a rebuild on small moves.
        const QRect inView = rect() & QRect(mapFromGlobal(desktop.topLeft()), desktop.size());
        if (!inView.isEmpty() && !QRect(origin, part).contains(inView))
            origin = inView.topLeft();
    }
    // With a field 5000 wide and a desktop 1920 wide, a view starting at 4000 gives origin 3080,
    // and the part still reaches the right edge.
    origin.setX(std::clamp(origin.x(), 0, width() - part.width()));
    origin.setY(std::clamp(origin.y(), 0, height() - part.height()));
    return {origin, part};
}

// In field units. Rounding undoes that of the pixel size: 1001 at scale 1.25 is stored as 1251
// pixels, which gives 1000.8 and so 1001 again.
QRect FieldView::heldPart() const { return {m_image.offset(), m_image.deviceIndependentSize().toSize()}; }

void FieldView::followScreen()
{
    const QRect held = heldPart();
    const QRect wanted = wantedPart();
    const bool rescaled = m_image.devicePixelRatio() != devicePixelRatioF();
    // Every paint comes through here, so the usual case must end without a rebuild.
    if (wanted == held && !rescaled)
        return;
    remakeImage(wanted);
    if (rescaled)
        m_changed = QRect();
    else
        update(QRegion(wanted).subtracted(held));
}

void FieldView::remakeImage(const QRect& part)
{
    const qreal ratio = devicePixelRatioF();
    QImage image(part.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.setOffset(part.topLeft());
    image.fill(game::FieldColor);
    // Order matters: later steps cover earlier ones. Steps stay in field coordinates; the image's
    // offset accounts for the part.
    for (const Step& step : m_steps)
        drawStep(image, step);
    m_image = image;
}

void FieldView::drawStep(QImage& image, const Step& step)
{
    // Text steps are stored with an invalid colour, which tells them from squares.
    if (step.squareColour.isValid())
        game::drawSquare(image, step.area.x(), step.area.y(), step.squareColour);
    else
        game::drawText(image, step.text);
}

void FieldView::record(const QRect& changed)
{
    // The union is a bounding rectangle, so it may also take in unchanged pixels between two
    // changes.
    m_changed |= changed;
    ++m_drawCount;
}

void FieldView::drawSquare(int x, int y, const QColor& colour)
{
    // Only the steps that still show are kept: the square hides those wholly
    // under it, and erasing where nothing was drawn changes nothing.
    const QRect area = game::squareArea(x, y);
    std::erase_if(m_steps, [&area](const Step& earlier) { return area.contains(earlier.area); });
    // A red square erased at the same place leaves no step: the red one is dropped above and the
    // erasing one is not stored, so repeated rounds do not lengthen the list.
    const bool changesNothing = colour == game::FieldColor
                                && std::none_of(m_steps.begin(), m_steps.end(),
                                                [&area](const Step& earlier) { return area.intersects(earlier.area); });
    if (!changesNothing)
        m_steps.push_back({area, colour});
    record(game::drawSquare(m_image, x, y, colour));
}

void FieldView::drawScreen(const std::vector<game::ScreenText>& texts)
{
    for (const game::ScreenText& text : texts)
        m_steps.push_back({game::textArea(text), QColor(), text});
    record(game::drawScreen(m_image, texts));
    describe(texts);
}

QString screenDescription(const std::vector<game::ScreenText>& texts)
{
    QStringList lines;
    for (const game::ScreenText& text : texts)
        lines << platform::toQt(text.text);
    return lines.join(u'\n');
}

void FieldView::describe(const std::vector<game::ScreenText>& texts) { describe(screenDescription(texts)); }

void FieldView::describe(const QString& description) { m_description = description; }

void FieldView::tell(const QString& text)
{
    // Done even for a repeated text, since drawScreen() or clear() may have replaced the
    // description meanwhile.
    if (!text.isEmpty())
        describe(text);
    if (text == m_told)
        return;
    // Set before the announcement, which has the new name read back through spokenName(). An empty
    // text silently restores the default name, so the same text told after it is announced again.
    m_told = text;
    if (!text.isEmpty())
        announceNameChange(this);
}

QString FieldView::spokenName() const { return m_told.isEmpty() ? QStringLiteral("Игровое поле") : m_told; }

void FieldView::showChanges()
{
    const QRect changed = pendingChanges();
    // Reset first, because repaint() runs paintEvent() before it returns.
    m_changed = QRect();
    if (!changed.isEmpty())
        repaint(changed);
}

void FieldView::clear()
{
    // The told name is left as it is; only the description goes with the picture.
    describe(QString());
    m_steps.clear();
    m_image.fill(game::FieldColor);
    m_changed = QRect();
    ++m_drawCount;
    repaint();
}

bool FieldView::eventFilter(QObject* watched, QEvent* event)
{
    // Moving the window may bring another part of the field into view.
    if (watched == window() && event->type() == QEvent::Move)
        followScreen();
    return QWidget::eventFilter(watched, event);
}

void FieldView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Installed again, a filter is still called once.
    window()->installEventFilter(this);
    followScreen();
}

void FieldView::paintEvent(QPaintEvent* event)
{
    // The window may have moved to a screen of another scale or size.
    followScreen();
    // Read after followScreen(), which may have replaced the image.
    const QRect held = heldPart();
    const QRect target = event->rect();
    QPainter painter(this);
    // Only what no screen shows lies outside the image.
    for (const QRect& unheld : QRegion(target).subtracted(held))
        painter.fillRect(unheld, game::FieldColor);
    const QRect shown = target & held;
    if (shown.isEmpty())
        return;
    const qreal ratio = m_image.devicePixelRatio();
    // The source is in image pixels, the target in field units: at scale 1.5, with the image
    // starting at 200, a strip at 300 that is 100 wide is read from pixel 150, 150 wide.
    const QRectF source(QPointF(shown.topLeft() - held.topLeft()) * ratio, QSizeF(shown.size()) * ratio);
    painter.drawImage(QRectF(shown), m_image, source);
}

void FieldView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Passes on the event's own time stamp, so a delay in handling the press does not alter it.
    emit pressed(event->timestamp());
}

}  // namespace ui
