#include "ui/splash_window.h"

#include <algorithm>

#include <QApplication>
#include <QPixmap>

#include "game/field_drawing.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "ui/game_window.h"

namespace ui {

SplashState Splash;

namespace {
constexpr int SplashMs = 3000;
constexpr int FadeStepMs = 5;
constexpr int BlinkMs = 500;
}  // namespace

QImage SplashPicture()
{
    QImage image(400, 300, QImage::Format_RGB32);
    platform::TCanvas canvas(image);
    canvas.Clear(platform::clWhite);
    game::DrawSquare(canvas, 326, 14, platform::clBlue);
    game::DrawSquare(canvas, 14, 226, platform::clRed);
    canvas.Brush.Color = platform::clWhite;
    canvas.Font.Size = 36;
    canvas.Font.Color = platform::clRed;
    canvas.TextOut(24, 84, "Кварлонная");
    canvas.Font.Color = platform::clBlue;
    canvas.TextOut(104, 152, "тирзеля");
    return image;
}

SplashWindow::SplashWindow(GameWindow& gameWindow, QWidget* parent) : FixedWindow(parent), m_gameWindow(gameWindow)
{
    setFrame(WindowFrame::Frameless);
    setWindowTitle(QString::fromLatin1(SplashTitle));
    setClientSize(400, 300);

    picture = new QLabel(clientArea());
    picture->setGeometry(0, 0, 400, 300);
    picture->setPixmap(QPixmap::fromImage(SplashPicture()));

    fadeTimer = new QTimer(this);
    fadeTimer->setTimerType(Qt::PreciseTimer);
    fadeTimer->setInterval(SplashMs);
    connect(fadeTimer, &QTimer::timeout, this, &SplashWindow::onFadeTimer);

    closingLabel = new QLabel(QStringLiteral("Программа закрывается..."), clientArea());
    closingLabel->setFont(platform::SansFont(32));
    // The stand-in face runs a little wider than the designed 384 pixels.
    closingLabel->setGeometry(8, 144, std::max(384, closingLabel->sizeHint().width()), 37);
    QPalette palette = closingLabel->palette();
    palette.setColor(QPalette::WindowText, platform::ToQColor(platform::clRed));
    closingLabel->setPalette(palette);
    closingLabel->setVisible(false);

    blinkTimer = new QTimer(this);
    blinkTimer->setTimerType(Qt::PreciseTimer);
    blinkTimer->setInterval(BlinkMs);
    connect(blinkTimer, &QTimer::timeout, this, &SplashWindow::blink);

    Splash.FadeStarted = false;
}

void SplashWindow::onFadeTimer()
{
    if (!Splash.FadeStarted && !m_gameWindow.isVisible()) {
        fadeTimer->stop();
        hide();
        m_gameWindow.execCentred();
        show();
        fadeTimer->setInterval(FadeStepMs);
        fadeTimer->start();
        blinkTimer->start();
        Splash.FadeStarted = true;
    }
    if (Splash.Opacity > 0)
        Splash.Opacity -= 1;
    setWindowOpacity(Splash.Opacity / 255.0);
    if (Splash.Opacity == 0) {
        fadeTimer->stop();
        QApplication::quit();
    }
}

void SplashWindow::blink() { closingLabel->setVisible(!closingLabel->isVisible()); }

}  // namespace ui
