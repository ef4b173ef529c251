#pragma once
// The maker window: who made the program, beside the maker's portrait.
// Opened by the hidden key sequence, built anew for each showing, shown
// modally and freed when it closes. Shift+Escape or its button close it.

#include <functional>

#include "ui/fixed_window.h"

class QLabel;
class QPushButton;

namespace ui {

extern const char* const MakerName;
// Paragraphs separated by empty lines.
extern const char* const MakerAboutText;

inline constexpr int MakerWindowWidth = 400;  // outer, frame included
inline constexpr int MakerButtonWidth = 100;
inline constexpr int MakerButtonHeight = 25;

class MakerWindow : public FixedWindow {
    Q_OBJECT
public:
    explicit MakerWindow(QWidget* parent = nullptr);

protected:
    void frameKnown() override;
    // Shift and Escape held together close it, whichever went down first;
    // Escape alone does nothing.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // The outer width is MakerWindowWidth: the client is that less the
    // frame, which is 0 until a window manager has framed the window.
    void layOut();

    QLabel* m_portrait;
    QLabel* m_aboutText;
    QPushButton* m_closeButton;
    bool m_escapeHeld = false;
};

// Builds the maker window and shows it modally over whatever window is
// active; returns at once. Once it has closed it is freed and `closed` called.
void showMakerWindow(std::function<void()> closed = {});

}  // namespace ui
