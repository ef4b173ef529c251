#include "ui/maker_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "platform/qt_text.h"
#include "ui/maker_portrait.h"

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

void MakerWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_escapeHeld = true;
        // The modifiers tell a Shift that went down before the window opened.
        if (event->modifiers().testFlag(Qt::ShiftModifier)) {
            close();
            return;
        }
    } else if (event->key() == Qt::Key_Shift && m_escapeHeld) {
        close();
        return;
    }
    FixedWindow::keyPressEvent(event);
}

void MakerWindow::keyReleaseEvent(QKeyEvent* event)
{
    // An auto-repeated release is followed at once by a press: the key stays held.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat())
        m_escapeHeld = false;
    FixedWindow::keyReleaseEvent(event);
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
