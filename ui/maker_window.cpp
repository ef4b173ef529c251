#include "ui/maker_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "platform/qt_text.h"
#include "ui/maker_portrait.h"
#include "ui/window_system.h"

namespace ui {

const char* const MakerName = "Ярослав Кварлонов";

const char* const MakerAboutText = "На этой фотографии — я, Ярослав Кварлонов.\n"
                                   "\n"
                                   "«Кварлонную тирзелю» мы сделали небольшой командой: один рисовал квадраты, "
                                   "другой ловил миллисекунды, третий спорил о шрифтах.\n"
                                   "\n"
                                   "Спасибо, что нашли эту дверцу!";

namespace {

constexpr int ButtonBottomGap = 10;
constexpr int TextMargin = 8;

}  // namespace

MakerWindow::MakerWindow(QWidget* parent)
    : FixedWindow(parent), m_portrait(new QLabel(clientArea())), m_aboutText(new QLabel(clientArea())),
      m_closeButton(new QPushButton(clientArea()))
{
    m_portrait->setObjectName(QStringLiteral("portrait"));
    m_aboutText->setObjectName(QStringLiteral("aboutText"));
    m_closeButton->setObjectName(QStringLiteral("closeButton"));

    setFrame(WindowFrame::Dialog);
    const QPixmap picture = QPixmap::fromImage(makerPortrait());
    setClientHeight(picture.height());
    setWindowTitle(platform::toQt(MakerName));
    m_portrait->setPixmap(picture);
    m_portrait->resize(picture.size());
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    m_closeButton->setText(QStringLiteral("Исчезни!"));
    m_aboutText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_aboutText->setWordWrap(true);
    m_aboutText->setText(platform::toQt(MakerAboutText));
    layOut();
}

void MakerWindow::layOut()
{
    const int frameWidth = frameGeometry().width() - width();
    setClientWidth(MakerWindowWidth - frameWidth);
    m_portrait->move(clientWidth() - m_portrait->width(), 0);
    m_closeButton->setGeometry(m_portrait->x() / 2 - MakerButtonWidth / 2,
                               clientHeight() - MakerButtonHeight - ButtonBottomGap, MakerButtonWidth,
                               MakerButtonHeight);
    m_aboutText->setGeometry(TextMargin, TextMargin, m_portrait->x() - 2 * TextMargin,
                             m_closeButton->y() - 2 * TextMargin);
}

void MakerWindow::frameKnown() { layOut(); }

void MakerWindow::showEvent(QShowEvent* event)
{
    FixedWindow::showEvent(event);
    qApp->installEventFilter(this);
}

void MakerWindow::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    m_escapeHeld = false;
    FixedWindow::hideEvent(event);
}

bool MakerWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // A key event travels up from the focused widget and is seen at each
        // step: what it does here is the same each time.
        return closingKey(*static_cast<QKeyEvent*>(event));
    case QEvent::Show:
        if (watched != this && watched->isWidgetType())
            staysOnTop(*static_cast<QWidget*>(watched));
        break;
    default:
        break;
    }
    return false;
}

bool MakerWindow::closingKey(const QKeyEvent& key)
{
    if (key.type() == QEvent::KeyRelease) {
        // An auto-repeated release is followed at once by a press: the key stays held.
        if (key.key() == Qt::Key_Escape && !key.isAutoRepeat())
            m_escapeHeld = false;
        return false;
    }
    // The modifiers tell a Shift that went down before the window opened.
    const bool closes = key.key() == Qt::Key_Escape ? key.modifiers().testFlag(Qt::ShiftModifier)
                                                    : key.key() == Qt::Key_Shift && m_escapeHeld;
    if (key.key() == Qt::Key_Escape)
        m_escapeHeld = true;
    if (closes)
        close();
    // Escape is half of the chord: taken here, so that the name prompt, were
    // it the window with the keyboard, does not take it as its cancel.
    return key.key() == Qt::Key_Escape;
}

void MakerWindow::staysOnTop(QWidget& shown)
{
    const Qt::WindowType type = shown.windowType();
    if (!shown.isWindow() || (type != Qt::Window && type != Qt::Dialog && type != Qt::SplashScreen)
        || windowSystemPlacesWindows())
        return;
    // The Show event comes before the window is mapped and before its opener
    // raises it: raised once all that is done. A window shown modal after it
    // keeps the keyboard; any other is one this window blocks.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            return;
        raise();
        if (QApplication::activeModalWidget() == this)
            activateWindow();
    });
}

void showMakerWindow(std::function<void()> closed)
{
    auto* window = new MakerWindow;
    QObject::connect(window, &QDialog::finished, window, [window, closed = std::move(closed)] {
        window->deleteLater();
        if (closed)
            closed();
    });
    openModal(*window);
}

}  // namespace ui
