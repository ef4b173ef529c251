#pragma once
// A window as the program's windows are described: a fixed client size
// (below the menu bar when there is one), a border style and screen-centred
// showing. Escape never closes it. Modal windows are opened with openModal()
// and answered through their signals; the application's one event loop runs them.

#include <QDialog>

#include "platform/application.h"

class QMenuBar;

namespace ui {

enum class WindowFrame {
    Splash,  // no frame, no caption bar; out of the task bar and the window switcher
    Fixed,   // fixed size with caption, system menu and minimise button
    Dialog,  // fixed-size dialog frame with a close box only
};

class FixedWindow : public QDialog {
    Q_OBJECT
public:
    explicit FixedWindow(QWidget* parent = nullptr);

    // Where controls are placed; positions are client coordinates.
    QWidget* clientArea() const { return m_client; }

    QMenuBar* createMenuBar();

    void setFrame(WindowFrame style, bool minimizeBox = false);
    void setClientSize(long long width, long long height);
    void setClientWidth(long long width) { setClientSize(width, clientHeight()); }
    void setClientHeight(long long height) { setClientSize(clientWidth(), height); }
    int clientWidth() const;
    int clientHeight() const;
    // Whether the window with a client of that size, frame and menu bar as
    // they are now, would stand whole on the screen it is on.
    bool fitsScreen(QSize client) const;

    // Centres the outer frame in the screen's available area; a window
    // larger than that area keeps its top-left corner inside it. A window
    // resized while shown is moved back onto the screen as it grows; where
    // the compositor places windows (Wayland), it is shown anew, so that the
    // compositor places it as at its first showing (sway centres what fits,
    // and keeps the top of what does not at the output's top). Under a
    // window manager the frame is known only once the window is framed, so
    // the window is centred once more then.
    void centreOnScreen();
    // Centres the window and shows it as an ordinary window, not modal.
    void showCentred();

protected:
    bool event(QEvent* event) override;
    // Called once the window manager has framed a window shown centred,
    // before it is centred again: the place for sizes that count the frame.
    virtual void frameKnown() {}
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The available area of the screen the window is on, or will open on.
    QRect availableArea() const;
    QSize outerSize() const;
    void placeCentred();
    // Moved the least to stand within the available area; the top-left
    // corner, and the menu, inside it where the window is larger.
    void keepOnScreen();
    // The window manager has put its frame around the window.
    bool framed() const;

    // Centred before the window manager's frame was known. Declared first:
    // the client's creation already sends events.
    bool m_centrePending = false;
    QWidget* m_client;
};

// Shows the dialog modal to the whole application and returns at once: the
// caller goes on from the dialog's finished signal. A FixedWindow is centred;
// where the compositor places windows, the dialog shows over the window it
// belongs to. Once it has closed, `from` (by default the window active now)
// is activated again: without a window manager nobody else gives it the
// keyboard back.
void openModal(QDialog& dialog, QWidget* from = nullptr);

// Gives the window the keyboard: raised and activated.
void activate(QWidget& window);

}  // namespace ui
