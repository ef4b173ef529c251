#pragma once
// The settings dialog: four edit boxes over the captions' blank stretches.
// "Применить" takes the typed values over within their bounds, stores them
// in the settings file and records them in the history file; "OK" does the
// same and closes; "Отмена" and the close box close.

#include <cstdint>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/form.h"

namespace storage {

struct Bounds {
    std::int32_t Lower;
    std::int32_t Upper;
};
inline constexpr Bounds FieldWidthBounds{400, 1200};
inline constexpr Bounds FieldHeightBounds{400, 1200};
inline constexpr Bounds RecolorDelayBounds{3000, 20000};
inline constexpr Bounds ReactionLimitBounds{100, 500};

class TForm3 : public platform::TForm {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLabel* Label2;
    QLineEdit* Edit3;
    QLabel* Label3;
    QLineEdit* Edit4;

    void FormShow();
    void Button3Click();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // False when a typed number could not be converted; the step stopped there.
    bool Apply();
};

// The single settings dialog, owned by the start-up sequence.
extern TForm3* Form3;

}  // namespace storage
