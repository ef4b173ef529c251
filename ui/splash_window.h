#pragma once
// The splash window: the program's main window. It shows for three seconds,
// hands over to the game window, and after the game window closes it comes
// back and fades out while the closing message blinks; at the end of the
// fade the program ends.

#include <QImage>

#include "ui/fixed_window.h"

class QLabel;
class QTimer;

namespace ui {

class GameWindow;
class WindowFade;

// The title of the frameless splash window: no frame shows it, but window
// lists and tools find the window by it.
inline constexpr char SplashTitle[] = "Form1";

// The splash picture: the title in two coloured lines and two squares,
// 400 x 300 logical pixels at the given device pixel ratio.
QImage splashPicture(qreal devicePixelRatio = 1);

class SplashWindow : public FixedWindow {
    Q_OBJECT
public:
    explicit SplashWindow(GameWindow& gameWindow, QWidget* parent = nullptr);

    // Starts the three seconds before the game window takes over.
    void startCountdown();

    // The splash timer's step: the first hands over to the game window and
    // rests the timer until that window closes; from then on each step
    // lowers the opacity by one, and the step that reaches 0 ends the program.
    void advance();
    void toggleClosingMessage();

    bool fadeStarted() const { return m_fadeStarted; }
    int opacity() const { return m_opacity; }

protected:
    // The splash asks for the keyboard: the hidden key sequence may be typed
    // while it shows.
    void showEvent(QShowEvent* event) override;

private:
    // Hides the splash and shows the game window, an ordinary window.
    void handOver();
    // The game window has closed: the splash comes back, and the first
    // opacity step comes at once.
    void startFade();
    void fadeStep();
    // The window's opacity where the window system applies it; elsewhere
    // the picture and the message are painted at that opacity.
    void showOpacity();

    GameWindow& m_gameWindow;
    QLabel* m_picture;
    // First the three seconds of the splash, then one fade step every 5 ms.
    QTimer* m_fadeTimer;
    QLabel* m_closingLabel;
    QTimer* m_blinkTimer;
    // Once true, a step only fades: the game window is shown once per run.
    bool m_fadeStarted = false;
    int m_opacity = 255;  // of 255
    WindowFade* m_fade;
};

}  // namespace ui
