#include "ui/help_window.h"

#include <QKeyEvent>
#include <QPixmap>

#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "platform/qt_text.h"

namespace ui {

namespace {

const char* const CaptionPattern = "Справка по программе \"%s\"";

// Eleven lines, each ended by a lone CR but the last.
const char* const TextPattern =
    "Игра \"%s\"\r"
    "\r"
    "Цель игры:\r"
    "Вычислить Вашу кварлонную тирзелю.\r"
    "\r"
    "Правила игры:\r"
    "После начала игры на игровом поле будет перемещаться синий квадрат. Через некоторое время этот "
    "квадрат перекрасится в красный цвет. Ваша задача состоит в том, что Вы должны щелкнуть кнопкой "
    "мыши по игровому полю после того, когда синий квадрат перекрасится в красный. Время действия "
    "ограничено, и Вы должны \"поторопиться\". Если Вы опоздаете, или щелкнули раньше перекраски, то "
    "проиграли. Время Вашей реакции будет показано с точностью до миллисекунд.\r"
    "\r"
    "Свойства этой программы:\r"
    "Дата создания: 09.06.2013\r"
    "Дата изменения: 09.06.2013";

// The tooltip stays up while the pointer rests on the button.
constexpr int TooltipMs = 1000000;

const char* const ButtonHint = "То же самое, что и кнопка \"OK\"";

// The pattern with its one "%s" replaced by the argument.
std::string FormatOne(const std::string& pattern, const std::string& argument)
{
    std::string result = pattern;
    const std::size_t at = result.find("%s");
    if (at != std::string::npos)
        result.replace(at, 2, argument);
    return result;
}

}  // namespace

QImage HelpPicture()
{
    QImage image(80, 80, QImage::Format_RGB32);
    platform::TCanvas canvas(image);
    canvas.Clear(platform::clWhite);
    canvas.Pen.Color = platform::clBlue;
    canvas.Pen.Width = 2;
    canvas.Brush.Color = platform::clWhite;
    canvas.Rectangle(10, 10, 70, 70);
    canvas.Pen.Width = 1;
    canvas.Brush.Color = platform::clBlue;
    canvas.Rectangle(14, 14, 59, 59);
    return image;
}

HelpWindow::HelpWindow(QWidget* parent) : FixedWindow(parent)
{
    setFrame(WindowFrame::Fixed);
    setClientSize(500, 399);

    emblem = new QLabel(clientArea());
    const QPixmap picture = QPixmap::fromImage(HelpPicture());
    emblem->setPixmap(picture);
    emblem->setGeometry(8, 8, picture.width(), picture.height());

    helpText = new QPlainTextEdit(clientArea());
    helpText->setGeometry(96, 0, 404, 399);
    helpText->setFont(platform::SansFont(16, true));
    helpText->setReadOnly(true);
    helpText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    helpText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    helpText->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    closeButton = new QPushButton(QStringLiteral("Понятно!"), clientArea());
    closeButton->setGeometry(8, 368, 81, 25);
    // It looks like the window's default button, as the only way out; Enter
    // in the text still does not press it (keyPressEvent below).
    closeButton->setDefault(true);
    closeButton->setToolTip(platform::ToQt(ButtonHint));
    closeButton->setToolTipDuration(TooltipMs);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    helpText->setFocus();
    // The caption and text name the application title of this moment.
    const std::string& title = platform::ApplicationTitle;
    setWindowTitle(platform::ToQt(FormatOne(CaptionPattern, title)));
    helpText->setPlainText(platform::ToQtLines(FormatOne(TextPattern, title)));
}

void HelpWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the button only while it has the focus, and then it
    // never gets here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    FixedWindow::keyPressEvent(event);
}

}  // namespace ui
