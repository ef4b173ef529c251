/*
 * Polls the keyboard for the hidden sequence and, once it is complete, shows a window with a
 * painted portrait, a text and a closing button. A tFotoAutor plays one of two parts:
 * CreateWatcher makes one that runs WatchKeys on a timer, and CreateMakerWindow makes a separate
 * one that owns the window. BuildMakerWindow takes the picture from a temporary TNewForm and
 * returns only when the showing has ended. Both parts poll with timers, so they need a running Qt
 * event loop.
 */
#include "common/maker_window.h"

#include <algorithm>
#include <cstdlib>

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

#include "platform/fonts.h"
#include "platform/keyboard_state.h"
#include "platform/qt_text.h"

namespace common {

const char* const MakerName = "Ярослав Кварлонов";

const char* const MakerPersonalText =
    "На этой фотографии — я, Ярослав Кварлонов.\r"
    "\r"
    "«Кварлонную тирзелю» мы сделали небольшой командой: один рисовал квадраты, "
    "другой ловил миллисекунды, третий спорил о шрифтах.\r"
    "\r"
    "Спасибо, что нашли эту дверцу!";

// Set only while BuildMakerWindow runs, which creates the form and deletes it again.
TNewForm* NewForm = nullptr;
tFotoAutor* KeySequenceWatcher = nullptr;

namespace {

// When set, it is called in place of ShowModal. It should return only when done with the window,
// as BuildMakerWindow goes on to its clean-up right after.
std::function<void(tFotoAutor&)> g_showMakerWindow;

constexpr int WindowFontPixels = 11;
constexpr int ButtonBottomGap = 10;
constexpr int TextMargin = 8;

// In the Win32 convention bit 0 is the toggle state and a pressed key gives a negative value: 0
// and 1 count as not held, -127 and -128 as held.
bool Held(int virtualKey) { return std::abs(platform::GetKeyState(virtualKey)) > 1; }

void DrawGameSquare(QPainter& p, int x, int y, const QColor& color)
{
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.setBrush(color);
    p.drawRect(x, y, 14, 14);
}

}  // namespace

// Painted back to front, each shape covering the ones before it. Apart from the sky and the lower
// edge of the body, the coordinates are fixed pixels, so changing the portrait's size does not
// scale the figure.
QImage MakerPortrait()
{
    QImage image(PortraitWidth, PortraitHeight, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, PortraitHeight);
    sky.setColorAt(0.0, QColor(38, 62, 120));
    sky.setColorAt(1.0, QColor(116, 170, 196));
    // A new QImage holds undefined pixels; this first fill covers them all.
    p.fillRect(image.rect(), sky);

    // The game's squares drifting behind the sitter.
    DrawGameSquare(p, 14, 22, QColor(0, 0, 255));
    DrawGameSquare(p, 172, 40, QColor(255, 0, 0));
    DrawGameSquare(p, 24, 150, QColor(255, 0, 0));
    DrawGameSquare(p, 166, 132, QColor(0, 0, 255));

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
    // The centre lies up and to the left of the head's own (102, 108), so the light seems to come
    // from there.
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
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: from 200 over
    // 140 to 340 degrees, the lower curve of the ellipse.
    p.drawArc(QRectF(88, 128, 28, 16), 200 * 16, 140 * 16);

    p.end();
    return image;
}

// The label and the client area take the picture's exact size; BuildMakerWindow reads its window
// height and picture from this label.
TNewForm::TNewForm(QWidget* parent) : TForm(parent)
{
    setWindowTitle(QStringLiteral("NewForm"));
    Image1 = new QLabel(Client());
    const QPixmap picture = QPixmap::fromImage(MakerPortrait());
    Image1->setPixmap(picture);
    Image1->setGeometry(0, 0, picture.width(), picture.height());
    SetClientSize(picture.width(), picture.height());
}

// The timer belongs to the application and its callback holds a plain pointer to this object, so
// the connection must be cut before the object is freed; Destroy does that.
std::unique_ptr<tFotoAutor> tFotoAutor::CreateWatcher()
{
    std::unique_ptr<tFotoAutor> self(new tFotoAutor);
    self->WatcherTimer = new QTimer(QCoreApplication::instance());
    self->WatcherTimer->setTimerType(Qt::PreciseTimer);
    self->m_watchConnection =
        QObject::connect(self->WatcherTimer, &QTimer::timeout, [watcher = self.get()] { watcher->WatchKeys(); });
    self->WatcherTimer->setInterval(WatchIntervalMs);
    // Starting before the fields below are set does no harm: timeouts come from the event loop,
    // which cannot run until this returns.
    self->WatcherTimer->start();
    self->SequenceFlags.fill(false);
    self->LastKeyMoment = platform::Now();
    return self;
}

// Position 7 is index 6, the key '7', so either that key or VK_NUMPAD0 + 7 will do. Letters have
// no second key.
bool tFotoAutor::PositionKeyHeld(int position) const
{
    const int key = SequenceKeys[static_cast<std::size_t>(position - 1)];
    if (position < FirstDigitPosition)
        return Held(key);
    return Held(key) || Held(platform::VK_NUMPAD0 + (key - '0'));
}

void tFotoAutor::WatchKeys()
{
    // The letter first: it is a table lookup, while Shift asks the display.
    if (Held(ArmingKey) && Held(platform::VK_SHIFT)) {
        SequenceFlags[0] = true;
        LastKeyMoment = platform::Now();
    }

    // Reached on idle ticks too, where clearing again changes nothing. An accepted key that stays
    // held renews LastKeyMoment below, so the five seconds run from its release.
    if (platform::Now() >= LastKeyMoment + platform::MsSpan(SequenceTimeoutMs)) {
        SequenceFlags.fill(false);
        return;
    }

    // Each test sees the flags set before it in the same tick.
    for (int k = 1; k <= SequenceLength; ++k) {
        const bool earlierAccepted =
            std::all_of(SequenceFlags.begin(), SequenceFlags.begin() + k, [](bool f) { return f; });
        // Without the arming chord SequenceFlags[0] is false and no position passes. Keys held
        // together can be accepted in one tick, if all before them are.
        if (PositionKeyHeld(k) && earlierAccepted) {
            SequenceFlags[static_cast<std::size_t>(k)] = true;
            LastKeyMoment = platform::Now();
        }
    }

    if (std::all_of(SequenceFlags.begin(), SequenceFlags.end(), [](bool f) { return f; })) {
        SequenceFlags.fill(false);
        // The window's own event loop would keep firing this timer, so it rests until the window
        // is done. The flags are cleared first, so watching resumes from the start.
        WatcherTimer->stop();
        CreateMakerWindow().reset();
        WatcherTimer->start();
    }
}

// By the time this returns the window has been shown and the showing has ended; the result is only
// left to be released.
std::unique_ptr<tFotoAutor> tFotoAutor::CreateMakerWindow()
{
    std::unique_ptr<tFotoAutor> self(new tFotoAutor);
    self->BuildMakerWindow();
    return self;
}

void tFotoAutor::BuildMakerWindow()
{
    // Never shown here: it only supplies the height and the picture.
    NewForm = new TNewForm;
    MakerForm = new platform::TForm;
    MakerPicture = new QLabel(MakerForm->Client());
    MakerText = new QLabel(MakerForm->Client());
    MakerButton = new QPushButton(MakerForm->Client());
    CloseKeyTimer = new QTimer(QCoreApplication::instance());

    MakerForm->SetBorderStyle(platform::BorderStyle::Dialog);
    MakerForm->setFont(platform::SansFont(WindowFontPixels));
    MakerForm->SetClientHeight(NewForm->Image1->height());
    // The width is the outer one; the frame is known only once the window
    // system has framed the window, and is 0 before that.
    const int frameWidth = MakerForm->frameGeometry().width() - MakerForm->width();
    MakerForm->SetClientWidth(MakerWindowWidth - frameWidth);
    MakerForm->setWindowTitle(platform::ToQt(MakerName));

    const QPixmap picture = NewForm->Image1->pixmap();
    MakerPicture->setPixmap(picture);
    MakerPicture->resize(picture.size());
    // The picture sits at the right edge, so its x is also the width of the strip left for text
    // and button. With a client width of 500 and a picture 200 wide, that is 300.
    MakerPicture->move(MakerForm->ClientWidth() - MakerPicture->width(), 0);

    QObject::connect(MakerButton, &QPushButton::clicked, [this] { CloseMakerWindow(); });
    MakerButton->resize(MakerButtonWidth, MakerButtonHeight);
    // Centres the button in that strip: at 300 and a button 100 wide, x is 100. The next line sets
    // the height.
    MakerButton->move(MakerPicture->x() / 2 - MakerButton->width() / 2, MakerButton->y());
    MakerButton->move(MakerButton->x(), MakerForm->ClientHeight() - MakerButton->height() - ButtonBottomGap);
    MakerButton->setText(QStringLiteral("Исчезни!"));

    MakerText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    MakerText->setWordWrap(true);
    // Needs picture and button in place. A strip of 300 gives a text width of 284, with 8 free on
    // each side, and the text ends 8 above the button.
    MakerText->setGeometry(TextMargin, TextMargin, MakerPicture->x() - 2 * TextMargin,
                           MakerButton->y() - 2 * TextMargin);
    MakerText->setText(platform::ToQtLines(MakerPersonalText));

    CloseKeyTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(CloseKeyTimer, &QTimer::timeout, [this] { WatchCloseKeys(); });
    CloseKeyTimer->setInterval(WatchIntervalMs);
    CloseKeyTimer->start();

    if (g_showMakerWindow)
        g_showMakerWindow(*this);
    else
        MakerForm->ShowModal();

    // The label in the window has its own QPixmap, so it does not depend on this form.
    delete NewForm;
    NewForm = nullptr;
}

// Only closes the form. It is called from the button's and the timer's signals, so deleting is
// left to Destroy.
void tFotoAutor::CloseMakerWindow()
{
    if (MakerForm)
        MakerForm->close();
}

void tFotoAutor::WatchCloseKeys()
{
    // Escape is tested first, so Shift is asked for only while Escape is held.
    if (Held(platform::VK_ESCAPE) && Held(platform::VK_SHIFT))
        CloseMakerWindow();
}

void tFotoAutor::Destroy()
{
    // Deleting the form deletes its child labels and button too, so their pointers are only
    // cleared. The close timer belongs to the application and needs its own delete.
    delete MakerForm;
    MakerForm = nullptr;
    MakerPicture = nullptr;
    MakerButton = nullptr;
    MakerText = nullptr;
    delete CloseKeyTimer;
    CloseKeyTimer = nullptr;
    // The watcher's timer stays with the application, but must not call a
    // freed watcher.
    QObject::disconnect(m_watchConnection);
}

// An empty function brings ShowModal back.
void SetMakerWindowShowing(std::function<void(tFotoAutor&)> show) { g_showMakerWindow = std::move(show); }

}  // namespace common
