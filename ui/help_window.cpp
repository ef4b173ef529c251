#include "ui/help_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include "game/colors.h"
#include "game/field_drawing.h"
#include "game/fonts.h"
#include "platform/application.h"
#include "platform/qt_text.h"

namespace ui {

namespace {

// %1 is the application title.
const char* const CaptionPattern = "Справка по программе \"%1\"";

// Eleven lines.
const char* const TextPattern =
    "Игра \"%1\"\n"
    "\n"
    "Цель игры:\n"
    "Вычислить Вашу кварлонную тирзелю.\n"
    "\n"
    "Правила игры:\n"
    "После начала игры на игровом поле будет перемещаться синий квадрат. Через некоторое время этот "
    "квадрат перекрасится в красный цвет. Ваша задача состоит в том, что Вы должны щелкнуть кнопкой "
    "мыши по игровому полю после того, когда синий квадрат перекрасится в красный. Время действия "
    "ограничено, и Вы должны \"поторопиться\". Если Вы опоздаете, или щелкнули раньше перекраски, то "
    "проиграли. Время Вашей реакции будет показано с точностью до миллисекунд.\n"
    "\n"
    "Свойства этой программы:\n"
    "Дата создания: 09.06.2013\n"
    "Дата изменения: 09.06.2013";

// The tooltip stays up while the pointer rests on the button.
constexpr int TooltipMs = 1000000;

const char* const ButtonHint = "То же самое, что и кнопка \"OK\"";

}  // namespace

QImage helpPicture(qreal devicePixelRatio)
{
    using namespace game::colors;
    QImage image(QSize(80, 80) * devicePixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(White);
    game::drawRectangle(image, 10, 10, 70, 70, Blue, 2, White);
    game::drawRectangle(image, 14, 14, 59, 59, Blue, 1, Blue);
    return image;
}

HelpWindow::HelpWindow(QWidget* parent) : FixedWindow(parent)
{
    setFrame(WindowFrame::Fixed);
    setClientSize(500, 399);

    m_emblem = new QLabel(clientArea());
    m_emblem->setObjectName(QStringLiteral("emblem"));
    const QPixmap picture = QPixmap::fromImage(helpPicture(devicePixelRatioF()));
    m_emblem->setPixmap(picture);
    m_emblem->setGeometry(QRect(QPoint(8, 8), picture.deviceIndependentSize().toSize()));

    m_helpText = new QPlainTextEdit(clientArea());
    m_helpText->setObjectName(QStringLiteral("helpText"));
    // A screen reader names the text it reads, line by line, from the first.
    m_helpText->setAccessibleName(QStringLiteral("Справка"));
    m_helpText->setGeometry(96, 0, 404, 399);
    m_helpText->setFont(game::sansFont(16, true));
    m_helpText->setReadOnly(true);
    m_helpText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_helpText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_helpText->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    m_closeButton = new QPushButton(QStringLiteral("Понятно!"), clientArea());
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setGeometry(8, 368, 81, 25);
    // Neither the default nor the cancel button: it looks like any other
    // button while the text has the focus, and Enter there leaves it alone.
    m_closeButton->setDefault(false);
    m_closeButton->setAutoDefault(false);
    m_closeButton->setToolTip(platform::toQt(ButtonHint));
    m_closeButton->setToolTipDuration(TooltipMs);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    m_helpText->setFocus();
    // The caption and text name the application title of this moment.
    const QString title = platform::toQt(platform::ApplicationTitle);
    setWindowTitle(QString::fromUtf8(CaptionPattern).arg(title));
    m_helpText->setPlainText(QString::fromUtf8(TextPattern).arg(title));
}

void HelpWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the button only while it has the focus; a button that
    // is not a default one leaves Enter to its window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (m_closeButton->hasFocus())
            m_closeButton->click();
        return;
    }
    FixedWindow::keyPressEvent(event);
}

}  // namespace ui
