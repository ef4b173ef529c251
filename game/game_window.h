#pragma once
// The game window: the field, two status labels, the menu and the 50 ms
// game timer. Rounds live in game_rules; this class connects them.

#include <QLabel>
#include <QTimer>

#include <cstdint>
#include <vector>

#include "game/field_drawing.h"
#include "platform/form.h"
#include "platform/paint_label.h"

class QAction;
class QMenu;

namespace game {

class TForm2 : public platform::TForm {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    platform::TPaintLabel* Label1;  // the playing field
    QMenuBar* MainMenu1;
    QMenu* N1;
    QAction* N2;
    QAction* N4;
    QAction* N5;
    QAction* N6;
    QAction* N14;
    QMenu* N15;
    QAction* N16;
    QTimer* Timer1;
    QLabel* Label3;
    QLabel* Label2;

    void ApplyLayout();

    void N2Click();
    void N5Click();
    void N14Click();
    void N16Click();
    void Timer1Timer();
    void Label1MouseDown();

private:
    void FormCreate();
    void SetStatus(QLabel* label, const std::string& text);
    void DrawScreenOnce(const std::vector<ScreenText>& texts);

    // The screen last drawn and the canvas generation right after it: while
    // both stand, drawing it again would change no pixel.
    std::vector<ScreenText> m_lastScreen;
    std::uint64_t m_lastScreenGeneration = 0;
};

// The single game window, owned by the start-up sequence.
extern TForm2* Form2;

}  // namespace game
