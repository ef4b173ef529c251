#pragma once
// The settings dialog: four edit boxes over the captions' blank stretches.
// "Применить" takes the typed values over within their bounds, stores them
// in the settings file and records them in the history file; "OK" does the
// same and closes; "Отмена" and the close box close.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/fixed_window.h"

namespace ui {

class SettingsDialog : public FixedWindow {
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget* parent = nullptr);

    QPushButton* okButton;
    QPushButton* cancelButton;
    QPushButton* applyButton;
    QLabel* sizeCaption;
    QLineEdit* widthEdit;
    QLineEdit* heightEdit;
    QLabel* delayCaption;
    QLineEdit* delayEdit;
    QLabel* limitCaption;
    QLineEdit* limitEdit;

    // The boxes show the current parameters.
    void showParameters();
    // False when a typed number could not be converted; the step stopped there.
    bool apply();
    void applyAndClose();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace ui
