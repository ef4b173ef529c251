#pragma once
// The maker window: who made the program, beside the maker's portrait.
// Opened by the hidden key sequence, built anew for each showing, shown
// modally and freed when it closes. Shift+Escape, typed in any of the
// program's windows, or its button close it. While it is up it stays above
// the program's windows that appear after it (the game window and the name
// prompt after the splash), where the program stacks its windows itself.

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
    // The keys and the showings of all the program's windows are watched
    // while it is shown.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Shift and Escape held together close it, whichever went down first
    // and whichever window has the keyboard; Escape alone does nothing, in
    // that window either.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the key is taken here: Escape, the chord's half.
    bool closingKey(const QKeyEvent& key);
    // Back on top once another window has been shown; the keyboard too when
    // that window is one this modal window blocks.
    void staysOnTop(QWidget& shown);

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
