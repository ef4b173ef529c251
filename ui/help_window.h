#pragma once
// The help window: the goal and rules of the game beside a small picture.
// Created once at start; its caption and text come from the application
// title at that moment.

#include <QImage>

#include "ui/fixed_window.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ui {

// The 80 x 80 emblem: a blue frame around a filled blue square, in logical
// pixels at the given device pixel ratio.
QImage helpPicture(qreal devicePixelRatio = 1);

class HelpWindow : public FixedWindow {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_emblem;
    QPlainTextEdit* m_helpText;
    QPushButton* m_closeButton;
};

}  // namespace ui
