/*
 * Shows the splash picture, runs the game window from a timer tick, then fades out and quits the
 * application. Timer1 drives both phases: its first tick, after SplashMs, opens game::Form2 and
 * goes on once ShowModal returns; later ticks, FadeStepMs apart, lower Splash.AlphaBlendValue
 * until it reaches 0. Timer2 meanwhile blinks Label1. The constructor only sets the intervals, so
 * Timer1 has to be started from outside, with game::Form2 already set.
 */
#include "app/splash_window.h"

#include <algorithm>

#include <QApplication>
#include <QPixmap>

#include "game/field_drawing.h"
#include "game/game_window.h"
#include "platform/canvas.h"
#include "platform/fonts.h"

namespace app {

SplashUnitState Splash;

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

TForm1::TForm1(QWidget* parent) : TForm(parent)
{
    SetBorderStyle(platform::BorderStyle::None);
    setWindowTitle(QStringLiteral("Form1"));
    setFont(platform::SansFont(11));
    SetClientSize(400, 300);

    Image1 = new QLabel(Client());
    Image1->setGeometry(0, 0, 400, 300);
    Image1->setPixmap(QPixmap::fromImage(SplashPicture()));

    Timer1 = new QTimer(this);
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    // Made after Image1 under the same parent, so it lies above the picture.
    Label1 = new QLabel(QStringLiteral("Программа закрывается..."), Client());
    Label1->setFont(platform::SansFont(32));
    // The stand-in face runs a little wider than the designed 384 pixels.
    Label1->setGeometry(8, 144, std::max(384, Label1->sizeHint().width()), 37);
    Label1->setStyleSheet(QStringLiteral("color: #ff0000; background: transparent;"));
    Label1->setVisible(false);

    Timer2 = new QTimer(this);
    Timer2->setTimerType(Qt::PreciseTimer);
    Timer2->setInterval(BlinkMs);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);

    FormCreate();
}

void TForm1::FormCreate()
{
    Timer1->setInterval(SplashMs);
    Splash.FadeStarted = false;
}

void TForm1::Timer1Timer()
{
    if (!Splash.FadeStarted && !game::Form2->isVisible()) {
        // Stopped for as long as ShowModal runs, so no tick can enter this method again meanwhile.
        Timer1->stop();
        hide();
        game::Form2->ShowModal();
        show();
        Timer1->setInterval(FadeStepMs);
        Timer1->start();
        Timer2->start();
        Splash.FadeStarted = true;
    }
    // The call that comes back from the game already takes the value from 255 to 254. Another 254
    // ticks of 5 ms follow, so the fade lasts about 1.3 s; Label1 appears at 0.5 s and goes at 1
    // s.
    if (Splash.AlphaBlendValue > 0)
        Splash.AlphaBlendValue -= 1;
    setWindowOpacity(Splash.AlphaBlendValue / 255.0);
    if (Splash.AlphaBlendValue == 0) {
        Timer1->stop();
        QApplication::quit();
    }
}

void TForm1::Timer2Timer() { Label1->setVisible(!Label1->isVisible()); }

}  // namespace app
