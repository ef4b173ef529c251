#pragma once
// The settings dialog: four edit boxes over the captions' blank stretches.
// "Применить" takes the typed values over within their bounds, stores them
// in the settings file and announces them for the history file; "OK" does the
// same and closes; "Отмена" and the close box close.
//
// Its widgets, by objectName: okButton, cancelButton, applyButton,
// sizeCaption, widthEdit, heightEdit, delayCaption, delayEdit, limitCaption,
// limitEdit, and fitNote: one line under the buttons, shown (the dialog a
// line taller) while the typed field would not fit the game window's screen.

#include <functional>
#include <utility>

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

    // Whether a game window with a field of that size fits its screen; without
    // one the dialog never says that a field will not fit.
    void setFieldFits(std::function<bool(int fieldWidth, int fieldHeight)> fits) { m_fieldFits = std::move(fits); }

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
    // The note under the fields, for the field size typed now, as it would be taken over.
    void showFitNote();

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
    QLabel* m_fitNote;
    std::function<bool(int, int)> m_fieldFits;
};

}  // namespace ui
