#pragma once
// The maker window: who made the program, beside the maker's portrait.
// Opened by the hidden key sequence, built anew for each showing, shown
// modally and freed when it closes. Shift+Escape or its button close it.

#include <functional>

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "ui/fixed_window.h"

namespace ui {

extern const char* const MakerName;
// Paragraphs separated by carriage returns.
extern const char* const MakerAboutText;

inline constexpr int MakerWindowWidth = 400;  // outer, frame included
inline constexpr int MakerButtonWidth = 100;
inline constexpr int MakerButtonHeight = 25;
inline constexpr int CloseKeysIntervalMs = 10;

class MakerWindow : public FixedWindow {
    Q_OBJECT
public:
    explicit MakerWindow(QWidget* parent = nullptr);

    QLabel* portrait;
    QLabel* aboutText;
    QPushButton* closeButton;
    // Polls for Shift+Escape while the window exists.
    QTimer* closeKeysTimer;

    void watchCloseKeys();

protected:
    void frameKnown() override;

private:
    // The outer width is MakerWindowWidth: the client is that less the
    // frame, which is 0 until a window manager has framed the window.
    void layOut();
};

// Builds the maker window, shows it modally and frees it once it closed.
void ShowMakerWindow();

// Test seam: replaces the modal showing. The function gets the built window;
// the window counts as closed when it returns. An empty function restores
// the real modal showing.
void SetMakerWindowShowingForTest(std::function<void(MakerWindow&)> show);

}  // namespace ui
