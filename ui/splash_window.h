#pragma once
// The splash window: the program's main window. It shows for three seconds,
// hands over to the game window, and after the game window closes it comes
// back and fades out while the closing message blinks; at the end of the
// fade the program ends.

#include <QImage>
#include <QLabel>
#include <QTimer>

#include "ui/fixed_window.h"

namespace ui {

class GameWindow;

// The title of the frameless splash window: no frame shows it, but window
// lists and tools find the window by it.
inline constexpr char SplashTitle[] = "Form1";

struct SplashState {
    bool FadeStarted = false;
    int Opacity = 255;  // of 255
};

extern SplashState Splash;

// The splash picture: the title in two coloured lines and two squares.
QImage SplashPicture();

class SplashWindow : public FixedWindow {
    Q_OBJECT
public:
    explicit SplashWindow(GameWindow& gameWindow, QWidget* parent = nullptr);

    QLabel* picture;
    // First the three seconds of the splash, then one fade step every 5 ms.
    QTimer* fadeTimer;
    QLabel* closingLabel;
    QTimer* blinkTimer;

    void onFadeTimer();
    void blink();

private:
    GameWindow& m_gameWindow;
};

}  // namespace ui
