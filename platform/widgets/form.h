#pragma once
// A window as the program's windows are described: a fixed client size
// (below the menu bar when there is one), a border style, screen-centred
// showing and modal showing through exec(). Escape never closes it.

#include <QDialog>

#include "platform/application.h"

class QMenuBar;

namespace platform {

enum class BorderStyle {
    None,    // no frame, no caption bar
    Single,  // fixed size with caption, system menu and minimise button
    Dialog,  // fixed-size dialog frame with a close box only
};

class TForm : public QDialog {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);

    // Where controls are placed; positions are client coordinates.
    QWidget* Client() const { return m_client; }

    QMenuBar* CreateMenuBar();

    void SetBorderStyle(BorderStyle style, bool minimizeBox = false);
    void SetClientSize(long long width, long long height);
    void SetClientWidth(long long width) { SetClientSize(width, ClientHeight()); }
    void SetClientHeight(long long height) { SetClientSize(ClientWidth(), height); }
    int ClientWidth() const;
    int ClientHeight() const;

    // Centres the outer frame in the screen's available area; a window
    // larger than that area keeps its top-left corner inside it. Under a
    // window manager the frame is known only once the window is framed, so
    // the window is centred once more then.
    void CenterOnScreen();
    // Centres the window and runs it modally; returns when it closes.
    int ShowModal();

protected:
    bool event(QEvent* event) override;
    // Called once the window manager has framed a window shown centred,
    // before it is centred again: the place for sizes that count the frame.
    virtual void FrameKnown() {}
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PlaceCentred();
    // The window manager has put its frame around the window.
    bool Framed() const;

    // Centred before the window manager's frame was known. Declared first:
    // the client's creation already sends events.
    bool m_centrePending = false;
    QWidget* m_client;
};

}  // namespace platform
