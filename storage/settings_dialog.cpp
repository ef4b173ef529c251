/*
 * Builds a fixed-size form, fills its boxes from the shared Storage values when the program shows
 * it, and on apply carries the typed text back: convert, bound, put into the settings lines, save,
 * add to the history. OK is apply followed by the cancel handler, so a failed conversion leaves
 * the window open. Typed text stays in the boxes alone until Apply runs, which is why cancelling
 * has nothing to undo.
 */
#include "storage/settings_dialog.h"

#include <algorithm>

#include <QShowEvent>

#include "common/parse_int_digits.h"
#include "platform/error_box.h"
#include "platform/fonts.h"
#include "platform/qt_text.h"
#include "storage/game_parameters.h"
#include "storage/key_value.h"
#include "storage/text_file_store.h"

namespace storage {

TForm3* Form3 = nullptr;

namespace {

QPushButton* Button(QWidget* parent, const char* caption, int left)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setGeometry(left, 80, 75, 25);
    return button;
}

QLabel* Caption(QWidget* parent, const char* text, int top, int width)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    // Sized to its text, as a caption would be, but never below its designed box.
    const QSize fit = label->sizeHint();
    // The larger size wins on each axis: a text needing 180 by 15 in a box designed as 167 by 13
    // gets 180 by 15, so a wider font does not cut it off.
    label->setGeometry(8, top, std::max(width, fit.width()), std::max(13, fit.height()));
    return label;
}

QLineEdit* Edit(QWidget* parent, const char* text, int left, int top, int width)
{
    auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
    edit->setGeometry(left, top, width, 21);
    return edit;
}

// A conversion error passes through to Apply, which stops at that box and shows it.
std::int32_t Parsed(const QLineEdit* edit) { return common::LowBits32(common::ParseIntDigits(platform::FromQt(edit->text()))); }

void Bound(std::int32_t& value, Bounds bounds)
{
    // Both ends belong to the range, and Lower must not exceed Upper. With 400 to 1200, 350
    // becomes 400, 1500 becomes 1200 and 1200 stays.
    if (value < bounds.Lower)
        value = bounds.Lower;
    if (value > bounds.Upper)
        value = bounds.Upper;
}

}  // namespace

TForm3::TForm3(QWidget* parent) : TForm(parent)
{
    SetBorderStyle(platform::BorderStyle::Single);
    setWindowTitle(QStringLiteral("Параметры игры (настройки игры)"));
    setFont(platform::SansFont(11));
    SetClientSize(348, 114);

    QWidget* client = Client();
    Button1 = Button(client, "OK", 48);
    Button1->setDefault(true);
    Button2 = Button(client, "Отмена", 136);
    Button3 = Button(client, "Применить", 224);
    // The edit boxes cover the blank stretches of the captions.
    Label1 = Caption(client, "Размер поля (400-1200):             x", 8, 167);
    // The text given here is a placeholder; FormShow replaces it before the form is first seen.
    Edit1 = Edit(client, "Edit1", 136, 8, 33);
    Edit2 = Edit(client, "Edit2", 176, 8, 33);
    Label2 = Caption(client, "Перекраска квадрата через                  миллисекунд (3000-20000)", 32, 331);
    Edit3 = Edit(client, "Edit3", 160, 32, 41);
    Label3 = Caption(client, "Время реакции в диапазоне               миллисекунд (100-500)", 56, 304);
    Edit4 = Edit(client, "Edit4", 160, 56, 33);

    QWidget* const order[] = {Button1, Button2, Button3, Edit1, Edit2, Edit3, Edit4};
    // Links one neighbouring pair at a time, so the pairs must be made front to back: Button1 to
    // Button2, then Button2 to Button3, and so on to Edit4.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    Button1->setFocus();

    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm3::Button3Click);
}

void TForm3::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // refilling the boxes then would wipe what the user had typed.
    if (!event->spontaneous())
        FormShow();
    TForm::showEvent(event);
}

void TForm3::FormShow()
{
    Edit1->setText(QString::number(Storage.FieldWidth));
    Edit2->setText(QString::number(Storage.FieldHeight));
    Edit3->setText(QString::number(Storage.RecolorDelayMs));
    Edit4->setText(QString::number(Storage.ReactionLimitMs));
}

bool TForm3::Apply()
{
    // Each value is taken over as soon as it is converted, before any bound.
    try {
        Storage.FieldWidth = Parsed(Edit1);
        Storage.FieldHeight = Parsed(Edit2);
        Storage.RecolorDelayMs = Parsed(Edit3);
        Storage.ReactionLimitMs = Parsed(Edit4);
    } catch (const platform::EConvertError& error) {
        platform::ShowErrorBox(error.what());
        return false;
    }
    // Reached only when all four conversions succeeded. Bounding comes before the lines are set,
    // so the file gets the bounded numbers.
    Bound(Storage.FieldWidth, FieldWidthBounds);
    Bound(Storage.FieldHeight, FieldHeightBounds);
    Bound(Storage.RecolorDelayMs, RecolorDelayBounds);
    Bound(Storage.ReactionLimitMs, ReactionLimitBounds);

    KeyValueSet(Storage.SettingsList, KeyFieldWidth, std::to_string(Storage.FieldWidth));
    KeyValueSet(Storage.SettingsList, KeyFieldHeight, std::to_string(Storage.FieldHeight));
    KeyValueSet(Storage.SettingsList, KeyRecolorDelay, std::to_string(Storage.RecolorDelayMs));
    KeyValueSet(Storage.SettingsList, KeyReactionLimit, std::to_string(Storage.ReactionLimitMs));
    SaveTextFile(Storage.SettingsList, Storage.SettingsPath);
    AppendHistoryLine(SettingsLine());
    return true;
}

void TForm3::Button3Click() { Apply(); }

void TForm3::Button1Click()
{
    if (Apply())
        Button2Click();
}

void TForm3::Button2Click() { close(); }

}  // namespace storage
