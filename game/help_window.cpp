/*
 * Builds the help window from a drawn picture, a read-only text and a button that closes it. The
 * constructor creates the controls with provisional texts, then FormCreate puts the application
 * title into the caption and text patterns through FormatOne. A title set after that does not
 * reach the window. Key presses that come to the window itself pass through keyPressEvent, which
 * swallows Enter and hands the rest to the base class.
 */
#include "game/help_window.h"

#include <QKeyEvent>
#include <QPixmap>

#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "platform/qt_text.h"

namespace game {

TForm4* Form4 = nullptr;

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

const char* const ButtonHint = "То же самое, что и кнопка \"OK\"";

// The pattern with its one "%s" replaced by the argument.
std::string FormatOne(const std::string& pattern, const std::string& argument)
{
    // The argument is inserted as plain text and not scanned, so a "%" in the title stays as it
    // is. A pattern without "%s" comes back unchanged.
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
    // A QImage made from a size alone has undefined pixels, so the whole area is filled before the
    // shapes are drawn.
    canvas.Clear(platform::clWhite);
    canvas.Pen.Color = platform::clBlue;
    canvas.Pen.Width = 2;
    canvas.Brush.Color = platform::clWhite;
    // The white-filled frame has to come first: it spans 10 to 70 and would cover the blue square,
    // which spans 14 to 59.
    canvas.Rectangle(10, 10, 70, 70);
    canvas.Pen.Width = 1;
    canvas.Brush.Color = platform::clBlue;
    canvas.Rectangle(14, 14, 59, 59);
    return image;
}

TForm4::TForm4(QWidget* parent) : TForm(parent)
{
    SetBorderStyle(platform::BorderStyle::Single);
    setWindowTitle(QStringLiteral("Form4"));
    setFont(platform::SansFont(11));
    SetClientSize(500, 399);

    Image1 = new QLabel(Client());
    const QPixmap picture = QPixmap::fromImage(HelpPicture());
    Image1->setPixmap(picture);
    // The label takes its size from the picture, so a change in HelpPicture needs no second change
    // here.
    Image1->setGeometry(8, 8, picture.width(), picture.height());

    Memo1 = new QPlainTextEdit(Client());
    Memo1->setGeometry(96, 0, 404, 399);
    Memo1->setFont(platform::SansFont(16, true));
    Memo1->setReadOnly(true);
    // The flags follow setReadOnly because that call sets flags of its own. With these the text
    // can be selected by keyboard as well as by mouse, but not edited.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setPlainText(QStringLiteral("Memo1"));

    Button1 = new QPushButton(QStringLiteral("Понятно!"), Client());
    Button1->setGeometry(8, 368, 81, 25);
    Button1->setToolTip(platform::ToQt(ButtonHint));
    Button1->setToolTipDuration(platform::HintHidePause());
    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);

    // With the focus on the text, the arrow and page keys work there at once, and Enter does not
    // press the button.
    Memo1->setFocus();
    FormCreate();
}

void TForm4::FormCreate()
{
    // Memo1 must already exist here, so the constructor calls this last.
    const std::string& title = platform::ApplicationTitle();
    setWindowTitle(platform::ToQt(FormatOne(CaptionPattern, title)));
    Memo1->setPlainText(platform::ToQtLines(FormatOne(TextPattern, title)));
}

void TForm4::Button1Click() { close(); }

void TForm4::keyPressEvent(QKeyEvent* event)
{
    // The button is neither default nor cancel: Enter presses it only while
    // it has the focus, and then it never gets here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting the event keeps Enter from travelling on to the base class or a parent widget.
        event->accept();
        return;
    }
    TForm::keyPressEvent(event);
}

}  // namespace game
