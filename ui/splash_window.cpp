/*
 * Shows a splash picture, gives way to the game window, and comes back to fade out and end the
 * program. startCountdown() starts m_fadeTimer, whose ticks go to advance(): before the fade they
 * lead to handOver(), once it has begun to fadeStep(), with m_fadeStarted telling the two apart.
 * The game window's finished signal calls startFade(), and the fade's last step quits the
 * application.
 */
#include "ui/splash_window.h"

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include "game/colors.h"
#include "game/field_drawing.h"
#include "game/fonts.h"
#include "platform/application.h"
#include "platform/qt_text.h"
#include "ui/game_window.h"
#include "ui/window_system.h"

namespace ui {

namespace {
constexpr int SplashMs = 3000;
constexpr int FadeStepMs = 5;
constexpr int BlinkMs = 500;
}  // namespace

QImage splashPicture(qreal devicePixelRatio)
{
    // At a ratio of 2 the image holds 800 by 600 pixels, while its logical size stays 400 by 300
    // once the ratio is set on it.
    QImage image(QSize(400, 300) * devicePixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(game::colors::White);
    game::drawSquare(image, 326, 14, game::colors::Blue);
    game::drawSquare(image, 14, 226, game::colors::Red);
    game::drawText(image, {game::colors::Red, game::colors::White, 36, 24, 84, "Кварлонная"});
    game::drawText(image, {game::colors::Blue, game::colors::White, 36, 104, 152, "тирзеля"});
    return image;
}

SplashWindow::SplashWindow(GameWindow& gameWindow, QWidget* parent) : FixedWindow(parent), m_gameWindow(gameWindow)
{
    setFrame(WindowFrame::Splash);
    setWindowTitle(QString::fromLatin1(SplashTitle));
    // The title is the window system's; a screen reader says the game's name.
    setAccessibleName(platform::toQt(platform::ApplicationTitle));
    setClientSize(400, 300);
    m_fade = new WindowFade(this, clientArea());

    m_picture = new QLabel(clientArea());
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setGeometry(0, 0, 400, 300);
    m_picture->setPixmap(QPixmap::fromImage(splashPicture(devicePixelRatioF())));

    m_fadeTimer = new QTimer(this);
    m_fadeTimer->setObjectName(QStringLiteral("fadeTimer"));
    m_fadeTimer->setTimerType(Qt::PreciseTimer);
    m_fadeTimer->setInterval(SplashMs);
    connect(m_fadeTimer, &QTimer::timeout, this, &SplashWindow::advance);

    m_closingLabel = new QLabel(QStringLiteral("Программа закрывается..."), clientArea());
    m_closingLabel->setObjectName(QStringLiteral("closingLabel"));
    m_closingLabel->setFont(game::sansFont(32));
    // The stand-in face runs a little wider than the designed 384 pixels.
    m_closingLabel->setGeometry(8, 144, std::max(384, m_closingLabel->sizeHint().width()), 37);
    QPalette palette = m_closingLabel->palette();
    palette.setColor(QPalette::WindowText, game::colors::Red);
    m_closingLabel->setPalette(palette);
    m_closingLabel->setVisible(false);

    m_blinkTimer = new QTimer(this);
    m_blinkTimer->setObjectName(QStringLiteral("blinkTimer"));
    m_blinkTimer->setTimerType(Qt::PreciseTimer);
    m_blinkTimer->setInterval(BlinkMs);
    connect(m_blinkTimer, &QTimer::timeout, this, &SplashWindow::toggleClosingMessage);
}

void SplashWindow::startCountdown() { m_fadeTimer->start(); }

void SplashWindow::advance()
{
    if (!m_fadeStarted) {
        // While the game window is already visible the tick does nothing, and the timer, still
        // running, asks again 3000 ms later.
        if (!m_gameWindow.isVisible())
            handOver();
        return;
    }
    fadeStep();
}

void SplashWindow::handOver()
{
    // Stopped for as long as the game is open; startFade() starts it again with the short
    // interval.
    m_fadeTimer->stop();
    hide();
    // Connected before the window opens; the single shot keeps a later finished signal from
    // starting the fade anew.
    connect(&m_gameWindow, &QDialog::finished, this, &SplashWindow::startFade, Qt::SingleShotConnection);
    m_gameWindow.showCentred();
    // Without a window manager nobody else gives it the keyboard.
    activate(m_gameWindow);
}

void SplashWindow::startFade()
{
    show();
    m_fadeTimer->setInterval(FadeStepMs);
    m_fadeTimer->start();
    m_blinkTimer->start();
    m_fadeStarted = true;
    // The first step is taken now instead of one interval later.
    fadeStep();
}

void SplashWindow::showEvent(QShowEvent* event)
{
    FixedWindow::showEvent(event);
    activateWindow();
}

void SplashWindow::fadeStep()
{
    if (m_opacity > 0)
        m_opacity -= 1;
    showOpacity();
    // Counted from 255, at one step per 5 ms, zero is reached after about 1.3 seconds.
    if (m_opacity == 0) {
        m_fadeTimer->stop();
        QApplication::quit();
    }
}

// Opacity is counted in steps of 1/255: 51 gives 0.2.
void SplashWindow::showOpacity() { m_fade->setOpacity(m_opacity / 255.0); }

// Runs every 500 ms from startFade() on, so the label, hidden at first, appears half a second into
// the fade.
void SplashWindow::toggleClosingMessage() { m_closingLabel->setVisible(!m_closingLabel->isVisible()); }

}  // namespace ui
