#include "ui/maker_window.h"

#include <cstdlib>
#include <memory>

#include <QPixmap>

#include "platform/keyboard_state.h"
#include "platform/qt_text.h"
#include "ui/maker_portrait.h"

namespace ui {

const char* const MakerName = "Ярослав Кварлонов";

const char* const MakerAboutText =
    "На этой фотографии — я, Ярослав Кварлонов.\r"
    "\r"
    "«Кварлонную тирзелю» мы сделали небольшой командой: один рисовал квадраты, "
    "другой ловил миллисекунды, третий спорил о шрифтах.\r"
    "\r"
    "Спасибо, что нашли эту дверцу!";

namespace {

std::function<void(MakerWindow&)> g_showMakerWindow;

constexpr int ButtonBottomGap = 10;
constexpr int TextMargin = 8;

bool Held(int virtualKey) { return std::abs(platform::GetKeyState(virtualKey)) > 1; }

}  // namespace

MakerWindow::MakerWindow(QWidget* parent)
    : FixedWindow(parent),
      portrait(new QLabel(clientArea())),
      aboutText(new QLabel(clientArea())),
      closeButton(new QPushButton(clientArea())),
      closeKeysTimer(new QTimer(this))
{
    setFrame(WindowFrame::Dialog);
    const QPixmap picture = QPixmap::fromImage(MakerPortrait());
    setClientHeight(picture.height());
    setWindowTitle(platform::ToQt(MakerName));
    portrait->setPixmap(picture);
    portrait->resize(picture.size());
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    closeButton->setText(QStringLiteral("Исчезни!"));
    aboutText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    aboutText->setWordWrap(true);
    aboutText->setText(platform::ToQtLines(MakerAboutText));
    layOut();

    closeKeysTimer->setTimerType(Qt::PreciseTimer);
    closeKeysTimer->setInterval(CloseKeysIntervalMs);
    connect(closeKeysTimer, &QTimer::timeout, this, &MakerWindow::watchCloseKeys);
    closeKeysTimer->start();
}

void MakerWindow::layOut()
{
    const int frameWidth = frameGeometry().width() - width();
    setClientWidth(MakerWindowWidth - frameWidth);
    portrait->move(clientWidth() - portrait->width(), 0);
    closeButton->setGeometry(portrait->x() / 2 - MakerButtonWidth / 2,
                             clientHeight() - MakerButtonHeight - ButtonBottomGap, MakerButtonWidth,
                             MakerButtonHeight);
    aboutText->setGeometry(TextMargin, TextMargin, portrait->x() - 2 * TextMargin, closeButton->y() - 2 * TextMargin);
}

void MakerWindow::frameKnown() { layOut(); }

void MakerWindow::watchCloseKeys()
{
    if (Held(platform::VK_ESCAPE) && Held(platform::VK_SHIFT))
        close();
}

void ShowMakerWindow()
{
    auto window = std::make_unique<MakerWindow>();
    if (g_showMakerWindow)
        g_showMakerWindow(*window);
    else
        window->execCentred();
}

void SetMakerWindowShowingForTest(std::function<void(MakerWindow&)> show) { g_showMakerWindow = std::move(show); }

}  // namespace ui
