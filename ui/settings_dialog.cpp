#include "ui/settings_dialog.h"

#include <algorithm>
#include <iterator>

#include <QFontMetricsF>
#include <QShowEvent>

#include "common/parse_int_digits.h"
#include "history/history_writer.h"
#include "platform/error_box.h"
#include "platform/qt_text.h"
#include "storage/file_paths.h"
#include "storage/game_parameters.h"
#include "storage/settings_file.h"

namespace ui {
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
    label->setGeometry(8, top, std::max(width, fit.width()), std::max(13, fit.height()));
    return label;
}

// The blanks of a caption are widened or narrowed so that its last
// character stands centred between gapLeft and gapRight, whatever face
// stands in for the designed one.
void CentreLastCharacter(QLabel* caption, int gapLeft, int gapRight)
{
    const QString text = caption->text();
    const QString before = text.chopped(1);
    QFont font = caption->font();
    const QRectF ink = QFontMetricsF(font).boundingRect(text.right(1));
    const qreal wanted = (gapLeft + gapRight - ink.width()) / 2 - ink.left() - caption->x();
    // Text layout spaces a run of blanks as one gap, so how far a pixel of
    // word spacing moves the character is measured, not counted.
    const qreal plain = QFontMetricsF(font).horizontalAdvance(before);
    font.setWordSpacing(1);
    const qreal perPixel = QFontMetricsF(font).horizontalAdvance(before) - plain;
    font.setWordSpacing(perPixel > 0 ? (wanted - plain) / perPixel : 0);
    caption->setFont(font);
}

// Empty until the dialog shows the current values.
QLineEdit* Edit(QWidget* parent, int left, int top, int width)
{
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(left, top, width, 21);
    return edit;
}

std::int32_t Parsed(const QLineEdit* edit) { return common::LowBits32(common::ParseIntDigits(platform::FromQt(edit->text()))); }

}  // namespace

SettingsDialog::SettingsDialog(QWidget* parent) : FixedWindow(parent)
{
    setFrame(WindowFrame::Fixed);
    setWindowTitle(QStringLiteral("Параметры игры (настройки игры)"));
    setClientSize(348, 114);

    QWidget* client = clientArea();
    okButton = Button(client, "OK", 48);
    okButton->setDefault(true);
    cancelButton = Button(client, "Отмена", 136);
    applyButton = Button(client, "Применить", 224);
    // The edit boxes cover the blank stretches of the captions.
    sizeCaption = Caption(client, "Размер поля (400-1200):             x", 8, 167);
    widthEdit = Edit(client, 136, 8, 33);
    heightEdit = Edit(client, 176, 8, 33);
    // The row reads "width x height": the x in the gap between the boxes.
    CentreLastCharacter(sizeCaption, widthEdit->geometry().right() + 1, heightEdit->x());
    delayCaption = Caption(client, "Перекраска квадрата через                  миллисекунд (3000-20000)", 32, 331);
    delayEdit = Edit(client, 160, 32, 41);
    limitCaption = Caption(client, "Время реакции в диапазоне               миллисекунд (100-500)", 56, 304);
    limitEdit = Edit(client, 160, 56, 33);

    QWidget* const order[] = {okButton, cancelButton, applyButton, widthEdit, heightEdit, delayEdit, limitEdit};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    okButton->setFocus();

    connect(okButton, &QPushButton::clicked, this, &SettingsDialog::applyAndClose);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(applyButton, &QPushButton::clicked, this, &SettingsDialog::apply);
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        showParameters();
    FixedWindow::showEvent(event);
}

void SettingsDialog::showParameters()
{
    const storage::GameParameters& p = storage::Parameters;
    widthEdit->setText(QString::number(p.FieldWidth));
    heightEdit->setText(QString::number(p.FieldHeight));
    delayEdit->setText(QString::number(p.RecolorDelayMs));
    limitEdit->setText(QString::number(p.ReactionLimitMs));
}

bool SettingsDialog::apply()
{
    storage::GameParameters& p = storage::Parameters;
    // Each value is taken over as soon as it is converted, before any bound.
    try {
        p.FieldWidth = Parsed(widthEdit);
        p.FieldHeight = Parsed(heightEdit);
        p.RecolorDelayMs = Parsed(delayEdit);
        p.ReactionLimitMs = Parsed(limitEdit);
    } catch (const platform::EConvertError& error) {
        platform::ShowErrorBox(error.what());
        return false;
    }
    p = storage::Bounded(p);
    storage::SaveGameParameters();
    history::HistoryWriter(storage::Paths.HistoryPath).AppendSettings(p);
    return true;
}

void SettingsDialog::applyAndClose()
{
    if (apply())
        close();
}

}  // namespace ui
