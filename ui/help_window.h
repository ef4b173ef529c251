#pragma once
// The help window: the goal and rules of the game beside a small picture.
// Created once at start; its caption and text come from the application
// title at that moment.

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/fixed_window.h"

namespace ui {

// The 80 x 80 emblem: a blue frame around a filled blue square.
QImage HelpPicture();

class HelpWindow : public FixedWindow {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    QLabel* emblem;
    QPlainTextEdit* helpText;
    QPushButton* closeButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace ui
