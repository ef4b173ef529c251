#pragma once
// The splash window: the program's main window. It shows for three seconds,
// hands over to the game window, and after the game window closes it comes
// back and fades out while the closing message blinks.

#include <QImage>
#include <QLabel>
#include <QTimer>

#include "platform/form.h"

namespace app {

struct SplashUnitState {
    bool FadeStarted = false;
    int AlphaBlendValue = 255;
};

extern SplashUnitState Splash;

// The splash picture: the title in two coloured lines and two squares.
QImage SplashPicture();

class TForm1 : public platform::TForm {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    QLabel* Image1;
    QTimer* Timer1;
    QLabel* Label1;
    QTimer* Timer2;

    void Timer1Timer();
    void Timer2Timer();

private:
    void FormCreate();
};

}  // namespace app
