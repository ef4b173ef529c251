#pragma once
// The help window: the goal and rules of the game beside a small picture.
// Created once at start; its caption and text come from the application
// title at that moment.

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/form.h"

namespace game {

// The 80 x 80 emblem: a blue frame around a filled blue square.
QImage HelpPicture();

class TForm4 : public platform::TForm {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    QLabel* Image1;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;

    void Button1Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
};

// The single help window, owned by the start-up sequence.
extern TForm4* Form4;

}  // namespace game
