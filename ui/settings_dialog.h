#pragma once
// The settings dialog: four edit boxes over the captions' blank stretches.
// "Применить" takes the typed values over within their bounds, stores them
// in the settings file and announces them for the history file; "OK" does the
// same and closes; "Отмена" and the close box close.
//
// Its widgets, by objectName: okButton, cancelButton, applyButton,
// sizeCaption, widthEdit, heightEdit, delayCaption, delayEdit, limitCaption,
// limitEdit.

#include "storage/game_parameters.h"
#include "ui/fixed_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace storage {
class Settings;
}

namespace ui {

class SettingsDialog : public FixedWindow {
    Q_OBJECT
public:
    // The dialog shows and changes settings, which must outlive it.
    explicit SettingsDialog(storage::Settings& settings, QWidget* parent = nullptr);

signals:
    // New parameters were stored in the settings file; the history writer
    // records them.
    void settingsApplied(const storage::GameParameters& parameters);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The boxes show the current parameters.
    void showParameters();
    // False when a typed number could not be converted; the step stopped there.
    bool apply();
    void applyAndClose();

    storage::Settings& m_settings;

    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
    QPushButton* m_applyButton;
    QLabel* m_sizeCaption;
    QLineEdit* m_widthEdit;
    QLineEdit* m_heightEdit;
    QLabel* m_delayCaption;
    QLineEdit* m_delayEdit;
    QLabel* m_limitCaption;
    QLineEdit* m_limitEdit;
};

}  // namespace ui
