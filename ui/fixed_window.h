#pragma once
// A window as the program's windows are described: a fixed client size
// (below the menu bar when there is one), a border style, screen-centred
// showing and modal showing through exec(). Escape never closes it.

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

    // Centres the outer frame in the screen's available area; a window
    // larger than that area keeps its top-left corner inside it. Under a
    // window manager the frame is known only once the window is framed, so
    // the window is centred once more then.
    void centreOnScreen();
    // Centres the window and runs it modally; returns when it closes. Where
    // the compositor places windows, it shows over the window it belongs to.
    int execCentred();
    // Centres the window and shows it as an ordinary window, not modal;
    // returns when it closes, with its result.
    int runCentred();

protected:
    bool event(QEvent* event) override;
    // Called once the window manager has framed a window shown centred,
    // before it is centred again: the place for sizes that count the frame.
    virtual void frameKnown() {}
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeCentred();
    // The window manager has put its frame around the window.
    bool framed() const;

    // Centred before the window manager's frame was known. Declared first:
    // the client's creation already sends events.
    bool m_centrePending = false;
    QWidget* m_client;
};

}  // namespace ui
